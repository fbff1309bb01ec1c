// The records of the daily challenge: subkeys of the daily tournament key
// named by decimal numbers, each holding PLAYER_NAME, RECORD_SCORE and
// RECORD_FINISH_DATE as the ordinary table's records do, the date being the
// challenge day of the game (00:00 of that day).
//
// The table keeps the best eleven records of each day for the thirty most
// recent days it holds. Whenever a record is written, everything else under
// the key that was read goes: older days, records beyond a day's eleven, and
// subkeys that are no record; the records that stay are left as they are.
#pragma once

#include <vector>

#include "platform/wintypes.h"
#include "records/HighScoreRecords.h"

// ---- challenge days ---------------------------------------------------------
//
// A challenge day is the date stamp (minutes since 00:00 on 1 January 1601,
// local time, as the records count them) of 00:00 of its day; 0 is no
// challenge, an ordinary game.

const DWORD ORDINARY_GAME = 0;
const DWORD MINUTES_PER_DAY = 24 * 60;

// The challenge day of a date stamp: 00:00 of its day. 0 (no challenge) for
// the stamps of the first day of the calendar, which no clock shows.
inline DWORD ChallengeDayOf(DWORD stamp) { return stamp - stamp % MINUTES_PER_DAY; }

// The challenge day of the local date now; 0 when the local time cannot be
// read as a date.
DWORD TodaysChallengeDay();

// ---- the table ----------------------------------------------------------------

const int DAILY_RECORDS_PER_DAY = 11;
const int DAILY_DAYS_KEPT = 30;

// One subkey of the daily tournament key as read.
struct DailySubkey
{
    CWideString name;
    bool record = false;  // a record: a number for a name, a readable date
    DWORD day = 0;        // its challenge day (00:00 of RECORD_FINISH_DATE's day)
    DWORD score = 0;      // its RECORD_SCORE, 0 when that cannot be read
};

// Which of the subkeys a write keeps: the records of the thirty most recent
// days among those the subkeys hold (what the clock says plays no part), at
// most eleven a day, the best of each day, among equal scores the one
// enumerated first. keep[i] tells for subkeys[i].
void ChooseKeptDailyRecords(const std::vector<DailySubkey>& subkeys, std::vector<bool>& keep);

// Whether a score enters the table of a challenge day: while the day has
// fewer than eleven records, or when it is not below the lowest of them.
bool QualifiesForDailyTable(DWORD challengeDay, DWORD score);

// Stores a record of a challenge day and drops what the table no longer keeps
// among the subkeys read (ChooseKeptDailyRecords); subkeys past the most that
// are read stay as they are. The registry file is saved once, with the
// record in it; replay is the game's replay, kept beside it (none when
// empty). False when nothing was stored: the score does not qualify, no
// record number is free, or the registry failed.
bool SaveDailyRecord(DWORD challengeDay, DWORD score, const WCHAR* name,
                     const std::vector<BYTE>& replay = std::vector<BYTE>());

// Reads the records of one challenge day into table, best first, at most
// eleven. Returns their number.
int ReadDailyTable(DWORD challengeDay, CHighScoreTable& table);
