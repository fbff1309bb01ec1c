/*
 * Finds files beside the program and holds the bytes of a music module for playing. The three
 * loaders of CModuleData drop the old bytes first, then pass the new ones through Accept, which
 * keeps or refuses them. m_ownsBytes records whether Release has to free them.
 */
#include "sound/Module.h"

#include <cstdio>
#include <cstdlib>

#include "platform/windows.h"
#include "sound/ModulePlayer.h"
#include "sound/SoundFile.h"
#include "sound/SoundSystem.h"
#include "support/Helpers.h"

// Returns the length without the closing zero, or 0 on failure. The buffer must hold
// MAX_PROGRAM_PATH characters. A name starting with a slash is copied as it is; another is put in
// the executable's folder: for /opt/game/orbisk, folder is 10 and "a.mod" gives a length of 15.
int GetProgramPath(LPCWSTR name, WCHAR* path)
{
    if (!name || !path)
        return 0;
    path[0] = 0;
    int nameLength = 0;
    while (name[nameLength])
        ++nameLength;
    if (name[0] == u'/')
    {
        if (nameLength >= MAX_PROGRAM_PATH)
            return 0;
        for (int i = 0; i <= nameLength; ++i)
            path[i] = name[i];
        return nameLength;
    }
    WCHAR executable[MAX_PROGRAM_PATH];
    DWORD length = GetModuleFileNameW(nullptr, executable, MAX_PROGRAM_PATH);
    if (length == 0 || length >= (DWORD)MAX_PROGRAM_PATH)
        return 0;
    executable[length] = 0;
    int folder = -1;
    for (int i = 0; i < (int)length; ++i)
        if (executable[i] == u'/')
            folder = i + 1;
    if (folder < 0 || folder + nameLength >= MAX_PROGRAM_PATH)
        return 0;
    for (int i = 0; i < folder; ++i)
        path[i] = executable[i];
    for (int i = 0; i <= nameLength; ++i)
        path[folder + i] = name[i];
    return folder + nameLength;
}

CModuleData::CModuleData() = default;

CModuleData::~CModuleData()
{
    Release();
}

void CModuleData::Release()
{
    if (m_ownsBytes)
        std::free(const_cast<BYTE*>(m_bytes));
    m_ownsBytes = false;
    m_bytes = nullptr;
    m_size = 0;
}

// A module is kept only when its header and every pattern its order table
// names lie inside its bytes; the sample data may be cut short.
bool CModuleData::Accept(const BYTE* bytes, DWORD size, bool owned)
{
    bool playable = false;
    if (bytes && size >= (DWORD)MODULE_HEADER_SIZE)
    {
        // Byte 950 is the song length; the order table has 128 entries, so a larger number counts
        // as 128. A length of 0 is refused.
        int songLength = bytes[950] > 128 ? 128 : bytes[950];
        playable = songLength > 0 && GetModuleSampleStart(bytes, songLength) <= size;
    }
    if (!playable)
    {
        // Owned bytes are taken over even when refused, so LoadFromFile has nothing left to free.
        if (owned)
            std::free(const_cast<BYTE*>(bytes));
        return false;
    }
    m_bytes = bytes;
    m_size = size;
    m_ownsBytes = owned;
    return true;
}

bool CModuleData::LoadFromResource(HINSTANCE instance, int id)
{
    Release();
    const BYTE* bytes = nullptr;
    DWORD size = 0;
    return FindSoundResource(instance, id, u"PTMOD", &bytes, &size) && Accept(bytes, size, false);
}

// Keeps the pointer without copying, so the caller's bytes must outlive their use here.
bool CModuleData::LoadFromMemory(const void* bytes, DWORD size)
{
    Release();
    return Accept(static_cast<const BYTE*>(bytes), size, false);
}

bool CModuleData::LoadFromFile(LPCWSTR name)
{
    Release();
    BYTE* bytes = nullptr;
    DWORD size = 0;
    return ReadProgramFile(name, &bytes, &size) && Accept(bytes, size, true);
}

CModule::CModule() = default;
CModule::~CModule() = default;

void CModule::Play(bool loop)
{
    if (!m_data)
        return;
    m_data->SetLoop(loop);
    m_handle = GetSoundSystem()->PlayModule(m_data);
}
