#include "support/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/windows.h"
#include "support/RegKey.h"

CSettings g_settings;

namespace
{
WCHAR AsciiUpper(WCHAR c)
{
    return c >= u'a' && c <= u'z' ? (WCHAR)(c - 32) : c;
}

bool SameName(const CWideString& a, const WCHAR* b)
{
    // Most names differ in their first letter: a cheap look at it first.
    const WCHAR x = a[0], y = b[0];
    if (x < 0x80 && y < 0x80 && AsciiUpper(x) != AsciiUpper(y))
        return false;
    return CompareStringOrdinal(a.CStr(), -1, b, -1, TRUE) == CSTR_EQUAL;
}

CSettingsEntry* NewEntry(const WCHAR* name, DWORD type, const WCHAR* text, DWORD number)
{
    return new (std::nothrow) CSettingsEntry{CWideString(name), type, CWideString(text), number};
}
}  // namespace

CSettings::~CSettings()
{
    Clear();
}

int CSettings::IndexOf(const WCHAR* name) const
{
    for (int i = m_entries.Count() - 1; i >= 0; --i)
        if (SameName(m_entries[i]->name, name))
            return i;
    return -1;
}

const CSettingsEntry* CSettings::Get(const WCHAR* name) const
{
    int index = IndexOf(name);
    return index < 0 ? nullptr : m_entries[index];
}

// Adds a new entry at the front, replacing one of the same name. known: the
// caller knows that no entry has this name.
bool CSettings::Insert(CSettingsEntry* entry, bool known)
{
    if (!entry)
        return false;
    int old = known ? -1 : IndexOf(entry->name.CStr());
    if (old >= 0)
    {
        delete m_entries[old];
        m_entries.RemoveAt(old);
    }
    if (!m_entries.Add(entry))
    {
        delete entry;
        return false;
    }
    return true;
}

bool CSettings::SetString(const WCHAR* name, const WCHAR* text)
{
    return Insert(NewEntry(name, REG_SZ, text, 0), false);
}

bool CSettings::SetDword(const WCHAR* name, DWORD number)
{
    return Insert(NewEntry(name, REG_DWORD, nullptr, number), false);
}

DWORD CSettings::Number(const WCHAR* name, DWORD fallback, DWORD maximum, bool addMissing)
{
    const CSettingsEntry* entry = Get(name);
    if (!entry)
    {
        if (addMissing)
            SetDword(name, fallback);
    }
    else if (entry->type != REG_DWORD)
    {
        std::string shown;
        for (const WCHAR* c = name; *c; ++c)
            shown.push_back(*c < 0x80 ? (char)*c : '?');
        std::fprintf(stderr, "orbisk: setting %s is stored as text, not as a number; using %u\n", shown.c_str(),
                     (unsigned)fallback);
        SetDword(name, fallback);
    }
    else
    {
        return entry->number > maximum ? maximum : entry->number;
    }
    return fallback > maximum ? maximum : fallback;
}

DWORD CSettings::GetNumber(const WCHAR* name, DWORD fallback, DWORD maximum)
{
    return Number(name, fallback, maximum, false);
}

DWORD CSettings::GetOrAddNumber(const WCHAR* name, DWORD fallback, DWORD maximum)
{
    return Number(name, fallback, maximum, true);
}

bool CSettings::Load(HKEY root, const WCHAR* path)
{
    CRegKey key;
    if (!key.Open(root, path))
        return false;
    // The key's names are unique (without regard to case, as here): only
    // entries the store held before can have one of them, so an empty store
    // takes every value without a search, and in one block.
    const bool known = m_entries.IsEmpty();
    m_entries.Reserve(m_entries.Count() + (int)key.ValueCount());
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
    CWideString name;
    for (DWORD index = 0;; ++index)
    {
        std::memset(buffer, 0, bufferSize);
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
            Insert(NewEntry(name.CStr(), REG_SZ, TextOfRegistryData(buffer, size).CStr(), 0), known);
        }
        else if (type == REG_DWORD)
        {
            DWORD number = 0;
            std::memcpy(&number, buffer, sizeof number);
            Insert(NewEntry(name.CStr(), REG_DWORD, nullptr, number), known);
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
    for (int i = 0; i < Count(); ++i)
    {
        const CSettingsEntry* entry = At(i);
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
        delete m_entries[i];
    m_entries.Clear();
}
