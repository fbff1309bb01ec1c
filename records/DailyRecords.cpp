#include "records/DailyRecords.h"

#include <algorithm>
#include "platform/windows.h"
#include "support/Helpers.h"
#include "support/RegKey.h"

namespace
{

// Record subkeys are named 0, 1, 2, ... without leading zeros; the table never
// needs more names than it keeps records.
bool IsRecordName(const CWideString& name)
{
    int length = name.Length();
    if (length < 1 || length > 4 || (length > 1 && name[0] == u'0'))
        return false;
    for (int i = 0; i < length; i++)
        if (name[i] < u'0' || name[i] > u'9')
            return false;
    return true;
}

// Reads every subkey of the open daily key (as many as the ordinary table
// looks at, at most).
void ReadSubkeys(CRegKey& daily, std::vector<DailySubkey>& out)
{
    out.clear();
    CWideString name;
    for (int i = 0; i < HIGH_SCORE_TABLE_MAX_SUBKEYS && daily.EnumKey((DWORD)i, name); i++)
    {
        DailySubkey subkey;
        subkey.name = name;
        CRegKey record;
        DWORD date = 0;
        if (IsRecordName(name) && record.Open(daily.Handle(), name.CStr()) &&
            record.GetDword(RECORD_DATE_VALUE, date) && ChallengeDayOf(date) != ORDINARY_GAME)
        {
            subkey.record = true;
            subkey.day = ChallengeDayOf(date);
            if (!record.GetDword(RECORD_SCORE_VALUE, subkey.score))
                subkey.score = 0;
        }
        out.push_back(subkey);
    }
}

// The new record goes in front of the subkeys read, so that among equal
// scores it is kept and the oldest equal one of a full day goes.
bool NewRecordKept(std::vector<DailySubkey>& subkeys, DWORD challengeDay, DWORD score, std::vector<bool>& keep)
{
    DailySubkey fresh;
    fresh.record = true;
    fresh.day = challengeDay;
    fresh.score = score;
    subkeys.insert(subkeys.begin(), fresh);
    ChooseKeptDailyRecords(subkeys, keep);
    return keep[0];
}

// The highest number a record's subkey is named by (four digits).
const int kLastRecordNumber = 9999;

}  // namespace

DWORD TodaysChallengeDay() { return ChallengeDayOf(NowAsMinutes()); }

void ChooseKeptDailyRecords(const std::vector<DailySubkey>& subkeys, std::vector<bool>& keep)
{
    int count = (int)subkeys.size();
    keep.assign(subkeys.size(), false);

    // The most recent days held, newest first.
    std::vector<DWORD> days;
    for (const DailySubkey& subkey : subkeys)
        if (subkey.record)
            days.push_back(subkey.day);
    std::sort(days.begin(), days.end(), [](DWORD a, DWORD b) { return a > b; });
    days.erase(std::unique(days.begin(), days.end()), days.end());
    if (days.size() > (size_t)DAILY_DAYS_KEPT)
        days.resize(DAILY_DAYS_KEPT);
    DWORD oldest = days.empty() ? 0 : days.back();

    // Candidates in order: the best first, equal scores in enumeration order.
    std::vector<int> order;
    for (int i = 0; i < count; i++)
    {
        if (subkeys[i].record && subkeys[i].day >= oldest)
            order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return subkeys[a].score > subkeys[b].score; });
    // Each day keeps its first eleven.
    std::vector<std::pair<DWORD, int>> perDay;
    for (int i : order)
    {
        auto day = std::find_if(perDay.begin(), perDay.end(),
                                [&](const std::pair<DWORD, int>& d) { return d.first == subkeys[i].day; });
        if (day == perDay.end())
        {
            perDay.push_back({subkeys[i].day, 0});
            day = perDay.end() - 1;
        }
        if (day->second < DAILY_RECORDS_PER_DAY)
        {
            day->second++;
            keep[i] = true;
        }
    }
}

