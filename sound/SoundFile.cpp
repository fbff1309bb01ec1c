/*
 * Fetches the raw bytes of a sound, either as a malloc'ed copy of a file, which the caller must
 * release with std::free, or as a pointer into a loaded resource, which must not be freed.
 */
#include "sound/SoundFile.h"

#include "platform/windows.h"
#include "sound/Module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// File names reach the C library as UTF-8.
std::string ToUtf8(LPCWSTR text)
{
    // The length -1 makes the count include the terminator: "ab" gives 3, and the string is cut
    // back to 2 below.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string out((size_t)size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize((size_t)size - 1);   // without the terminator
    return out;
}
} // namespace

bool ReadWholeFile(LPCWSTR path, BYTE** bytes, DWORD* size)
{
    *bytes = nullptr;
    *size = 0;
    FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        long length = std::ftell(file);
        // Rejects an empty file as well as the -1 of a failed ftell, so success means at least one
        // byte.
        if (length > 0 && (unsigned long)length <= 0xFFFFFFFFul && std::fseek(file, 0, SEEK_SET) == 0)
        {
            BYTE* data = static_cast<BYTE*>(std::malloc((size_t)length));
            if (data && std::fread(data, 1, (size_t)length, file) == (size_t)length)
            {
                *bytes = data;
                *size = (DWORD)length;
                ok = true;
            }
            else
            {
                // Reached after a short read or a failed malloc; free accepts the null of the
                // latter.
                std::free(data);
            }
        }
    }
    std::fclose(file);
    return ok;
}

bool ReadProgramFile(LPCWSTR name, BYTE** bytes, DWORD* size)
{
    *bytes = nullptr;
    *size = 0;
    WCHAR path[MAX_PROGRAM_PATH];
    return GetProgramPath(name, path) != 0 && ReadWholeFile(path, bytes, size);
}

bool FindSoundResource(HINSTANCE instance, int id, LPCWSTR type, const BYTE** bytes, DWORD* size)
{
    // The bytes belong to the module of the instance and stay valid only while it is loaded.
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), type);
    if (!resource)
        return false;
    HGLOBAL loaded = LoadResource(instance, resource);
    if (!loaded)
        return false;
    *size = SizeofResource(instance, resource);
    *bytes = static_cast<const BYTE*>(LockResource(loaded));
    return true;
}
