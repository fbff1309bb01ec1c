// A bot plays whole games against the rules alone: legal moves, bricks and
// pauses, chosen by its own generator. After every turn each non-empty cell
// has exactly one picture and no other cell has any.
#include "TestGame.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
struct Bot
{
    std::mt19937 rng;
    explicit Bot(unsigned seed) : rng(seed) {}
    int Below(int n) { return (int)(rng() % (unsigned)n); }
};

// Plays one game to its end; returns the number of moves made.
int PlayGame(CTestGame& g, Bot& bot, int gameIndex)
{
    g.ticks = 1000u + 7919u * (DWORD)gameIndex;
    g.NewGame();
    int moves = 0;
    for (int step = 0; step < 5000 && !g.IsGameOver(); ++step)
    {
        int action = bot.Below(20);
        if (action == 0 && g.BricksHeld() > 0)
            g.UseBrick((g.BrickColour(bot.Below(g.BricksHeld())) + 1) * ID_BRICK_UNIT);
        else if (action == 1)
        {
            g.TogglePause();
            g.TogglePause();
        }
        else
        {
            // Select a random grown object, then tap a random free cell.
            int c = bot.Below(8), r = bot.Below(8);
            g.Tap(c, r);
            if (g.IsSelected())
            {
                int dc = bot.Below(8), dr = bot.Below(8);
                int before = g.MovesSinceMission();
                g.Tap(dc, dr);
                if (g.MovesSinceMission() != before)
                    ++moves;
            }
        }
        std::string broken = g.CheckPictures();
        if (!broken.empty())
        {
            ADD_FAILURE() << "game " << gameIndex << " step " << step << ": " << broken;
            return moves;
        }
        if (g.faults)
        {
            ADD_FAILURE() << "game " << gameIndex << " step " << step << ": " << g.faultLog[0];
            return moves;
        }
    }
    return moves;
}
}  // namespace

TEST(ModelSoak, WholeGamesKeepOnePicturePerCell)
{
    Bot bot(2026);
    int finished = 0, totalMoves = 0, bestScore = 0;
    for (int game = 0; game < 60; ++game)
    {
        CTestGame g;
        g.qualifies = game % 2 == 0;
        totalMoves += PlayGame(g, bot, game);
        if (HasFailure())
            return;
        if (g.IsGameOver())
        {
            ++finished;
            EXPECT_EQ(g.leftTo, g.qualifies ? 8 : 4);
            EXPECT_EQ(g.Count([](int v) { return v != CELL_EMPTY; }), 0) << "left with an empty field";
            EXPECT_EQ(g.selectionEffects, 0);
        }
        if (g.Score() > bestScore)
            bestScore = g.Score();
    }
    EXPECT_EQ(finished, 60) << "every game reaches its end";
    EXPECT_GT(totalMoves, 60 * 10);
    EXPECT_GT(bestScore, 0) << "some line was destroyed";
}
