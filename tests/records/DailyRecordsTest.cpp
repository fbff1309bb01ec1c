// The daily challenge's table in the registry: eleven records a day, thirty
// days, apart from the ordinary table, and safe with any content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordsFixture.h"
#include "records/DailyRecords.h"
#include "records/HighScoreRecords.h"

using namespace records_fixture;

namespace
{
// 00:00 of 21 December 2026 and the days around it.
const DWORD kToday = 224038080u;
DWORD Day(int offset) { return kToday + (DWORD)offset * MINUTES_PER_DAY; }

std::string DailySection(const std::string& subkey, const std::string& lines)
{
    return "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\1\\" + subkey + "]\n" + lines + "\n";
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
        ASSERT_TRUE(SaveDailyRecord(kToday, score, u"p", kToday + 600));
    EXPECT_EQ(DailySubkeys(), 11);
    EXPECT_FALSE(QualifiesForDailyTable(kToday, 9));
    EXPECT_TRUE(QualifiesForDailyTable(kToday, 10)) << "not below the lowest";
    EXPECT_FALSE(SaveDailyRecord(kToday, 9, u"low", kToday + 600));
    EXPECT_TRUE(SaveDailyRecord(kToday, 55, u"new", kToday + 600));
    EXPECT_EQ(DailySubkeys(), 11);
    CHighScoreTable table;
    ASSERT_EQ(ReadDailyTable(kToday, table), 11);
    EXPECT_EQ(Scores(table), (std::vector<DWORD>{100, 90, 80, 70, 60, 55, 50, 40, 30, 30, 20}));
    EXPECT_EQ(table.At(5)->name, CWideString(u"new"));
    EXPECT_EQ(table.At(0)->finishDate, kToday) << "the date is the challenge's day";
    // Another day has a table of its own.
    EXPECT_TRUE(QualifiesForDailyTable(Day(-1), 0));
    ASSERT_TRUE(SaveDailyRecord(Day(-1), 1, u"yday", kToday + 600));
    ASSERT_EQ(ReadDailyTable(Day(-1), table), 1);
    EXPECT_EQ(ReadDailyTable(kToday, table), 11);
}

TEST(DailyRecords, AWriteDropsTheDaysBeforeTheLastThirty)
{
    UseRegistry("daily-thirty.reg", TournamentSection());
    for (int d = -35; d <= 0; d++)
        ASSERT_TRUE(SaveDailyRecord(Day(d), 100 + (DWORD)(d + 35), u"x", Day(d) + 60));
    // The last write, today, keeps today and the 29 days before.
    CHighScoreTable table;
    EXPECT_EQ(DailySubkeys(), 30);
    EXPECT_EQ(ReadDailyTable(Day(-29), table), 1);
    EXPECT_EQ(ReadDailyTable(Day(-30), table), 0);
    // A game of a day that has fallen out is not stored.
    EXPECT_FALSE(SaveDailyRecord(Day(-30), 5000, u"late", kToday + 60));
    // A game of yesterday's challenge ending after midnight is stored under
    // yesterday.
    EXPECT_TRUE(SaveDailyRecord(Day(-1), 7, u"late", kToday + 5));
    EXPECT_EQ(ReadDailyTable(Day(-1), table), 2);
}

TEST(DailyRecords, TheDailyAndTheOrdinaryTableNeverMix)
{
    UseRegistry("daily-apart.reg", TournamentSection() + RecordSection("0", Record(500, "Ann", kToday + 60)));
    ASSERT_TRUE(SaveDailyRecord(kToday, 900, u"Bo", kToday + 60));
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
    ASSERT_EQ(ReadDailyTable(Day(-400), table), 11) << "an old day still reads until a write drops it";
    EXPECT_EQ(table.At(0)->name.Length(), HIGH_SCORE_SHOWN_NAME_MAX_LENGTH);

    EXPECT_TRUE(QualifiesForDailyTable(kToday, 1912));
    EXPECT_FALSE(QualifiesForDailyTable(kToday, 1911));
    ASSERT_TRUE(SaveDailyRecord(kToday, 5000, u"Di", kToday + 60));
    EXPECT_EQ(DailySubkeys(), 11);
    ASSERT_EQ(ReadDailyTable(kToday, table), 11);
    EXPECT_EQ(table.At(0)->score, 5000u);
    EXPECT_EQ(table.At(10)->score, 1920u);
    EXPECT_EQ(ReadDailyTable(Day(-400), table), 0);
    EXPECT_EQ(TournamentSubkeys(), 0) << "the ordinary table is not touched";
}
