// Tracker modules: the loaded module bytes with their playback settings
// (CModuleData) and the handle that starts and stops a piece of music
// (CModule).
//
// A module is 4 channels and 31 samples, big-endian, laid out as: title (20),
// 31 sample records of 30 bytes, song length (950), restart position (951),
// order table of 128 entries (952), format tag (1080), patterns of 1024 bytes
// from 1084, then the sample data.
#pragma once

#include "platform/wintypes.h"
#include "sound/SoundHandle.h"

constexpr int MAX_PROGRAM_PATH = 512;

// Resolves a file name: one that starts with '/' is used unchanged, any other
// is placed after the folder of the program's executable. Writes the
// zero-terminated path (at most MAX_PROGRAM_PATH characters with the zero)
// and returns its length; 0 when the executable's path has no folder or the
// result does not fit.
int GetProgramPath(LPCWSTR name, WCHAR* path);

class CModuleData : public CSoundSettings
{
  public:
    CModuleData();
    virtual ~CModuleData();
    CModuleData(const CModuleData&) = delete;
    CModuleData& operator=(const CModuleData&) = delete;

    // The resource PTMOD id of the instance; the bytes stay in the resource.
    bool LoadFromResource(HINSTANCE instance, int id);
    // A file resolved with GetProgramPath, read whole into owned memory.
    bool LoadFromFile(LPCWSTR name);
    // Takes the bytes as they are (not owned; they must outlive the data).
    bool LoadFromMemory(const void* bytes, DWORD size);
    // Frees owned bytes; bytes of a resource are left alone.
    void Release();

    const BYTE* GetBytes() const { return m_bytes; }
    DWORD GetSize() const { return m_size; }

    void SetSeparation(DWORD separation) { m_separation = separation > 255 ? 255 : separation; }
    DWORD GetSeparation() const { return m_separation; }
    bool OwnsBytes() const { return m_ownsBytes; }

  private:
    bool Accept(const BYTE* bytes, DWORD size, bool owned);

    const BYTE* m_bytes = nullptr;
    DWORD m_separation = 255;
    bool m_ownsBytes = false;
    DWORD m_size = 0;
};

class CModule : public CSoundHandle<CModuleData>
{
  public:
    CModule();
    ~CModule() override;

    // Starts the music (looping or not) on a free module player.
    void Play(bool loop) override;
};
