// The daily challenge's table in the registry: eleven records a day, thirty
// days, apart from the ordinary table, and safe with any content.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "RecordsFixture.h"
#include "records/DailyRecords.h"
#include "records/HighScoreRecords.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"

using namespace records_fixture;

namespace
{
// 00:00 of 21 December 2026 and the days around it.
const DWORD kToday = 224038080u;
DWORD Day(int offset) { return kToday + (DWORD)offset * MINUTES_PER_DAY; }

std::string DailySection(const std::string& subkey, const std::string& lines)
{
    return "[HKEY_CURRENT_USER\\" DAILY_TOURNAMENT_KEY_TEXT "\\" + subkey + "]\n" + lines + "\n";
}

std::vector<DWORD> Scores(const CHighScoreTable& table)
{
    std::vector<DWORD> scores;
    for (int i = 0; i < table.Count(); i++)
        scores.push_back(table.At(i)->score);
    return scores;
}

int DailySubkeys()
{
    CRegKey key;
    if (!key.Open(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH))
        return -1;
    return (int)key.SubKeyCount();
}
}  // namespace

TEST(DailyRecords, ADayKeepsItsBestElevenAndEqualScoresKeepTheirOrder)
{
    UseRegistry("daily-eleven.reg", TournamentSection());
    for (DWORD score : {50u, 10u, 70u, 30u, 90u, 20u, 60u, 40u, 80u, 100u, 30u})
        ASSERT_TRUE(SaveDailyRecord(kToday, score, u"p"));
    EXPECT_EQ(DailySubkeys(), 11);
    EXPECT_FALSE(QualifiesForDailyTable(kToday, 9));
    EXPECT_TRUE(QualifiesForDailyTable(kToday, 10)) << "not below the lowest";
    EXPECT_FALSE(SaveDailyRecord(kToday, 9, u"low"));
    EXPECT_TRUE(SaveDailyRecord(kToday, 55, u"new"));
    EXPECT_EQ(DailySubkeys(), 11);
    CHighScoreTable table;
    ASSERT_EQ(ReadDailyTable(kToday, table), 11);
    EXPECT_EQ(Scores(table), (std::vector<DWORD>{100, 90, 80, 70, 60, 55, 50, 40, 30, 30, 20}));
    EXPECT_EQ(table.At(5)->name, CWideString(u"new"));
    EXPECT_EQ(table.At(0)->finishDate, kToday) << "the date is the challenge's day";
    // Another day has a table of its own.
    EXPECT_TRUE(QualifiesForDailyTable(Day(-1), 0));
    ASSERT_TRUE(SaveDailyRecord(Day(-1), 1, u"yday"));
    ASSERT_EQ(ReadDailyTable(Day(-1), table), 1);
    EXPECT_EQ(ReadDailyTable(kToday, table), 11);
}

TEST(DailyRecords, AWriteDropsTheDaysBeforeTheLastThirty)
{
    UseRegistry("daily-thirty.reg", TournamentSection());
    for (int d = -35; d <= 0; d++)
        ASSERT_TRUE(SaveDailyRecord(Day(d), 100 + (DWORD)(d + 35), u"x"));
    // The last write, today, keeps today and the 29 days before.
    CHighScoreTable table;
    EXPECT_EQ(DailySubkeys(), 30);
    EXPECT_EQ(ReadDailyTable(Day(-29), table), 1);
    EXPECT_EQ(ReadDailyTable(Day(-30), table), 0);
    // A game of a day that has fallen out is not stored.
    EXPECT_FALSE(SaveDailyRecord(Day(-30), 5000, u"late"));
    // A game of yesterday's challenge ending after midnight is stored under
    // yesterday.
    EXPECT_TRUE(SaveDailyRecord(Day(-1), 7, u"late"));
    EXPECT_EQ(ReadDailyTable(Day(-1), table), 2);
}

TEST(DailyRecords, TheDailyAndTheOrdinaryTableNeverMix)
{
    UseRegistry("daily-apart.reg", TournamentSection() + RecordSection("0", Record(500, "Ann", kToday + 60)));
    ASSERT_TRUE(SaveDailyRecord(kToday, 900, u"Bo"));
    CHighScoreTable ordinary, daily;
    ordinary.Read();
    ASSERT_EQ(ordinary.Count(), 1);
    EXPECT_EQ(ordinary.At(0)->score, 500u);
    ASSERT_EQ(ReadDailyTable(kToday, daily), 1);
    EXPECT_EQ(daily.At(0)->score, 900u);
    EXPECT_EQ(TournamentSubkeys(), 1);
    // An ordinary record does not reach the daily table either.
    ASSERT_TRUE(SaveHighScoreRecord(700, kToday + 60, u"Cy"));
    EXPECT_EQ(ReadDailyTable(kToday, daily), 1);
    EXPECT_EQ(DailySubkeys(), 1);
}

