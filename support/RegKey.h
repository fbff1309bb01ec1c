// CRegKey: a small wrapper of one open registry key. Every operation except
// Open and Create fails (false) when no key is open.
#pragma once

#include <vector>

#include "platform/wintypes.h"
#include "support/WideString.h"

class CRegKey
{
public:
    CRegKey();
    ~CRegKey();
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }

    // Closes a held key, opens root\path with full access and reads the key
    // information. True only when both succeed; on failure the key is closed.
    bool Open(HKEY root, const WCHAR* path);
    // As Open, but creates the key when it does not exist.
    bool Create(HKEY root, const WCHAR* path);
    // Closes the key and clears the key information; true when the close
    // succeeded.
    bool Close();
    // Reads the number of subkeys and values and the longest names and data.
    bool QueryInfo();

    // Name of the subkey at index.
    bool EnumKey(DWORD index, CWideString& name);
    // Name of the value at index; type, data and size go to the caller's
    // buffers (each may be null; size is in bytes, in and out).
    bool EnumValue(DWORD index, CWideString& name, DWORD* type, BYTE* data, DWORD* size);

    // A REG_SZ value; the text ends at its first zero character or at the end
    // of the stored data, whichever comes first.
    bool GetString(const WCHAR* name, CWideString& text);
    // A REG_DWORD value.
    bool GetDword(const WCHAR* name, DWORD& number);
    // Writes a REG_SZ value with its terminating zero.
    bool SetString(const WCHAR* name, const WCHAR* text);
    // Writes a REG_DWORD value.
    bool SetDword(const WCHAR* name, DWORD number);
    // A REG_BINARY value of at most limit bytes; false (bytes left alone)
    // for a value that is missing, of another type or larger.
    bool GetBinary(const WCHAR* name, std::vector<BYTE>& bytes, DWORD limit);
    bool SetBinary(const WCHAR* name, const BYTE* data, DWORD size);

    HKEY Handle() const { return m_handle; }
    HKEY Root() const { return m_root; }
    const CWideString& Path() const { return m_path; }
    DWORD SubKeyCount() const { return m_subKeys; }
    DWORD MaxSubKeyLength() const { return m_maxSubKeyLength; }
    DWORD ValueCount() const { return m_values; }
    DWORD MaxValueNameLength() const { return m_maxValueNameLength; }
    DWORD MaxValueDataSize() const { return m_maxValueDataSize; }

private:
    void ClearInfo();
    // Closes a held key and remembers root and path for the next one.
    void Begin(HKEY root, const WCHAR* path);
    // Keeps the key that an open or create gave (status) and reads its
    // information; false, closed again, when either failed.
    bool Adopt(LONG status, HKEY key);

    CWideString m_path;
    HKEY m_root = nullptr;
    HKEY m_handle = nullptr;
    DWORD m_subKeys = 0;
    DWORD m_maxSubKeyLength = 0;
    DWORD m_values = 0;
    DWORD m_maxValueNameLength = 0;
    DWORD m_maxValueDataSize = 0;
};

// The text of REG_SZ value data of size bytes: up to its first zero character
// or the end of the data (an odd last byte counts as a character of its own).
CWideString TextOfRegistryData(const BYTE* data, DWORD size);
