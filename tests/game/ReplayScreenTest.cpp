// Watching a replay on the game screen: a game played by taps is shown again
// picture for picture after every move, at any speed, and the viewer's keys
// and taps steer the watching without ever changing the game.
#include "GameSession.h"

#include "game/ReplayRun.h"
#include "game/ReplayWatch.h"
#include "game/SavedGameStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// The field, the score panel and the mission bar with the bricks: all of
// the screen but the caption in the top right corner and the buttons at the
// lower left, where a paused replay shows the pause.
uint64_t GameHash(CHarness& h)
{
    std::vector<DWORD> pixels;
    if (!h.LastFrame(&pixels))
        return 0;
    uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x)
        {
            if ((x >= 144 && y < 32) || (x < 40 && y >= 265))
                continue;
            hash ^= pixels[(size_t)y * 240 + (size_t)x];
            hash *= 1099511628211ull;
        }
    return hash;
}

bool Resting(GameSession& s)
{
    CGameScreen* g = s.Game();
    return g->GetTweens().Count() == 0 && g->LooseSpriteCount() == 0;
}

struct Recorded
{
    CReplay replay;
    std::vector<uint64_t> afterMoves;  // the picture once each move has come to rest
};

// A game of the bot by taps: moves the mission bot picks, now and then a
// brick; the picture after each.
Recorded PlayByTaps(GameSession& s, int moves)
{
    Recorded out;
    CGameScreen* g = s.Game();
    RestGame(s);
    out.afterMoves.push_back(GameHash(s.h));
    for (int i = 0; i < moves && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++i)
    {
        size_t before = g->ReplayLength();
        if (i % 9 == 8 && g->BricksHeld() > 0)
            s.Tap(100, 308);
        else
        {
            BotMove m;
            if (!BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m))
                break;
            s.Move(m);
        }
        RestGame(s);
        if (g->ReplayLength() != before)
            out.afterMoves.push_back(GameHash(s.h));
    }
    EXPECT_TRUE(g->GetReplay(&out.replay));
    out.replay.score = (DWORD)g->Score();
    return out;
}

// Into the game screen to watch the replay.
CGameScreen* StartWatching(GameSession& s, const CReplay& replay)
{
    SetReplayToWatch(replay, SCREEN_MENU);
    s.Tap(kMenuPlay);
    EXPECT_TRUE(s.WaitFor(SCREEN_GAME));
    CGameScreen* g = s.Game();
    EXPECT_TRUE(g->IsWatching());
    return g;
}

// Watches the replay paused, a move at a time (Right): the picture once each
// move has come to rest.
std::vector<uint64_t> WatchStepping(GameSession& s, const CReplay& replay)
{
    std::vector<uint64_t> seen;
    CGameScreen* g = StartWatching(s, replay);
    s.Key(VK_SPACE, 10);
    EXPECT_TRUE(s.h.RunUntil([&] { return g->IsWatchPaused(); }, 5000));
    s.h.RunUntil([&] { return Resting(s); }, 5000);
    s.h.RunFor(50);
    seen.push_back(GameHash(s.h));
    for (size_t guard = 0; guard < replay.actions.size() && g->WatchPosition() < replay.actions.size(); ++guard)
    {
        size_t before = g->WatchPosition();
        s.Key(VK_RIGHT, 10);
        if (!s.h.RunUntil([&] { return g->WatchPosition() != before; }, 2000))
            break;
        s.h.RunUntil([&] { return Resting(s); }, 5000);
        s.h.RunFor(50);
        EXPECT_TRUE(g->IsWatchPaused()) << "a step leaves the replay paused";
        EXPECT_FALSE(g->IsSelected()) << "a step is a whole move";
        seen.push_back(GameHash(s.h));
    }
    return seen;
}
}  // namespace

