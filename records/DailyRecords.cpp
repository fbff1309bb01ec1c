#include "records/DailyRecords.h"

#include <algorithm>
#include <memory>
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
bool NewRecordKept(std::vector<DailySubkey>& subkeys, DWORD challengeDay, DWORD score, DWORD today,
                   std::vector<bool>& keep)
{
    DailySubkey fresh;
    fresh.record = true;
    fresh.day = challengeDay;
    fresh.score = score;
    subkeys.insert(subkeys.begin(), fresh);
    today = ChallengeDayOf(today);
    ChooseKeptDailyRecords(subkeys, today > challengeDay ? today : challengeDay, keep);
    return keep[0];
}

// A record as it is written.
struct Kept
{
    DWORD score;
    DWORD day;
    CWideString name;
    std::vector<BYTE> replay;
};

}  // namespace

DWORD TodaysChallengeDay() { return ChallengeDayOf(NowAsMinutes()); }

void ChooseKeptDailyRecords(const std::vector<DailySubkey>& subkeys, DWORD newestDay, std::vector<bool>& keep)
{
    DWORD span = (DWORD)(DAILY_DAYS_KEPT - 1) * MINUTES_PER_DAY;
    DWORD oldest = newestDay > span ? newestDay - span : 0;
    int count = (int)subkeys.size();
    keep.assign(subkeys.size(), false);

    // Candidates in order: the best first, equal scores in enumeration order.
    std::vector<int> order;
    for (int i = 0; i < count; i++)
    {
        if (subkeys[i].record && subkeys[i].day >= oldest && subkeys[i].day <= newestDay)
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
    return NewRecordKept(subkeys, ChallengeDayOf(challengeDay), score, TodaysChallengeDay(), keep);
}

bool SaveDailyRecord(DWORD challengeDay, DWORD score, const WCHAR* name, DWORD today, const std::vector<BYTE>& replay)
{
    challengeDay = ChallengeDayOf(challengeDay);
    if (challengeDay == ORDINARY_GAME)
        return false;
    CRegKey daily;
    if (!daily.Create(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
        return false;
    // Everything is read before anything changes: a key closed after a
    // change saves the file, and the reads would save it once per subkey.
    std::vector<DailySubkey> subkeys;
    ReadSubkeys(daily, subkeys);
    std::vector<bool> keep;
    if (!NewRecordKept(subkeys, challengeDay, score, today, keep))
        return false;

    std::vector<Kept> kept;
    bool dropping = false;
    for (size_t i = 1; i < subkeys.size(); i++)
    {
        if (!keep[i])
        {
            dropping = true;
            continue;
        }
        Kept record{subkeys[i].score, subkeys[i].day, CWideString(), {}};
        CRegKey subkey;
        if (subkey.Open(daily.Handle(), subkeys[i].name.CStr()))
        {
            subkey.GetString(RECORD_NAME_VALUE, record.name);
            subkey.GetBinary(RECORD_REPLAY_VALUE, record.replay, RECORD_REPLAY_MAX_BYTES);
        }
        kept.push_back(record);
    }
    kept.push_back(Kept{score, challengeDay, CWideString(name ? name : u""), replay});

    // When anything goes, the key is written anew with what stays, in its
    // order, named 0, 1, 2, ...: one removal, however much a hand-edited
    // file held. Otherwise the new record takes the first free number.
    size_t from = kept.size() - 1;
    std::vector<CWideString> names;
    if (dropping)
    {
        daily.Close();
        CRegKey tournaments;
        if (!tournaments.Open(HKEY_CURRENT_USER, TOURNAMENTS_KEY_PATH) ||
            RegDeleteKeyW(tournaments.Handle(), DAILY_TOURNAMENT_NAME) != ERROR_SUCCESS ||
            !daily.Create(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
            return false;
        from = 0;
        for (size_t i = 0; i < kept.size(); i++)
            names.push_back(CWideString::FromInt((int)i));
    }
    else
    {
        CWideString free;
        for (int n = 0;; n++)
        {
            free = CWideString::FromInt(n);
            bool taken = false;
            for (size_t i = 1; i < subkeys.size() && !taken; i++)
                taken = CWideString::Equals(subkeys[i].name, free);
            if (!taken)
                break;
        }
        names.assign(kept.size(), CWideString());
        names.back() = free;
    }

    // The keys stay open until all are written: the first close saves the
    // file once.
    std::vector<std::unique_ptr<CRegKey>> written;
    bool stored = true;
    for (size_t i = from; i < kept.size(); i++)
    {
        written.push_back(std::make_unique<CRegKey>());
        CRegKey& record = *written.back();
        bool ok = record.Create(daily.Handle(), names[i].CStr());
        ok = ok && record.SetDword(RECORD_SCORE_VALUE, kept[i].score);
        ok = ok && record.SetDword(RECORD_DATE_VALUE, kept[i].day);
        ok = ok && record.SetString(RECORD_NAME_VALUE, kept[i].name.CStr());
        // Records written anew keep their replays; one without has none.
        if (!kept[i].replay.empty() || i + 1 == kept.size())
            ok = ok && record.SetBinary(RECORD_REPLAY_VALUE, kept[i].replay.data(), (DWORD)kept[i].replay.size());
        stored = stored && ok;
    }
    return stored;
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
