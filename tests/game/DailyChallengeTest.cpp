// The daily challenge in the whole program: TOURNAMENT plays the game of the
// local date, the same on every machine and at every tick count that day.
#include "GameSession.h"

#include "game/DailyChallenge.h"
#include "gd205/png.h"
#include "platform/testcontrol.h"
#include "records/DailyRecords.h"
#include "screens/DailyScoreScreen.h"
#include "tests/records/RecordsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
const int kMenuTournament[2] = {122, 157};

SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute)
{
    SYSTEMTIME t = {};
    t.wYear = (WORD)year;
    t.wMonth = (WORD)month;
    t.wDay = (WORD)day;
    t.wHour = (WORD)hour;
    t.wMinute = (WORD)minute;
    return t;
}

// The local calendar clock of a test, given back when the test ends.
struct LocalClock
{
    explicit LocalClock(const SYSTEMTIME& t) { EXPECT_TRUE(TestSetLocalTime(&t)); }
    ~LocalClock() { TestSetLocalTime(nullptr); }
};

// What a player sees of a game: the field, the mission bar, the score.
std::vector<int> Snapshot(CGameScreen* g)
{
    std::vector<int> seen;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            seen.push_back(CPlanetField::Cell(c, r));
    for (int i = 0; i < MISSION_LENGTH; ++i)
        seen.push_back(g->MissionColour(i));
    seen.push_back(g->MissionPosition());
    seen.push_back(g->Score());
    seen.push_back(g->SeedsPerTurn());
    return seen;
}

struct Played
{
    DWORD challengeDay = 0;
    std::vector<std::vector<int>> turns;  // the opening, then after every move
};

// Plays quiet moves until the game is over.
void PlayToTheEnd(GameSession& s)
{
    for (int i = 0; i < 600 && s.ScreenId() == SCREEN_GAME; ++i)
    {
        std::vector<BotMove> moves = BotLegalMoves();
        if (moves.empty())
            break;
        BotMove m = moves[0];
        for (const BotMove& q : moves)
            if (q.line < 4)
            {
                m = q;
                break;
            }
        s.Move(m);
    }
}

// A fresh program started at startTick on the given local time: TOURNAMENT,
// then moves the same bot chooses from what it sees.
Played PlayTournament(const SYSTEMTIME& now, DWORD startTick, int moves)
{
    LocalClock clock(now);
    HarnessOptions options = OwnRegistry();
    std::remove(options.registryFile.c_str());
    options.startTick = startTick;
    Played played;
    GameSession s(options);
    EXPECT_TRUE(s.Start());
    s.Tap(kMenuTournament);
    EXPECT_TRUE(s.WaitFor(SCREEN_GAME));
    s.h.RunFor(1000);
    CGameScreen* g = s.Game();
    played.challengeDay = g->ChallengeDay();
    played.turns.push_back(Snapshot(g));
    for (int i = 0; i < moves && s.ScreenId() == SCREEN_GAME; ++i)
    {
        BotMove m;
        if (!BotMissionMove(g->MissionColour(g->MissionPosition()), &m))
            break;
        s.Move(m);
        played.turns.push_back(Snapshot(g));
    }
    return played;
}
}  // namespace

TEST(DailyChallenge, TheSameDayGivesEveryProgramTheSameGame)
{
    Played morning = PlayTournament(LocalTime(2026, 12, 21, 9, 5), 1000, 25);
    Played night = PlayTournament(LocalTime(2026, 12, 21, 23, 58), 3987654321u, 25);
    ASSERT_EQ(morning.turns.size(), 26u);
    EXPECT_EQ(morning.challengeDay, ChallengeDayOf(morning.challengeDay));
    EXPECT_EQ(CWideString(ChallengeCaption(morning.challengeDay)), CWideString(u"Daily 12/21/2026"));
    EXPECT_EQ(night.challengeDay, morning.challengeDay);
    for (size_t i = 0; i < morning.turns.size(); ++i)
        ASSERT_EQ(night.turns.at(i), morning.turns[i]) << (i == 0 ? "the opening" : "after move ") << i;
    // The moves did something: lines, seeds, the mission bar.
    EXPECT_NE(morning.turns.back(), morning.turns.front());
}

TEST(DailyChallenge, EveryDayHasAGameOfItsOwn)
{
    const SYSTEMTIME days[] = {LocalTime(2026, 12, 21, 12, 0), LocalTime(2026, 12, 22, 12, 0),
                               LocalTime(2027, 1, 1, 0, 0), LocalTime(2027, 12, 21, 12, 0)};
    std::vector<std::vector<int>> openings;
    std::vector<DWORD> challengeDays;
    for (const SYSTEMTIME& day : days)
    {
        Played p = PlayTournament(day, 1000, 0);
        ASSERT_EQ(p.turns.size(), 1u);
        for (size_t k = 0; k < openings.size(); ++k)
        {
            EXPECT_NE(p.turns[0], openings[k]) << "day " << openings.size() << " opens as day " << k;
            EXPECT_NE(p.challengeDay, challengeDays[k]);
        }
        openings.push_back(p.turns[0]);
        challengeDays.push_back(p.challengeDay);
    }
}

