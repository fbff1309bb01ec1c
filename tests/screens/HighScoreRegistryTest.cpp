// The high-score records as they are read from and written to the registry,
// including registry files the program itself would never write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "records/HighScoreRecords.h"
#include "screens/HighScoreScreen.h"
#include "tests/records/RecordsFixture.h"
#include "ui/CanvasWidget.h"
#include "ui/ResourceCache.h"

using namespace records_fixture;

namespace {

const char* const NAMES[] = {"n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"};

// Subkeys named by the numbers given, subkey n holding score 100 + 10 n and
// name "n<n>", created in the order given.
std::string Subkeys(std::initializer_list<int> numbers)
{
    std::string text = TournamentSection();
    for (int n : numbers)
        text += RecordSection(std::to_string(n), Record(100 + 10 * n, NAMES[n]));
    return text;
}

struct Stored
{
    bool exists;
    DWORD score;
    std::string name;
};

Stored StoredRecord(int n)
{
    CRegKey key;
    CWideString path(TOURNAMENT_KEY_PATH);
    path.Append(u"\\");
    path.Append(CWideString::FromInt(n));
    Stored s{false, 0, ""};
    if (!key.Open(HKEY_CURRENT_USER, path.CStr()))
        return s;
    s.exists = true;
    key.GetDword(RECORD_SCORE_VALUE, s.score);
    CWideString name;
    if (key.GetString(RECORD_NAME_VALUE, name))
        s.name = Utf8(name);
    return s;
}

std::vector<std::string> TableNames(const CHighScoreTable& table)
{
    std::vector<std::string> names;
    for (int i = 0; i < table.Count(); i++)
        names.push_back(Utf8(table.At(i)->name));
    return names;
}

TEST(HighScoreRegistry, TableIsSortedByScoreWithEqualScoresInSubkeyOrder)
{
    UseRegistry("sorted.reg", TournamentSection() + RecordSection("0", Record(500, "five hundred")) +
                                  RecordSection("1", Record(1200, "first 1200")) +
                                  RecordSection("2", Record(1200, "second 1200")) +
                                  RecordSection("3", Record(80, "eighty")));
    CHighScoreTable table;
    EXPECT_EQ(table.Read(), 4);
    EXPECT_EQ(TableNames(table),
              (std::vector<std::string>{"first 1200", "second 1200", "five hundred", "eighty"}));
    EXPECT_EQ(table.At(0)->score, 1200u);
    EXPECT_EQ(table.At(3)->score, 80u);
}

TEST(HighScoreRegistry, MissingTournamentKeyGivesAnEmptyTableAndEveryScoreQualifies)
{
    UseRegistry("empty.reg", "");
    CHighScoreTable table;
    EXPECT_EQ(table.Read(), 0);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_TRUE(QualifiesForHighScores(0));

    // Saving creates the key tree and takes subkey 0, with an empty name.
    EXPECT_TRUE(SaveHighScoreRecord(0, 212194925u, u""));
    Stored s = StoredRecord(0);
    EXPECT_TRUE(s.exists);
    EXPECT_EQ(s.score, 0u);
    EXPECT_EQ(s.name, "");
}

TEST(HighScoreRegistry, NewRecordTakesTheFirstFreeSubkey)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> present;
        int expected;
    };
    const Case cases[] = {
        {"subkey 3 missing", {0, 1, 2, 4, 5, 6, 7, 8, 9}, 3},
        {"0 to 9 present", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10},
        {"created out of order", {10, 9, 8, 7, 6, 5, 4, 3, 2, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UseRegistry("free.reg", Subkeys(c.present));
        EXPECT_TRUE(QualifiesForHighScores(1));
        EXPECT_TRUE(SaveHighScoreRecord(1, 212194925u, u"new"));
        Stored s = StoredRecord(c.expected);
        EXPECT_EQ(s.score, 1u);
        EXPECT_EQ(s.name, "new");
    }
}

TEST(HighScoreRegistry, FullTableKeepsItsBestScoreAndReplacesOnlyTheLowest)
{
    // Subkey 10 holds the best score: a low score must not overwrite it.
    std::string text = TournamentSection();
    for (int n = 0; n <= 10; n++)
    {
        unsigned score = n == 10 ? 900000u : n == 4 ? 50u : 100u + 10u * (unsigned)n;
        text += RecordSection(std::to_string(n), Record(score, NAMES[n]));
    }
    UseRegistry("full.reg", text);

    EXPECT_FALSE(QualifiesForHighScores(49));
    EXPECT_FALSE(SaveHighScoreRecord(49, 212194925u, u"low"));
    for (int n = 0; n <= 10; n++)
        EXPECT_EQ(StoredRecord(n).name, NAMES[n]) << n;

    EXPECT_TRUE(QualifiesForHighScores(50));
    EXPECT_TRUE(SaveHighScoreRecord(50, 212194925u, u"equal"));
    EXPECT_EQ(StoredRecord(4).name, "equal");
    EXPECT_EQ(StoredRecord(10).score, 900000u);

    // The table still holds eleven records, the best one on top.
    CHighScoreTable table;
    EXPECT_EQ(table.Read(), 11);
    EXPECT_EQ(table.At(0)->score, 900000u);
}

TEST(HighScoreRegistry, HostileFileIsReadSafely)
{
    // A thousand subkeys, among them values of the wrong type, missing
    // values, a name of 100,000 characters and names outside ASCII.
    std::string text = TournamentSection();
    for (int n = 0; n < 1000; n++)
        text += RecordSection("r" + std::to_string(n), Record(1000u + (unsigned)n, "r" + std::to_string(n)));
    const std::string huge(100000, 'x');
    text += RecordSection("huge", Record(5000000, huge));
    text += RecordSection("wrongtypes", Text("RECORD_SCORE", "4000000") + Dword("PLAYER_NAME", 7) +
                                             "\"RECORD_FINISH_DATE\"=hex(3):01,02,03\n");
    text += RecordSection("nothing", "");
    text += RecordSection("unicode", Record(4000000, "Zo\xc3\xab \xe5\x90\x8d \xf0\x9f\x9a\x80"));
    UseRegistry("hostile.reg", text);
    ASSERT_EQ(TournamentSubkeys(), 1004) << "the fixture did not load";

    CHighScoreTable table;
    EXPECT_EQ(table.Read(), 1004);
    ASSERT_EQ(table.Count(), HIGH_SCORE_TABLE_MAX_ROWS);

    // The best are kept, in order.
    EXPECT_EQ(table.At(0)->score, 5000000u);
    EXPECT_EQ(Utf8(table.At(0)->name), std::string(HIGH_SCORE_SHOWN_NAME_MAX_LENGTH, 'x'));
    EXPECT_EQ(table.At(1)->score, 4000000u);
    EXPECT_EQ(Utf8(table.At(1)->name), "Zo\xc3\xab \xe5\x90\x8d \xf0\x9f\x9a\x80");
    EXPECT_EQ(table.At(2)->score, 1999u);
    EXPECT_EQ(table.At(HIGH_SCORE_TABLE_MAX_ROWS - 1)->score, 1999u - (HIGH_SCORE_TABLE_MAX_ROWS - 3));
    for (int i = 1; i < table.Count(); i++)
        EXPECT_GE(table.At(i - 1)->score, table.At(i)->score);

    // None of these subkeys is a record slot: the slots are all free.
    EXPECT_TRUE(QualifiesForHighScores(0));
}

TEST(HighScoreRegistry, UnreadableValuesGiveZeroOrEmpty)
{
    UseRegistry("types.reg",
                TournamentSection() +
                    RecordSection("0", Text("RECORD_SCORE", "123") + Dword("PLAYER_NAME", 7) +
                                           "\"RECORD_FINISH_DATE\"=hex(3):01,02,03\n") +
                    RecordSection("1", ""));
    CHighScoreTable table;
    ASSERT_EQ(table.Read(), 2);
    ASSERT_EQ(table.Count(), 2);
    for (int i = 0; i < 2; i++)
    {
        EXPECT_EQ(table.At(i)->score, 0u);
        EXPECT_EQ(table.At(i)->finishDate, 0u);
        EXPECT_EQ(table.At(i)->name.Length(), 0);
    }
    // A record whose score cannot be read counts as 0 and is the lowest.
    RecordSlot slots[RECORD_SLOT_COUNT];
    ReadRecordSlots(slots);
    EXPECT_TRUE(slots[0].exists);
    EXPECT_EQ(slots[0].score, 0u);
    EXPECT_TRUE(slots[1].exists);
    EXPECT_FALSE(slots[2].exists);
}

TEST(HighScoreRegistry, DateShowsMonthDayYear)
{
    // 14:05 on 14 June 2004.
    EXPECT_EQ(Utf8(RecordDateText(212194925u)), "6/14/2004");
    EXPECT_EQ(Utf8(RecordDateText(0)), "1/1/1601");
}

}  // namespace