bool QualifiesForDailyTable(DWORD challengeDay, DWORD score)
{
    if (ChallengeDayOf(challengeDay) == ORDINARY_GAME)
        return false;
    std::vector<DailySubkey> subkeys;
    CRegKey daily;
    if (daily.Open(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
        ReadSubkeys(daily, subkeys);
    std::vector<bool> keep;
    return NewRecordKept(subkeys, ChallengeDayOf(challengeDay), score, keep);
}

bool SaveDailyRecord(DWORD challengeDay, DWORD score, const WCHAR* name, const std::vector<BYTE>& replay)
{
    challengeDay = ChallengeDayOf(challengeDay);
    if (challengeDay == ORDINARY_GAME)
        return false;
    // Every key stays open until the last change is made: the file is saved
    // when a changed key is closed, and so once, with the whole store in it.
    CRegKey daily;
    if (!daily.Create(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
        return false;
    std::vector<DailySubkey> subkeys;
    ReadSubkeys(daily, subkeys);
    std::vector<bool> keep;
    if (!NewRecordKept(subkeys, challengeDay, score, keep))
        return false;

    // The first number no subkey bears, read or not.
    CWideString free;
    for (int n = 0;; n++)
    {
        if (n > kLastRecordNumber)
            return false;
        free = CWideString::FromInt(n);
        CRegKey taken;
        if (!taken.Open(daily.Handle(), free.CStr()))
            break;
    }
    // The record first and its date last: whatever the file holds at any
    // moment has every record it had, and a record without its date is none.
    CRegKey record;
    bool stored = record.Create(daily.Handle(), free.CStr());
    stored = stored && record.SetDword(RECORD_SCORE_VALUE, score);
    stored = stored && record.SetString(RECORD_NAME_VALUE, name ? name : u"");
    stored = stored && record.SetBinary(RECORD_REPLAY_VALUE, replay.data(), (DWORD)replay.size());
    stored = stored && record.SetDword(RECORD_DATE_VALUE, challengeDay);
    if (!stored)
        return false;

    // Then what the table no longer keeps, of what was read.
    for (size_t i = 1; i < subkeys.size(); i++)
        if (!keep[i])
            RegDeleteKeyW(daily.Handle(), subkeys[i].name.CStr());
    return record.Close() && daily.Close();
}

int ReadDailyTable(DWORD challengeDay, CHighScoreTable& table)
{
    table.Clear();
    challengeDay = ChallengeDayOf(challengeDay);
    CRegKey daily;
    if (challengeDay == ORDINARY_GAME || !daily.Open(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
        return 0;
    std::vector<DailySubkey> subkeys;
    ReadSubkeys(daily, subkeys);

    // The day's best eleven, then into the table in enumeration order, which
    // sorts them and keeps equal scores in that order.
    std::vector<int> order;
    for (int i = 0; i < (int)subkeys.size(); i++)
        if (subkeys[i].record && subkeys[i].day == challengeDay)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return subkeys[a].score > subkeys[b].score; });
    if (order.size() > (size_t)DAILY_RECORDS_PER_DAY)
        order.resize(DAILY_RECORDS_PER_DAY);
    std::sort(order.begin(), order.end());
    for (int i : order)
    {
        HighScoreRecord record;
        record.score = subkeys[i].score;
        record.finishDate = subkeys[i].day;
        CRegKey subkey;
        CWideString text;
        if (subkey.Open(daily.Handle(), subkeys[i].name.CStr()))
        {
            if (subkey.GetString(RECORD_NAME_VALUE, text))
                record.name = text.Left(HIGH_SCORE_SHOWN_NAME_MAX_LENGTH);
            subkey.GetBinary(RECORD_REPLAY_VALUE, record.replay, RECORD_REPLAY_MAX_BYTES);
        }
        table.Insert(record);
    }
    return table.Count();
}
