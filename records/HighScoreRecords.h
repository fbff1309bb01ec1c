// The high-score records: one subkey of the tournament key per record,
// named "0" to "10", each holding PLAYER_NAME, RECORD_SCORE and
// RECORD_FINISH_DATE.
//
// The table holds at most eleven records. While fewer exist a new record
// takes the first free subkey of 0 to 10; once all eleven exist, a new record
// replaces the lowest one (the last in table order), and only when its score
// is at least as high. Otherwise it is not stored.
#pragma once

#include "platform/wintypes.h"
#include "support/GrowArray.h"
#include "support/RegistryLayout.h"
#include "support/WideString.h"

#include <vector>

// Subkeys 0 .. RECORD_SLOT_COUNT - 1 hold the records.
const int RECORD_SLOT_COUNT = 11;

// The longest name the name-entry screen lets the player type.
const int RECORD_NAME_MAX_LENGTH = 10;

// What the registry holds in one record subkey "0" .. "10".
struct RecordSlot
{
    bool exists;     // the subkey opens
    DWORD score;     // its RECORD_SCORE, 0 when that cannot be read
    int tableOrder;  // its position when the tournament key's subkeys are enumerated
};

// Where a record with the given score goes: the first free slot while one is
// free; with all slots taken, the slot of the lowest record (among equal
// lowest scores the one enumerated last) when score is at least as high;
// else -1 (the record is not stored).
int ChooseRecordSlot(const RecordSlot slots[RECORD_SLOT_COUNT], DWORD score);

// Whether ChooseRecordSlot would store a record with this score.
bool ScoreQualifies(const RecordSlot slots[RECORD_SLOT_COUNT], DWORD score);

// Where a record with the given score goes in a list sorted by descending
// score: in front of the first record with a smaller score (unsigned), or at
// the end (count). Equal scores thus keep the order in which they came.
int SortedRecordIndex(const DWORD* scores, int count, DWORD score);

// Reads slots 0 .. 10 of the tournament key under HKEY_CURRENT_USER. A
// missing tournament key gives eleven free slots.
void ReadRecordSlots(RecordSlot slots[RECORD_SLOT_COUNT]);

// Whether a finished game's score earns a place in the table: while fewer
// than eleven records exist, or when it is not below the lowest record.
bool QualifiesForHighScores(DWORD score);

// Stores a record (creating the tournament key when missing) in the slot
// ChooseRecordSlot picks. Returns false when nothing was stored: the score
// does not qualify, or the registry failed. name is zero-terminated.
// replay: the bytes of the game's replay, kept beside it (none when empty;
// a slot taken over loses the replay of the record it held).
bool SaveHighScoreRecord(DWORD score, DWORD finishDate, const WCHAR* name,
                         const std::vector<BYTE>& replay = std::vector<BYTE>());

// ---------------------------------------------------------------------------
// The records as the table shows them.

// The most rows the table reads and shows. The program itself never stores
// more than eleven records; a registry file edited by hand may hold any
// number of subkeys, of which the best are kept.
const int HIGH_SCORE_TABLE_MAX_ROWS = 100;
// The most subkeys of the tournament key that are looked at.
const int HIGH_SCORE_TABLE_MAX_SUBKEYS = 10000;
// Names are kept up to this many characters for showing.
const int HIGH_SCORE_SHOWN_NAME_MAX_LENGTH = 32;

struct HighScoreRecord
{
    DWORD score = 0;
    DWORD finishDate = 0;
    CWideString name;
    // The replay of the game that made it; empty for a record without one
    // (all written before replays were kept).
    std::vector<BYTE> replay;
};

// The records of the tournament key, read afresh by Read.
class CHighScoreTable
{
public:
    CHighScoreTable() = default;
    ~CHighScoreTable();
    CHighScoreTable(const CHighScoreTable&) = delete;
    CHighScoreTable& operator=(const CHighScoreTable&) = delete;

    // Forgets what was read, then reads every subkey of the tournament key
    // (a value that cannot be read leaves its field 0 or empty) into a list
    // sorted by descending score, equal scores in enumeration order. Returns
    // the number of subkeys enumerated (a subkey that does not open counts
    // but gives no record); 0 when the key is missing.
    int Read();

    // Inserts a copy of the record at its place in table order. Beyond the
    // row limit the lowest record is dropped.
    void Insert(const HighScoreRecord& record);

    void Clear();

    int Count() const { return m_records.Count(); }
    const HighScoreRecord* At(int index) const { return m_records.Get(index); }
    // Number of subkeys enumerated by the last Read.
    int Enumerated() const { return m_enumerated; }

private:
    CGrowArray<HighScoreRecord*> m_records;
    int m_enumerated = 0;
};

// The date part of a date stamp as the table shows it: the month, day and
// year of FormatMinutes, e.g. "6/14/2004".
CWideString RecordDateText(DWORD stamp);