TEST(ReplayScreen, AWatchedGameShowsWhatThePlayerSawAfterEveryMove)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    ASSERT_TRUE(s.EnterGame());
    Recorded played = PlayByTaps(s, 30);
    ASSERT_GT(played.afterMoves.size(), 20u);
    s.Tap(kExitButton);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));

    std::vector<uint64_t> stepped = WatchStepping(s, played.replay);
    EXPECT_EQ(s.Game()->Score(), (int)played.replay.score);
    ASSERT_EQ(stepped.size(), played.afterMoves.size());
    for (size_t i = 0; i < stepped.size(); ++i)
        EXPECT_EQ(stepped[i], played.afterMoves[i]) << "after move " << i;
    s.Key(VK_ESCAPE);
    ASSERT_TRUE(s.WaitFor(SCREEN_MENU));

    // On its own at each speed, to the same end; taps on the field and the
    // bricks while it plays change nothing.
    DWORD took[2] = {};
    for (UINT speed : {'1', '8'})
    {
        CGameScreen* g = StartWatching(s, played.replay);
        DWORD start = s.h.Elapsed();
        for (int i = 0; i < 40; ++i)
            s.h.Tap(start + 150 + 97 * (DWORD)i, CellCentreX(i % 8), i % 5 ? CellCentreY((i * 3) % 8) : 308);
        s.Key(speed, 10);
        EXPECT_TRUE(s.h.RunUntil([&] { return g->WatchSpeed() == (int)(speed - '0'); }, 2000));
        EXPECT_TRUE(s.h.RunUntil([&] { return g->WatchPosition() >= played.replay.actions.size(); }, 600000));
        took[speed == '8'] = s.h.Elapsed() - start;
        s.h.RunUntil([&] { return Resting(s); }, 5000);
        s.h.RunFor(50);
        EXPECT_EQ(g->Score(), (int)played.replay.score);
        EXPECT_EQ(GameHash(s.h), played.afterMoves.back()) << "at " << (char)speed << "x";
        s.Key(VK_ESCAPE);
        ASSERT_TRUE(s.WaitFor(SCREEN_MENU));
    }
    EXPECT_LT(took[1] * 5, took[0]) << "8x plays at least five times as fast: " << took[1] << " ms against " << took[0];
}

// A game closed between two turns goes on at the next start with its whole
// replay, which then plays from the opening to the game's end.
TEST(ReplayScreen, AGameThatGoesOnKeepsItsWholeReplay)
{
    std::string file = OwnRegistry().registryFile;
    std::remove(file.c_str());
    CReplay before;
    CGameState left;
    {
        GameSession s(KeptRegistryFile(file, false, 4321));
        ASSERT_TRUE(s.Start());
        ASSERT_TRUE(s.EnterGame());
        PlayByTaps(s, 12);
        ASSERT_TRUE(s.Game()->GetReplay(&before));
        ASSERT_GT(before.actions.size(), 20u);
        left = s.Game()->State();
        WaitForSavedGame();
    }
    GameSession s(KeptRegistryFile(file, true, 98765));
    ASSERT_TRUE(s.Start(SCREEN_GAME)) << "the next start did not go to the game";
    RestGame(s);
    CGameScreen* g = s.Game();
    CReplay resumed;
    ASSERT_TRUE(g->GetReplay(&resumed)) << "the replay did not come back with the game";
    EXPECT_EQ(resumed.seed, before.seed);
    EXPECT_EQ(resumed.actions, before.actions);
    EXPECT_TRUE(ReplayLeadsTo(resumed, g->State()));
    // Played on to its end, its replay is the whole game.
    for (int i = 0; i < 400 && s.ScreenId() == SCREEN_GAME && !g->IsGameOver(); ++i)
    {
        BotMove m;
        if (!BotMissionMove(g->MissionColour(g->MissionPosition() % MISSION_LENGTH), &m))
            break;
        s.Move(m);
    }
    ASSERT_TRUE(g->IsGameOver());
    CReplay whole;
    ASSERT_TRUE(g->GetReplay(&whole));
    ReplayOutcome outcome = RunReplay(whole);
    EXPECT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(outcome.score, (DWORD)g->Score());

    // A replay is taken back only when it leads to the kept game: one move
    // short of it, or one of another opening, is not.
    EXPECT_TRUE(ReplayLeadsTo(before, left));
    CReplay shorter = before;
    shorter.actions.resize(shorter.actions.size() - 2);
    EXPECT_FALSE(ReplayLeadsTo(shorter, left));
    CReplay otherOpening = before;
    otherOpening.seed = before.seed + 1;
    EXPECT_FALSE(ReplayLeadsTo(otherOpening, left));
}
