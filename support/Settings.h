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

    // The entry with that name, or null. Names compare without regard to
    // case, as the registry's value names do.
    const CSettingsEntry* Get(const WCHAR* name) const;

    // The number of that name limited to 0..maximum, or fallback when the
    // store lacks it. A text under that name is no number: it is replaced by
    // the fallback (one line on standard error says so), which a save then
    // writes as a number.
    DWORD GetNumber(const WCHAR* name, DWORD fallback, DWORD maximum);
    // As GetNumber; a missing number is stored with the fallback, too.
    DWORD GetOrAddNumber(const WCHAR* name, DWORD fallback, DWORD maximum);

    // Remove the entry of that name, if any, then insert a new entry at the
    // front: a changed value moves to the front and takes the name's case
    // given here. False when memory runs out.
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
    const CSettingsEntry* At(int index) const { return m_entries.Get(m_entries.Count() - 1 - index); }

    // Deletes every entry.
    void Clear();

private:
    int IndexOf(const WCHAR* name) const;
    bool Insert(CSettingsEntry* entry, bool known);
    DWORD Number(const WCHAR* name, DWORD fallback, DWORD maximum, bool addMissing);

    // Oldest first, so that a new entry is appended: the store's order is
    // this array read from its end.
    CGrowArray<CSettingsEntry*> m_entries;
};

// The program's one settings store.
extern CSettings g_settings;