// A thousand subkeys of every kind: names that are no record number, values
// of the wrong type, dates of no day, far too many records of one day. The
// table shows the day's best eleven; a write leaves only what it keeps.
TEST(DailyRecords, AHostileKeyIsReadSafelyAndAWriteLeavesItInOrder)
{
    std::string sections = TournamentSection();
    for (int i = 0; i < 1000; i++)
    {
        std::string n = std::to_string(i);
        switch (i % 8)
        {
        case 0: sections += DailySection(n, Record(1000 + (unsigned)i, "many", kToday + 30)); break;
        case 1: sections += DailySection("x" + n, Record(999999, "badname", kToday)); break;
        case 2: sections += DailySection("0" + n, Record(999999, "zero", kToday)); break;
        case 3: sections += DailySection(n, Text("RECORD_SCORE", "12") + Text("RECORD_FINISH_DATE", "today")); break;
        case 4: sections += DailySection(n, Dword("RECORD_SCORE", 5) + Dword("RECORD_FINISH_DATE", 3)); break;
        case 5: sections += DailySection(n, Text("RECORD_SCORE", "x") + Dword("RECORD_FINISH_DATE", kToday) +
                                                Dword("PLAYER_NAME", 7));
                break;
        case 6: sections += DailySection(n + "\\below", Record(999999, "deep", kToday)); break;
        default: sections += DailySection(n, Record(2000000 + (unsigned)i, std::string(300, 'W'), Day(-400))); break;
        }
    }
    UseRegistry("daily-hostile.reg", sections);
    ASSERT_GE(DailySubkeys(), 1000);

    CHighScoreTable table;
    ASSERT_EQ(ReadDailyTable(kToday, table), 11);
    EXPECT_EQ(table.At(0)->score, 1992u) << "the best record of the day";
    EXPECT_EQ(table.At(10)->score, 1912u);
    ASSERT_EQ(ReadDailyTable(Day(-400), table), 11);
    EXPECT_EQ(table.At(0)->name.Length(), HIGH_SCORE_SHOWN_NAME_MAX_LENGTH);

    EXPECT_TRUE(QualifiesForDailyTable(kToday, 1912));
    EXPECT_FALSE(QualifiesForDailyTable(kToday, 1911));
    ASSERT_TRUE(SaveDailyRecord(kToday, 5000, u"Di"));
    EXPECT_EQ(DailySubkeys(), 22) << "the best eleven of the two days the table holds";
    ASSERT_EQ(ReadDailyTable(kToday, table), 11);
    EXPECT_EQ(table.At(0)->score, 5000u);
    EXPECT_EQ(table.At(10)->score, 1920u);
    EXPECT_EQ(ReadDailyTable(Day(-400), table), 11) << "a day long past stays while fewer than thirty are newer";
    EXPECT_EQ(TournamentSubkeys(), 0) << "the ordinary table is not touched";
}

