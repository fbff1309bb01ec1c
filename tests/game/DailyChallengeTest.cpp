// The daily challenge in the whole program: TOURNAMENT plays the game of the
// local date, the same on every machine and at every tick count that day.
#include "GameSession.h"

#include "game/DailyChallenge.h"
#include "platform/testcontrol.h"

#include <gtest/gtest.h>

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
