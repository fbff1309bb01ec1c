// CSettings: the program-wide, in-memory store of named values that mirrors
// the values of one registry key. Filled from the registry when the game
// thread starts, read and changed by the screens, written back on request.
// Game thread only.
#pragma once

#include "platform/wintypes.h"
#include "support/GrowArray.h"
#include "support/WideString.h"

#ifndef REG_SZ
#define REG_SZ 1
#endif
#ifndef REG_DWORD
#define REG_DWORD 4
#endif

// One entry of the store: a text (REG_SZ) or a number (REG_DWORD).
struct CSettingsEntry
{
    CWideString name;
    DWORD type = REG_DWORD;
    CWideString text;   // empty for numbers
    DWORD number = 0;
};

class CSettings
{
public:
    CSettings() = default;
    ~CSettings();
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // The entry with that name (exact comparison), or null.
    const CSettingsEntry* Get(const WCHAR* name) const;

    // Remove the entry of that name, if any, then insert a new entry at the
    // front: a changed value moves to the front. False when memory runs out.
    bool SetString(const WCHAR* name, const WCHAR* text);
    bool SetDword(const WCHAR* name, DWORD number);

    // Reads every REG_SZ and REG_DWORD value of the key into the store
    // (other types are skipped). A key that cannot be opened loads nothing
    // and leaves the store unchanged; the result says whether it was opened.
    bool Load(HKEY root, const WCHAR* path);

    // Writes every entry, in store order, into the key (created when
    // missing). When the key cannot be created nothing is written and the
    // store keeps its entries, emptyAfter or not; false then. Otherwise the
    // store is emptied when emptyAfter is set, and the result is true.
    // Failed single writes are ignored. Nothing is deleted from the registry.
    bool Save(HKEY root, const WCHAR* path, bool emptyAfter);

    // Entries, newest first.
    int Count() const { return m_entries.Count(); }
    const CSettingsEntry* At(int index) const { return m_entries.Get(index); }

    // Deletes every entry, from the last to the first.
    void Clear();

private:
    bool Insert(CSettingsEntry* entry);
    void RemoveNamed(const WCHAR* name);

    CGrowArray<CSettingsEntry*> m_entries;
};

// The program's one settings store.
extern CSettings g_settings;
