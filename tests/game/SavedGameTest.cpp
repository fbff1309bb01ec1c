// The game between two turns, taken and given back: its bytes read back to
// the same game, and a game resumed from them shows what it holds and plays
// on as the game it was taken from.
#include "TestGame.h"

#include <gtest/gtest.h>

#include "game/Random.h"
#include "game/SavedGame.h"

namespace
{
// A game in the middle: planets, seeds, a rocket, bricks, a mission under
// way, displaced seeds, pressure on the player.
void SetUpMiddleGame(CTestGame& g)
{
    g.ClearAll();
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if ((c * 5 + r * 3) % 4 == 0)
                g.Put(c, r, (c + 2 * r) % 5);
            else if ((c + r) % 7 == 0)
                g.Put(c, r, CELL_SEED_BASE + (c * r) % 5);
    g.Put(6, 1, CELL_ROCKET);
    g.SetMission({3, 1, 4, 1, 0}, 2, 5);
    g.SetBricks({2, 0});
    g.SetSeedsPerTurn(5);
    g.AddScore(730);
    SeedRandom(987654321);
}
}  // namespace

TEST(SavedGame, TheBytesReadBackToTheSameGame)
{
    CTestGame g;
    SetUpMiddleGame(g);
    CSavedGame taken;
    g.CaptureGame(&taken);
    taken.displacedSeeds = {4, 0, 4};
    taken.mode = 1440 * 154861;
    std::vector<BYTE> bytes;
    ASSERT_TRUE(EncodeSavedGame(taken, &bytes));
    CSavedGame read;
    const char* reason = nullptr;
    ASSERT_TRUE(DecodeSavedGame(bytes.data(), bytes.size(), &read, &reason)) << reason;
    EXPECT_TRUE(read == taken);
    EXPECT_EQ(read.randomState, 987654321u);
    EXPECT_EQ(read.cells[6][1], CELL_ROCKET);

    // Any byte changed, or any cut, is refused, and the game is left alone.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        std::vector<BYTE> spoiled = bytes;
        spoiled[i] ^= 0x01;
        CSavedGame untouched;
        untouched.score = 77;
        EXPECT_FALSE(DecodeSavedGame(spoiled.data(), spoiled.size(), &untouched, &reason)) << "byte " << i;
        EXPECT_EQ(untouched.score, 77);
        EXPECT_FALSE(DecodeSavedGame(bytes.data(), i, &untouched, &reason)) << "cut at " << i;
    }
}

// Resumed on another game object: the same pictures, the mission items still
// to match, the same draws from the generator, and the same turns after.
TEST(SavedGame, AResumedGameShowsWhatItHoldsAndPlaysOnTheSame)
{
    CTestGame first;
    SetUpMiddleGame(first);
    CSavedGame taken;
    first.CaptureGame(&taken);

    // The unbroken game's next turns.
    auto playOn = [](CTestGame& g) {
        std::vector<std::vector<int>> seen;
        for (int turn = 0; turn < 8 && !g.IsGameOver(); ++turn)
        {
            bool moved = false;
            for (int s = 0; s < FIELD_CELLS && !moved; ++s)
                for (int d = FIELD_CELLS - 1; d >= 0 && !moved; --d)
                {
                    int sc = s / 8, sr = s % 8, dc = d / 8, dr = d % 8;
                    if (!IsPlanet(CPlanetField::Cell(sc, sr)) || CPlanetField::Cell(dc, dr) != CELL_EMPTY)
                        continue;
                    int before = g.MovesPlayed();
                    g.Tap(sc, sr);
                    g.Tap(dc, dr);
                    moved = g.MovesPlayed() > before;
                }
            std::vector<int> state;
            for (int n = 0; n < FIELD_CELLS; ++n)
                state.push_back(CPlanetField::Cell(n / 8, n % 8));
            state.push_back(g.Score());
            state.push_back(g.SeedsPerTurn());
            state.push_back(g.MissionPosition());
            state.push_back((int)RandomState());
            seen.push_back(state);
        }
        return seen;
    };
    std::vector<std::vector<int>> unbroken = playOn(first);
    ASSERT_EQ(first.MovesPlayed(), 8) << "the unbroken game did not play on";

    // Everything shared is scrambled before the game comes back.
    SeedRandom(1);
    first.ClearAll();
    CTestGame second;
    second.ResumeGame(taken);
    EXPECT_EQ(second.CheckPictures(), "");
    EXPECT_EQ(second.faults, 0) << (second.faultLog.empty() ? "" : second.faultLog[0]);
    for (int i = 0; i < MISSION_LENGTH; ++i)
        EXPECT_EQ(second.missionItems[i], i >= 2 ? 1 : 0) << "mission item " << i;
    EXPECT_EQ(second.bricks, (std::vector<int>{2, 0}));
    EXPECT_EQ(second.shownScore, taken.score);
    EXPECT_TRUE(second.musicPlaying);
    CSavedGame again;
    second.CaptureGame(&again);
    EXPECT_TRUE(again == taken);
    EXPECT_EQ(playOn(second), unbroken);
}