namespace {

// Whether any pixel of the canvas rectangle differs from the colour.
bool AnyOtherThan(CGapiSurface* s, int left, int top, int right, int bottom, DWORD colour)
{
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if (s->GetPixel(x, y) != colour)
                return true;
    return false;
}

// Whether the two canvas rectangles, of the same size, hold the same pixels.
bool SamePixels(CGapiSurface* s, int left, int top, int right, int bottom, int otherTop)
{
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if (s->GetPixel(x, y) != s->GetPixel(x, otherTop + y - top))
                return false;
    return true;
}

TEST(HighScoreList, RowsAreDrawnWithNamesThatStopBeforeTheRule)
{
    CHighScoreTable table;
    HighScoreRecord record;
    record.finishDate = 212194925u;
    // The widest name the player can type, one far longer, and none.
    record.score = 4321;
    record.name = CWideString(u"WWWWWWWWWW");
    table.Insert(record);
    record.name = CWideString(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    table.Insert(record);
    record.name = CWideString(u"");
    table.Insert(record);

    CGapiBitmapFont* font = GetBitmapFont(175, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    ASSERT_NE(font, nullptr);
    CCanvasWidget* list = CHighScoreScreen::BuildList(table, 60, font);
    ASSERT_NE(list, nullptr);
    CGapiSurface* s = list->GetSurface();
    ASSERT_EQ(s->GetWidth(), 200u);
    ASSERT_EQ(s->GetHeight(), 60u);

    // Row 0: its frame, its rules, the name, the score, the date.
    EXPECT_EQ(s->GetPixel(100, 2), 0xFAFAF0u);
    EXPECT_EQ(s->GetPixel(0, 10), 0xFAFAF0u);
    EXPECT_EQ(s->GetPixel(17, 3), 0xFAFAC8u);
    EXPECT_EQ(s->GetPixel(130, 9), 0xFAFAC8u);
    EXPECT_TRUE(AnyOtherThan(s, 20, 4, 86, 17, TABLE_KEY_COLOR));
    EXPECT_TRUE(AnyOtherThan(s, 90, 4, 130, 17, TABLE_KEY_COLOR));
    EXPECT_TRUE(AnyOtherThan(s, 134, 4, 199, 17, TABLE_KEY_COLOR));
    // All ten letters are drawn (a W has five columns of ink), closer
    // together, and none reaches the rule at 86 or past it.
    int inkColumns = 0;
    for (int x = 18; x < 86; x++)
        inkColumns += AnyOtherThan(s, x, 4, x + 1, 17, TABLE_KEY_COLOR);
    EXPECT_EQ(inkColumns, 50);
    EXPECT_FALSE(AnyOtherThan(s, 87, 4, 90, 17, TABLE_KEY_COLOR));
    EXPECT_FALSE(AnyOtherThan(s, 80, 4, 86, 17, TABLE_KEY_COLOR));
    // Row 1 (18 pixels down): the long name fills its column up to the rule
    // and leaves the score and date columns exactly as in row 2, which has no
    // name.
    EXPECT_TRUE(AnyOtherThan(s, 70, 22, 86, 35, TABLE_KEY_COLOR));
    EXPECT_FALSE(AnyOtherThan(s, 87, 22, 90, 35, TABLE_KEY_COLOR));
    EXPECT_TRUE(SamePixels(s, 90, 21, 200, 35, 39));
    // Row 2: an empty name leaves its column clear.
    EXPECT_FALSE(AnyOtherThan(s, 18, 39, 86, 53, TABLE_KEY_COLOR));
    // The background is the key colour, and the widget draws with it.
    EXPECT_EQ(s->GetPixel(100, 56), TABLE_KEY_COLOR);
    EXPECT_TRUE(list->useColorKey);
    EXPECT_EQ(list->keyColor, TABLE_KEY_COLOR);
    delete list;
    ReleaseBitmapFont(175);

    EXPECT_EQ(CHighScoreScreen::BuildList(table, 0, font), nullptr);
}

TEST(HighScoreList, ScrollTopFollowsTheSlider)
{
    struct Case
    {
        int height;
        unsigned value;
        int top;
    };
    const Case cases[] = {
        {220, 100, 68}, {220, 0, 0}, {220, 50, 34}, {220, 33, 22},
        {152, 100, 0},  {60, 100, 0}, {0, 100, 0},   {2000, 100, 1848},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHighScoreScreen::ScrollTop(c.height, c.value), c.top) << c.height << " " << c.value;
}

}  // namespace
