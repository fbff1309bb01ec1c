// A bot plays whole games through the program's screens on the virtual
// clock: legal moves (some hunting lines), stray taps, bricks, the pause,
// mute and exit buttons, name entry and the table's PLAY. After every action
// each non-empty cell has exactly one picture and no other cell has any;
// after every visit the game screen holds nothing and the caches hold
// what the screen keeps.
//
// The games are shared out over four shards that CTest runs side by side;
// ORBISK_SOAK_GAMES sets the number of games in all (100 by default).
#include "GameSession.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
int SoakGames()
{
    const char* text = std::getenv("ORBISK_SOAK_GAMES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 100;
}

// One action of the bot in a running game.
void Act(GameSession& s, BotRandom& rnd)
{
    CGameScreen* g = s.Game();
    int roll = rnd.Below(100);
    if (roll < 2)
    {
        s.Tap(kPauseButton);
        s.h.Restore(s.h.Elapsed() + 200);
        s.h.RunUntil([&] { return s.h.App().IsActive(); }, 5000);
        s.h.RunFor(50);
        return;
    }
    if (roll < 5)
    {
        s.Tap(kMuteButton);
        return;
    }
    if (roll < 6)
    {
        s.Tap(kExitButton);
        return;
    }
    if (roll < 12 && g->BricksHeld() > 0)
    {
        int slot = rnd.Below(g->BricksHeld());
        s.Tap(89 + 23 * slot + 10, 308);
        return;
    }
    if (roll < 16)
    {
        s.Tap(rnd.Below(240), rnd.Below(320));  // anywhere
        return;
    }
    std::vector<BotMove> moves = BotLegalMoves();
    if (moves.empty())
    {
        s.TapCell(rnd.Below(8), rnd.Below(8));
        return;
    }
    BotMove m = moves[rnd.Below((int)moves.size())];
    if (roll < 40)
        BotMissionMove(g->MissionColour(g->MissionPosition() < MISSION_LENGTH ? g->MissionPosition() : 0), &m);
    else if (roll < 44)
        m.dc = rnd.Below(8), m.dr = rnd.Below(8);  // perhaps no way there
    s.Move(m);
}
}  // namespace

const int kShards = 4;

class Soak : public ::testing::TestWithParam<int>
{
};

TEST_P(Soak, BotGamesKeepThePicturesAndTheScreenClean)
{
    GameSession s;
    ASSERT_TRUE(s.Start());
    int shard = GetParam();
    BotRandom rnd(20261221u + 7919u * (uint32_t)shard);
    int games = (SoakGames() + kShards - 1 - shard) / kShards, over = 0, exits = 0, moves = 0;
    long bestScore = 0;
    for (int game = 0; game < games; ++game)
    {
        ASSERT_TRUE(s.EnterGame()) << "game " << game << " from screen " << s.ScreenId();
        CGameScreen* g = s.Game();
        for (int action = 0; action < 3000 && s.ScreenId() == SCREEN_GAME; ++action)
        {
            int before = g->MovesSinceMission();
            Act(s, rnd);
            if (s.ScreenId() != SCREEN_GAME)
                break;
            moves += g->MovesSinceMission() != before;
            std::string fault = CheckScreenPictures(g);
            ASSERT_EQ(fault, "") << "game " << game << " action " << action;
        }
        ASSERT_NE(s.ScreenId(), SCREEN_GAME) << "game " << game << " never ended";
        ASSERT_EQ(CheckLeftScreen(g), "") << "game " << game;
        ASSERT_EQ(CheckLeftCaches(game == 0), "") << "game " << game;
        if (g->Score() > bestScore)
            bestScore = g->Score();
        if (g->IsGameOver())
        {
            ++over;
            ASSERT_EQ(GetFinalScore(), g->Score());
            if (s.ScreenId() == SCREEN_NAME_ENTRY)
            {
                s.Tap(game % 3 == 0 ? kNameOk : kNameCancel);
                ASSERT_TRUE(s.WaitFor(SCREEN_HIGHSCORES)) << "game " << game;
            }
            ASSERT_EQ(s.ScreenId(), SCREEN_HIGHSCORES);
        }
        else
        {
            ++exits;
            ASSERT_EQ(s.ScreenId(), SCREEN_MENU);
        }
    }
    RecordProperty("games_over", over);
    RecordProperty("exits", exits);
    RecordProperty("moves", moves);
    RecordProperty("best_score", (int)bestScore);
    std::printf("soak shard %d: %d games (%d to the end, %d left by exit), %d moves, best score %ld\n", shard, games, over, exits,
                moves, bestScore);
    EXPECT_GT(over, games / 4);
    EXPECT_GT(bestScore, 0);
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, ::testing::Range(0, kShards));
