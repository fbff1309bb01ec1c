/*
 * Reads and writes registry values through one key handle held by the object. Open and Create
 * share a path: Begin drops the old key, the system call yields a new handle, and Adopt keeps it
 * only if QueryInfo can read its counts and longest lengths. The enumerating methods size their
 * name buffers from those stored lengths, while GetString reads them afresh. The set methods leave
 * them as they were, so call QueryInfo after writing and before enumerating.
 */
#include "support/RegKey.h"

#include <cstdlib>
#include <cstring>

#include "platform/windows.h"

CRegKey::CRegKey() = default;

CRegKey::~CRegKey()
{
    Close();
}

void CRegKey::ClearInfo()
{
    m_subKeys = 0;
    m_maxSubKeyLength = 0;
    m_values = 0;
    m_maxValueNameLength = 0;
    m_maxValueDataSize = 0;
}

bool CRegKey::Open(HKEY root, const WCHAR* path)
{
    Begin(root, path);
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, &key);
    return Adopt(status, key);
}

// An existing key and a newly made one both give true; the disposition is not passed on to the
// caller.
bool CRegKey::Create(HKEY root, const WCHAR* path)
{
    Begin(root, path);
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG status = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                                  &disposition);
    return Adopt(status, key);
}

// Runs before the system call, so a failed open leaves no key held, yet Root and Path already name
// the key that was tried.
void CRegKey::Begin(HKEY root, const WCHAR* path)
{
    Close();
    m_root = root;
    m_path = path;
}

bool CRegKey::Adopt(LONG status, HKEY key)
{
    if (status != ERROR_SUCCESS)
        return false;
    m_handle = key;
    // The handle must be stored before this call because QueryInfo works on m_handle; Close then
    // undoes both.
    if (!QueryInfo())
    {
        Close();
        return false;
    }
    return true;
}

bool CRegKey::Close()
{
    if (!m_handle)
        return false;
    bool closed = RegCloseKey(m_handle) == ERROR_SUCCESS;
    // Cleared even when the system call reports failure, so the same handle is never closed twice.
    // Root and path stay.
    m_handle = nullptr;
    ClearInfo();
    return closed;
}

