#include "support/Settings.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/windows.h"
#include "support/RegKey.h"

CSettings g_settings;

CSettings::~CSettings()
{
    Clear();
}

const CSettingsEntry* CSettings::Get(const WCHAR* name) const
{
    for (int i = 0; i < m_entries.Count(); ++i)
        if (CWideString::Equals(m_entries[i]->name, name))
            return m_entries[i];
    return nullptr;
}

void CSettings::RemoveNamed(const WCHAR* name)
{
    for (int i = 0; i < m_entries.Count(); ++i)
        if (CWideString::Equals(m_entries[i]->name, name))
        {
            delete m_entries[i];
            m_entries.RemoveAt(i);
            return;
        }
}

bool CSettings::Insert(CSettingsEntry* entry)
{
    if (!entry)
        return false;
    RemoveNamed(entry->name.CStr());
    if (!m_entries.InsertAt(0, entry))
    {
        delete entry;
        return false;
    }
    return true;
}

bool CSettings::SetString(const WCHAR* name, const WCHAR* text)
{
    CSettingsEntry* entry = new (std::nothrow) CSettingsEntry;
    if (entry)
    {
        entry->name = name;
        entry->type = REG_SZ;
        entry->text = text;
    }
    return Insert(entry);
}

bool CSettings::SetDword(const WCHAR* name, DWORD number)
{
    CSettingsEntry* entry = new (std::nothrow) CSettingsEntry;
    if (entry)
    {
        entry->name = name;
        entry->type = REG_DWORD;
        entry->number = number;
    }
    return Insert(entry);
}

bool CSettings::Load(HKEY root, const WCHAR* path)
{
    CRegKey key;
    if (!key.Open(root, path))
        return false;
    DWORD largest = key.MaxValueDataSize();
    // Room for the largest data and a zero character; never less than a
    // number, so that a number stored in fewer than four bytes is read as
    // its bytes followed by zeros, inside the buffer.
    size_t bufferSize = (size_t)largest + 2;
    if (bufferSize < sizeof(DWORD))
        bufferSize = sizeof(DWORD);
    BYTE* buffer = static_cast<BYTE*>(std::malloc(bufferSize));
    if (!buffer)
        return true;
    for (DWORD index = 0;; ++index)
    {
        std::memset(buffer, 0, bufferSize);
        CWideString name;
        DWORD type = 0;
        DWORD size = largest + 1;
        if (!key.EnumValue(index, name, &type, buffer, &size))
            break;
        if (size > largest + 1)
            size = largest + 1;
        if (type == REG_SZ)
        {
            // Taken up to its first zero or the end of the stored data, so
            // that a text without its terminating zero (or of an odd number
            // of bytes) is read whole and nothing beyond the buffer.
            SetString(name.CStr(), TextOfRegistryData(buffer, size).CStr());
        }
        else if (type == REG_DWORD)
        {
            DWORD number = 0;
            std::memcpy(&number, buffer, sizeof number);
            SetDword(name.CStr(), number);
        }
    }
    std::free(buffer);
    return true;
}

bool CSettings::Save(HKEY root, const WCHAR* path, bool emptyAfter)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return false;
    for (int i = 0; i < m_entries.Count(); ++i)
    {
        const CSettingsEntry* entry = m_entries[i];
        if (entry->type == REG_SZ)
            RegSetValueExW(key, entry->name.CStr(), 0, REG_SZ, reinterpret_cast<const BYTE*>(entry->text.CStr()),
                           (DWORD)(sizeof(WCHAR) * ((size_t)entry->text.Length() + 1)));
        else if (entry->type == REG_DWORD)
            RegSetValueExW(key, entry->name.CStr(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&entry->number),
                           sizeof entry->number);
    }
    RegCloseKey(key);
    if (emptyAfter)
        Clear();
    return true;
}

void CSettings::Clear()
{
    for (int i = m_entries.Count() - 1; i >= 0; --i)
    {
        delete m_entries[i];
        m_entries.RemoveAt(i);
    }
}