namespace
{
// Counts the saves of the registry file from here on: each save renames a
// finished temporary file onto it.
class CSaveCounter
{
public:
    CSaveCounter()
    {
        std::string path = TestRegistryFilePath();
        size_t slash = path.rfind('/');
        m_name = path.substr(slash + 1);
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, path.substr(0, slash).c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~CSaveCounter()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Watching() const { return m_fd >= 0; }
    // The saves since the last call.
    int Saves()
    {
        int saves = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t got;
        while ((got = read(m_fd, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + got;)
            {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len && m_name == event->name)
                    saves++;
                at += sizeof(inotify_event) + event->len;
            }
        return saves;
    }

private:
    int m_fd = -1;
    std::string m_name;
};

// The table of a file: the day's records, as the next start reads them.
std::vector<DWORD> ScoresOnDisk(DWORD day)
{
    TestRegistryReload();
    CHighScoreTable table;
    ReadDailyTable(day, table);
    return Scores(table);
}
}  // namespace

// A store that drops records (a day's twelfth, a day past the thirty) and a
// plain one: each saves the file once, and that save holds the new record
// with every record kept, so a kill at any moment leaves the table before or
// after the store, never less.
TEST(DailyRecords, AStoreIsOneSaveThatHoldsItsRecord)
{
    std::string sections = TournamentSection();
    for (int i = 0; i < DAILY_RECORDS_PER_DAY; i++)
        sections += DailySection(std::to_string(i), Record(100 + (unsigned)i, "full", kToday));
    for (int d = 1; d < DAILY_DAYS_KEPT; d++)
        sections += DailySection(std::to_string(100 + d), Record(7, "old", Day(-d)));
    UseRegistry("daily-one-save.reg", sections);
    CSaveCounter counter;
    ASSERT_TRUE(counter.Watching());

    const struct
    {
        DWORD day;
        DWORD score;
        std::vector<DWORD> today;  // today's table on disk after the store
    } stores[] = {
        {kToday, 200, {200, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101}},  // the lowest of today goes
        {Day(1), 5, {200, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101}},    // the oldest day goes
        {Day(1), 6, {200, 110, 109, 108, 107, 106, 105, 104, 103, 102, 101}},    // nothing goes
    };
    for (const auto& store : stores)
    {
        ASSERT_TRUE(SaveDailyRecord(store.day, store.score, u"Eve"));
        EXPECT_EQ(counter.Saves(), 1) << "store of " << store.score;
        EXPECT_EQ(ScoresOnDisk(kToday), store.today) << "store of " << store.score;
        CHighScoreTable table;
        ASSERT_GE(ReadDailyTable(store.day, table), 1);
        bool found = false;
        for (int i = 0; i < table.Count(); i++)
            found = found || (table.At(i)->score == store.score && table.At(i)->name == CWideString(u"Eve"));
        EXPECT_TRUE(found) << "store of " << store.score;
    }
    CHighScoreTable table;
    EXPECT_EQ(ReadDailyTable(Day(-(DAILY_DAYS_KEPT - 1)), table), 0) << "the oldest of thirty-one days went";
    EXPECT_EQ(ReadDailyTable(Day(-(DAILY_DAYS_KEPT - 2)), table), 1);
}

// Records are kept by the days the table holds, not by the date of the
// clock: a clock far ahead or a day behind deletes nothing of a table that
// holds fewer than thirty days.
TEST(DailyRecords, AWrongClockDeletesNoRecord)
{
    for (int clockAhead : {40, -1, 0})
    {
        std::string sections = TournamentSection();
        for (int d = 0; d < 5; d++)
            sections += DailySection(std::to_string(d), Record(50 + (unsigned)d, "real", Day(-d)));
        sections += DailySection("5", Record(90, "later", Day(1)));
        UseRegistry("daily-clock.reg", sections);
        SYSTEMTIME now{};
        FILETIME stamp{};
        const unsigned long long ticks =
            (unsigned long long)(kToday + (DWORD)(clockAhead * (int)MINUTES_PER_DAY) + 600) * 600000000ull;
        stamp.dwLowDateTime = (DWORD)ticks;
        stamp.dwHighDateTime = (DWORD)(ticks >> 32);
        ASSERT_TRUE(FileTimeToSystemTime(&stamp, &now));
        ASSERT_TRUE(TestSetLocalTime(&now));

        DWORD today = TodaysChallengeDay();
        ASSERT_TRUE(QualifiesForDailyTable(today, 1)) << clockAhead;
        ASSERT_TRUE(SaveDailyRecord(today, 1, u"now"));
        TestSetLocalTime(nullptr);
        CHighScoreTable table;
        for (int d = 0; d < 5; d++)
            EXPECT_EQ(ReadDailyTable(Day(-d), table), 1 + (today == Day(-d))) << clockAhead << " day " << -d;
        EXPECT_EQ(ReadDailyTable(Day(1), table), 1) << "the later day stays with the clock " << clockAhead;
        EXPECT_EQ(ReadDailyTable(today, table), clockAhead == 40 ? 1 : 2) << clockAhead;
    }
}

// The reader looks at 10,000 subkeys at most; a store deletes only among
// those it read, so a record behind them stays, and the new record takes a
// number that no subkey bears, read or not.
TEST(DailyRecords, AStoreKeepsWhatItDidNotRead)
{
    std::string sections = TournamentSection();
    for (int i = 0; i < HIGH_SCORE_TABLE_MAX_SUBKEYS; i++)
        sections += DailySection("j" + std::to_string(i), "");
    sections += DailySection("0", Record(777, "behind", kToday));
    UseRegistry("daily-behind.reg", sections);
    ASSERT_EQ(DailySubkeys(), HIGH_SCORE_TABLE_MAX_SUBKEYS + 1);

    ASSERT_TRUE(SaveDailyRecord(kToday, 500, u"new"));
    TestRegistryReload();
    CRegKey behind;
    ASSERT_TRUE(behind.Open(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH u"\\0"));
    DWORD score = 0;
    EXPECT_TRUE(behind.GetDword(RECORD_SCORE_VALUE, score));
    EXPECT_EQ(score, 777u) << "the record behind the ten thousand is the one it was";
    EXPECT_EQ(DailySubkeys(), 2) << "the junk that was read went, the two records stay";
    CHighScoreTable table;
    ASSERT_EQ(ReadDailyTable(kToday, table), 2);
    EXPECT_EQ(Scores(table), (std::vector<DWORD>{777, 500}));
}