bool CRegKey::QueryInfo()
{
    if (!m_handle)
        return false;
    // Read into locals first, so a failed query keeps the earlier counts and lengths.
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValueData = 0;
    if (RegQueryInfoKeyW(m_handle, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                         &maxValueName, &maxValueData, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    m_subKeys = subKeys;
    m_maxSubKeyLength = maxSubKey;
    m_values = values;
    m_maxValueNameLength = maxValueName;
    m_maxValueDataSize = maxValueData;
    return true;
}

namespace
{
// The name that enumerate (buffer, length in and out) gives, read into a
// zero-filled buffer of longest + 1 characters (on the stack when short).
template <typename Enumerate>
bool EnumName(DWORD longest, CWideString& name, Enumerate enumerate)
{
    // The reported longest name leaves out the terminating zero, hence one more character. A
    // longest name of 255 gives 256 and still fits the stack buffer; 256 gives 257 and goes to the
    // heap.
    DWORD capacity = longest + 1;
    WCHAR small[256];
    WCHAR* buffer = small;
    if (capacity <= 256)
        std::memset(small, 0, sizeof(WCHAR) * capacity);
    else
        buffer = static_cast<WCHAR*>(std::calloc(capacity, sizeof(WCHAR)));
    if (!buffer)
        return false;
    DWORD length = capacity;
    bool found = enumerate(buffer, &length) == ERROR_SUCCESS;
    if (found)
    {
        // Ends the text inside the buffer whatever length came back. On failure, including an
        // index past the last item, name keeps its old value.
        buffer[length < capacity ? length : capacity - 1] = 0;
        name = buffer;
    }
    if (buffer != small)
        std::free(buffer);
    return found;
}
}  // namespace

bool CRegKey::EnumKey(DWORD index, CWideString& name)
{
    if (!m_handle)
        return false;
    return EnumName(m_maxSubKeyLength, name, [&](WCHAR* buffer, DWORD* length) {
        return RegEnumKeyExW(m_handle, index, buffer, length, nullptr, nullptr, nullptr, nullptr);
    });
}

bool CRegKey::EnumValue(DWORD index, CWideString& name, DWORD* type, BYTE* data, DWORD* size)
{
    if (!m_handle)
        return false;
    return EnumName(m_maxValueNameLength, name, [&](WCHAR* buffer, DWORD* length) {
        return RegEnumValueW(m_handle, index, buffer, length, nullptr, type, data, size);
    });
}

CWideString TextOfRegistryData(const BYTE* data, DWORD size)
{
    // Rounds up to whole characters: 5 bytes give 3, and 4 zeroed characters are allocated. The
    // odd byte is then completed by a zero byte, and the last character ends the text.
    DWORD count = (size + 1) / 2;
    WCHAR* text = static_cast<WCHAR*>(std::calloc((size_t)count + 1, sizeof(WCHAR)));
    if (!text)
        return CWideString();
    std::memcpy(text, data, size);
    CWideString result(text);
    std::free(text);
    return result;
}

bool CRegKey::GetString(const WCHAR* name, CWideString& text)
{
    // Also serves as the check for an open key, and makes the buffer large enough for the largest
    // value at this moment.
    if (!QueryInfo())
        return false;
    DWORD capacity = m_maxValueDataSize;
    BYTE* buffer = static_cast<BYTE*>(std::calloc(capacity ? capacity : 1, 1));
    if (!buffer)
        return false;
    DWORD type = 0;
    DWORD size = capacity;
    bool ok = RegQueryValueExW(m_handle, name, nullptr, &type, buffer, &size) == ERROR_SUCCESS && type == REG_SZ;
    if (ok)
        text = TextOfRegistryData(buffer, size < capacity ? size : capacity);
    std::free(buffer);
    return ok;
}

bool CRegKey::GetDword(const WCHAR* name, DWORD& number)
{
    if (!m_handle)
        return false;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Longer data does not fit and fails the call; shorter data fails the size test. In both cases
    // number is left alone.
    if (RegQueryValueExW(m_handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return false;
    number = value;
    return true;
}

bool CRegKey::SetString(const WCHAR* name, const WCHAR* text)
{
    if (!m_handle)
        return false;
    CWideString copy(text);
    // Counts bytes with the terminating zero: "abc" is stored as 8.
    DWORD bytes = (DWORD)(sizeof(WCHAR) * ((size_t)copy.Length() + 1));
    return RegSetValueExW(m_handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(copy.CStr()), bytes) ==
           ERROR_SUCCESS;
}

bool CRegKey::SetDword(const WCHAR* name, DWORD number)
{
    if (!m_handle)
        return false;
    return RegSetValueExW(m_handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number) ==
           ERROR_SUCCESS;
}

bool CRegKey::GetBinary(const WCHAR* name, std::vector<BYTE>& bytes, DWORD limit)
{
    if (!m_handle)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // The first call passes no buffer and only learns type and size, so limit is checked before
    // anything is allocated.
    if (RegQueryValueExW(m_handle, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size > limit)
        return false;
    std::vector<BYTE> data(size);
    // An empty value skips the second read and succeeds with no bytes.
    if (size && RegQueryValueExW(m_handle, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    data.resize(size);
    bytes.swap(data);
    return true;
}

bool CRegKey::SetBinary(const WCHAR* name, const BYTE* data, DWORD size)
{
    if (!m_handle)
        return false;
    // Gives an empty value a valid address, since data may be null when size is 0.
    static const BYTE none = 0;
    return RegSetValueExW(m_handle, name, 0, REG_BINARY, size ? data : &none, size) == ERROR_SUCCESS;
}