// PLAY after a challenge is an ordinary game again, seeded from the ticks.
TEST(DailyChallenge, PlayAfterTheChallengeIsAnOrdinaryGame)
{
    LocalClock clock(LocalTime(2026, 12, 21, 12, 0));
    GameSession s;
    ASSERT_TRUE(s.Start());
    s.Tap(kMenuTournament);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    s.h.RunFor(1000);
    ASSERT_NE(s.Game()->ChallengeDay(), ORDINARY_GAME);
    std::vector<int> challenge = Snapshot(s.Game());
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    ASSERT_TRUE(s.EnterGame());
    s.h.RunFor(1000);
    EXPECT_EQ(s.Game()->ChallengeDay(), ORDINARY_GAME);
    EXPECT_NE(Snapshot(s.Game()), challenge);
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    s.Tap(kMenuTournament);
    ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
    s.h.RunFor(1000);
    EXPECT_EQ(Snapshot(s.Game()), challenge) << "a replay starts from the same seed";
}

// After a challenge game the score goes to the day's table only: through the
// name entry when it enters it, straight to the table when it does not. The
// hi-score display starts from the day's best, not the hall of fame's; the
// day's table screen shows the day's records under its date, even from a
// hostile key of a thousand subkeys; its PLAY plays the challenge again.
TEST(DailyChallenge, AChallengeScoreGoesToTheTableOfItsDayOnly)
{
    using namespace records_fixture;
    const DWORD day = 224038080u;  // 21 December 2026
    std::string hostile;
    for (int i = 0; i < 1000; i++)
    {
        std::string key = std::string("[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\1\\") +
                          (i % 3 == 1 ? "name " : "") + std::to_string(i) + "]\n";
        hostile += key + (i % 3 == 2 ? Text("RECORD_SCORE", "many") + Dword("RECORD_FINISH_DATE", day)
                                     : Record(900000 + (unsigned)i, "Zed", day + 30)) + "\n";
    }
    struct Case
    {
        const char* what;
        std::string daily;  // sections under Tournaments\1
        bool entersTable;
        DWORD best;  // the day's best
        bool cancel;  // the name entry is left with Cancel
    };
    const std::string oneRecord =
        std::string("[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\1\\0]\n") +
        Record(7, "Amy", day + 30) + "\n";
    const Case cases[] = {
        {"a day with one record", oneRecord, true, 7, false},
        {"a name entry cancelled", oneRecord, true, 7, true},
        {"a hostile key", hostile, false, 900999, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalClock clock(LocalTime(2026, 12, 21, 12, 0));
        HarnessOptions options = OwnRegistry();
        options.keepRegistry = true;
        {
            FILE* f = std::fopen(options.registryFile.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::string text = RegistryFileText(TournamentSection() + RecordSection("0", Record(99999, "Hof", day)) +
                                                c.daily);
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        GameSession s(options);
        ASSERT_TRUE(s.Start());
        s.Tap(kMenuTournament);
        ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
        s.h.RunFor(1000);
        CGameScreen* g = s.Game();
        EXPECT_EQ(g->HiScore(), (int)c.best);
        PlayToTheEnd(s);
        ASSERT_TRUE(s.h.RunUntil([&] { return s.ScreenId() != SCREEN_GAME; }, 5000));
        int score = (int)s.Entry().score;
        ASSERT_LT(score, 900000);
        if (c.entersTable)
        {
            ASSERT_EQ(s.ScreenId(), SCREEN_NAME_ENTRY);
            s.Tap(c.cancel ? kNameCancel : kNameOk);
        }
        ASSERT_TRUE(s.WaitFor(SCREEN_DAILY_SCORES));
        s.h.RunFor(300);
        auto* table = static_cast<CDailyScoreScreen*>(s.h.CurrentScreen());
        EXPECT_EQ(table->ShownDay(), day);
        const CHighScoreTable& shown = table->GetTable();
        const bool stored = c.entersTable && !c.cancel;
        ASSERT_EQ(shown.Count(), stored ? 2 : c.entersTable ? 1 : 11);
        EXPECT_EQ(shown.At(0)->score, stored ? std::max(c.best, (DWORD)score) : c.best);
        EXPECT_LE(table->GetListHeight(), 11 * 20);
        if (stored)
        {
            EXPECT_EQ(shown.At(0)->score > (DWORD)score ? shown.At(1)->score : shown.At(0)->score, (DWORD)score);
        }
        // The hall of fame has only its own record.
        CHighScoreTable ordinary;
        ordinary.Read();
        ASSERT_EQ(ordinary.Count(), 1);
        EXPECT_EQ(ordinary.At(0)->score, 99999u);
        // For looking at: the table as shown.
        std::vector<DWORD> frame;
        ASSERT_TRUE(s.h.LastFrame(&frame));
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        std::string png = std::string(scratch ? scratch : "/tmp") + (c.entersTable ? "/daily.png" : "/hostile.png");
        GdWritePng(png.c_str(), frame.data(), 240, 320, 240);

        s.Tap(kTablePlay);
        ASSERT_TRUE(s.WaitFor(SCREEN_GAME));
        s.h.RunFor(500);
        EXPECT_EQ(s.Game()->ChallengeDay(), day) << "PLAY plays the challenge again";
    }
}
