/*
 * Plays the rules on a CTestGame, which logs what the game asks of its screen (placed pictures,
 * events, pauses, samples, the screen left to) so that each can be checked without drawing. A test
 * usually calls NewGame, replaces the random opening with a fixed field through ClearAll, Put or
 * FillWithoutLines, acts by Tap, PlayTurn or CheckFieldState, then reads cells and logs. The logs
 * keep growing, so a test empties the one it needs just before the step it measures. Many tests
 * end with CheckPictures returning "" and no faults, which ties the pictures to the cells.
 */
#include "TestGame.h"

#include <gtest/gtest.h>

namespace
{
// Count takes a test of one cell value; these three give it the kinds of cell. A seed is its
// colour plus CELL_SEED_BASE, so 12 is a seed of colour 2 and 2 the planet it grows into.
bool Planet(int v) { return IsPlanet(v); }
bool Seed(int v) { return IsSeed(v); }
bool Empty(int v) { return v == CELL_EMPTY; }

// A field full of planets with no line, apart from the cells a test empties.
void FillWithoutLines(CTestGame& g)
{
    // Overwrites the whole field, including what NewGame placed, so cells to be emptied or seeded
    // must be changed after this call.
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            g.Put(c, r, NoLineColour(c, r));
}
}  // namespace

TEST(Opening, ThreePlanetsAndThreeSeedsTheLastInTheMissionColour)
{
    // Besides ordinary values, the ticks cover 0, the largest signed 32-bit number and one above
    // it, where a signed reading would turn negative.
    for (DWORD ticks : {1u, 500u, 99999u, 2147483647u, 0u, 4000000000u})
    {
        CTestGame g;
        g.ticks = ticks;
        g.NewGame();
        EXPECT_EQ(g.Count(Planet), 3) << ticks;
        EXPECT_EQ(g.Count(Seed), 3) << ticks;
        // Nine placements leave six objects: the first three seeds are replaced by the planets
        // they grow into, and three new seeds follow. Index 2 therefore ends the first batch and
        // index 8 the second.
        ASSERT_EQ(g.placements.size(), 9u) << "three seeds, three planets, three seeds";
        // The last seed of both batches has the colour of the first mission item.
        EXPECT_EQ(g.placements[2].value, CELL_SEED_BASE + g.MissionColour(0));
        EXPECT_EQ(g.placements[8].value, CELL_SEED_BASE + g.MissionColour(0));
        EXPECT_EQ(g.CheckPictures(), "");
        EXPECT_EQ(g.faults, 0);
        for (int i = 0; i < MISSION_LENGTH; ++i)
            EXPECT_EQ(g.missionItems[i], 1);
        // Panels, then the scores, then the mission, before any seed.
        ASSERT_GE(g.events.size(), 3u);
        EXPECT_EQ(g.events[0], "panels");
        EXPECT_EQ(g.events[1], "scores shown");
        EXPECT_EQ(g.events[2], "mission item");
        EXPECT_TRUE(g.musicPlaying);
        EXPECT_FALSE(g.IsGameOver());
    }
}

TEST(Opening, TheSameTickGivesTheSameGame)
{
    CTestGame a, b;
    a.ticks = b.ticks = 4242;
    a.NewGame();
    std::vector<int> first;
    for (auto& p : a.placements)
        first.push_back(p.column * 100 + p.row * 10 + p.value);
    b.NewGame();
    std::vector<int> second;
    for (auto& p : b.placements)
        second.push_back(p.column * 100 + p.row * 10 + p.value);
    EXPECT_EQ(first, second);
}

// What a new game draws: every picture placed and the mission colours.
static std::vector<int> OpeningOf(CTestGame& g)
{
    // The list keeps the order of placement, so two openings match only if they were drawn in the
    // same sequence. It reads the whole log, which must hold a single opening.
    std::vector<int> drawn;
    for (auto& p : g.placements)
        drawn.push_back(p.column * 100 + p.row * 10 + p.value);
    for (int i = 0; i < MISSION_LENGTH; ++i)
        drawn.push_back(g.MissionColour(i));
    return drawn;
}

// A challenge game opens from its day whatever the tick count; an ordinary
// game still opens from the tick count, also after a challenge.
TEST(Opening, AChallengeOpensFromItsDayAndAnOrdinaryGameFromTheTicks)
{
    // Rounds down to a multiple of 1440, the minutes in a day: 212000000 leaves 320, giving
    // 211999680. The next day is then exactly 1440 more.
    const DWORD day = 212000000u - 212000000u % 1440u;
    CTestGame g;
    g.SetChallengeDay(day);
    g.ticks = 1000;
    g.NewGame();
    std::vector<int> challenge = OpeningOf(g);
    for (DWORD ticks : {7u, 4242u, 3000000000u})
    {
        CTestGame other;
        other.SetChallengeDay(day);
        other.ticks = ticks;
        other.NewGame();
        EXPECT_EQ(OpeningOf(other), challenge) << ticks;
    }
    CTestGame nextDay;
    nextDay.SetChallengeDay(day + 1440);
    nextDay.NewGame();
    EXPECT_NE(OpeningOf(nextDay), challenge);

    CTestGame plain, afterChallenge;
    plain.ticks = afterChallenge.ticks = 4242;
    plain.NewGame();
    afterChallenge.SetChallengeDay(day);
    afterChallenge.NewGame();
    // Day 0 means an ordinary game. The log is emptied as well, or the challenge's placements
    // would stand before those of the second opening.
    afterChallenge.SetChallengeDay(0);
    afterChallenge.placements.clear();
    afterChallenge.NewGame();
    EXPECT_EQ(OpeningOf(afterChallenge), OpeningOf(plain));
    CTestGame byTicks;
    byTicks.ticks = 4243;
    byTicks.NewGame();
    EXPECT_NE(OpeningOf(byTicks), OpeningOf(plain)) << "the tick count still seeds an ordinary game";
}

TEST(Turn, BatchesGrowEveryTwentyMoves)
{
    CTestGame g;
    g.NewGame();
    g.SetMission({0, 0, 0, 0, 0}, 0, 1);
    for (int move = 1; move <= 41; ++move)
    {
        // Two planets that can form no line; every turn starts from them.
        g.ClearAll();
        // With the last turn's seeds cleared away nothing is left to grow, so the log counts the
        // new batch alone.
        g.Put(0, 0, 1);
        g.Put(7, 7, 2);
        g.placements.clear();
        g.PlayTurn();
        // The batch grows on the 20th move itself: move 19 places 3, move 20 places 4, move 40
        // places 5.
        int expected = move < 20 ? 3 : move < 40 ? 4 : 5;
        EXPECT_EQ((int)g.placements.size(), expected) << "move " << move;
        EXPECT_EQ(g.SeedsPerTurn(), expected) << "move " << move;
    }
    // The count restarts at each growth, so move 41 is the first since move 40.
    EXPECT_EQ(g.MovesSinceMission(), 1);
}

TEST(Turn, ABatchIsCutToTheEmptyCells)
{
    CTestGame g;
    g.NewGame();
    FillWithoutLines(g);
    g.Clear(3, 3);
    g.Clear(5, 1);
    g.SetSeedsPerTurn(6);
    g.placements.clear();
    EXPECT_TRUE(g.SpawnSeeds());
    EXPECT_EQ(g.placements.size(), 2u);
    EXPECT_EQ(g.Count(Empty), 0);
    // True does not mean that something was placed: a full field still gives true, while a game
    // that is over gives false.
    EXPECT_TRUE(g.SpawnSeeds());  // nothing left to seed
    EXPECT_EQ(g.placements.size(), 2u);
}

TEST(Turn, ADisplacedSeedComesBackAfterTheNextMoveWithoutALine)
{
    CTestGame g;
    g.NewGame();
    g.ClearAll();
    // The mission asks for colour 4 throughout, so the line of colour 0 cannot advance it.
    g.SetMission({4, 4, 4, 4, 4}, 0, 1);
    for (int c = 1; c <= 3; ++c)
        g.Put(c, 0, 0);
    g.Put(0, 3, 0);         // completes the line at (0, 0)
    g.Put(0, 0, 12);        // a seed of colour 2 where it lands
    g.Put(7, 7, 1);         // keeps the field from being cleared
    g.Tap(0, 3);
    g.Tap(0, 0);
    EXPECT_EQ(CPlanetField::Cell(0, 0), CELL_EMPTY) << "the line was destroyed";
    ASSERT_EQ(g.DisplacedSeeds().size(), 1u);
    // The list holds the colour, 2, not the cell value 12. The seed stays there because a turn
    // that makes a line brings nothing back.
    EXPECT_EQ(g.DisplacedSeeds()[0], 2);
    EXPECT_EQ(g.Count(Planet), 1);

    g.placements.clear();
    g.Tap(7, 7);
    g.Tap(7, 6);
    EXPECT_TRUE(g.DisplacedSeeds().empty());
    ASSERT_FALSE(g.placements.empty());
    EXPECT_EQ(g.placements[0].value, 2) << "the seed comes back first, as a planet";
    EXPECT_EQ(CPlanetField::Cell(g.placements[0].column, g.placements[0].row), 2);
    // The moved planet and the returned one; the new batch adds only seeds.
    EXPECT_EQ(g.Count(Planet), 2);
    EXPECT_EQ(g.CheckPictures(), "");
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST(Turn, SixtyThreeGrownAndOneSeedIsNotOverUntilTheSecondCheck)
{
    CTestGame g;
    g.NewGame();
    FillWithoutLines(g);
    // One seed among 63 planets: the field has no empty cell, yet the game goes on because a
    // planet may still land on the seed.
    g.Put(7, 7, CELL_SEED_BASE + 3);
    g.qualifies = false;
    g.CheckFieldState();
    EXPECT_FALSE(g.IsGameOver());

    g.placements.clear();
    // The planet lands on the seed and leaves (7, 6) as the only empty cell. The displaced seed
    // returns there as a planet before any batch is placed, so the second check finds 64 grown
    // cells and ends the game.
    g.Tap(7, 6);
    g.Tap(7, 7);
    EXPECT_TRUE(g.IsGameOver());
    EXPECT_EQ(g.leftTo, 4);
    ASSERT_EQ(g.placements.size(), 1u) << "only the displaced seed, no new batch";
    EXPECT_EQ(g.placements[0].column, 7);
    EXPECT_EQ(g.placements[0].row, 6);
    EXPECT_EQ(g.placements[0].value, 3);
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
    EXPECT_EQ(g.Count(Empty), 64) << "leaving cleared the field";
    EXPECT_EQ(g.CheckPictures(), "");
    EXPECT_FALSE(g.SpawnSeeds());
}

TEST(Turn, ClearingEveryGrownObjectShowsTheBonusAndRefills)
{
    struct Case
    {
        const char* name;
        bool seedLeft;
        // An empty field needs a batch to grow first, giving 3 planets and then 3 seeds. A
        // remaining seed is grown instead, giving 1 planet and then 3 seeds.
        int planets, seeds;
    } cases[] = {{"field empty: seed, grow, seed", false, 3, 3}, {"a seed left: grow, seed", true, 1, 3}};
    for (const auto& k : cases)
    {
        CTestGame g;
        g.NewGame();
        g.ClearAll();
        g.SetMission({1, 1, 1, 1, 1}, 0, 1);
        for (int c = 0; c < 3; ++c)
            g.Put(c, 4, 1);
        g.Put(3, 6, 1);
        if (k.seedLeft)
            g.Put(6, 0, 10);
        g.bonusPictures = 0;
        // The fourth planet of colour 1 joins the three in row 4, and the line takes every grown
        // object off the field.
        g.Tap(3, 6);
        g.Tap(3, 4);
        EXPECT_EQ(g.bonusPictures, 1) << k.name;
        EXPECT_EQ(g.Count(Planet), k.planets) << k.name;
        EXPECT_EQ(g.Count(Seed), k.seeds) << k.name;
        EXPECT_EQ(g.Score(), 4 * 2) << k.name << ": the bonus picture adds no points";
        EXPECT_EQ(g.CheckPictures(), "") << k.name;
        EXPECT_EQ(g.faults, 0) << k.name;
    }
}

TEST(GameOver, PausesThenLeavesWithTheFinalScore)
{
    for (bool qualifies : {true, false})
    {
        CTestGame g;
        g.NewGame();
        g.AddScore(321);
        FillWithoutLines(g);
        g.qualifies = qualifies;
        g.pauses.clear();
        g.CheckFieldState();
        EXPECT_TRUE(g.IsGameOver());
        EXPECT_EQ(g.Score(), 321);
        // A score that qualifies for the table leaves to 8, any other to 4.
        EXPECT_EQ(g.leftTo, qualifies ? 8 : 4);
        EXPECT_FALSE(g.musicPlaying);
        ASSERT_EQ(g.pauses.size(), 3u);
        // 200 ms with animations, "Game Over!" for 200 ms with the update
        // hook, then 1000 ms of nothing.
        EXPECT_EQ(g.pauses[0].ms, 200);
        EXPECT_TRUE(g.pauses[0].advanceTweens);
        EXPECT_EQ(g.pauses[1].ms, 200);
        EXPECT_TRUE(g.pauses[1].callUpdate);
        EXPECT_EQ(g.pauses[2].ms, 1000);
        EXPECT_FALSE(g.pauses[2].callUpdate || g.pauses[2].advanceTweens || g.pauses[2].interruptible);
        // A game that is over takes no more taps and no more seeds.
        g.Tap(0, 0);
        EXPECT_FALSE(g.IsSelected());
        EXPECT_FALSE(g.SpawnSeeds());
        EXPECT_EQ(g.Count(Empty), 64);
    }
}

TEST(GameOver, TheNextEntryStartsFromZero)
{
    CTestGame g;
    g.NewGame();
    g.AddScore(50);
    FillWithoutLines(g);
    g.CheckFieldState();
    // The score outlives the end of the game, so it can still be read after leaving; ResetScore is
    // what sets it to 0.
    ASSERT_EQ(g.Score(), 50);
    g.ResetScore(900);
    EXPECT_EQ(g.Score(), 0);
    EXPECT_EQ(g.HiScore(), 900);
    g.AddScore(40);
    EXPECT_EQ(g.HiScore(), 900) << "the best stored score stays until it is beaten";
    // 40 + 1000 = 1040 passes 900, and from there the best score follows the current one.
    g.AddScore(1000);
    EXPECT_EQ(g.HiScore(), 1040);
    EXPECT_EQ(g.shownHiScore, 1040);
}

TEST(Pause, HidesTheFieldAndBringsTheSelectionBack)
{
    CTestGame g;
    g.NewGame();
    g.ClearAll();
    g.Put(2, 2, 3);
    g.Put(5, 5, 13);
    g.Tap(2, 2);
    ASSERT_TRUE(g.IsSelected());
    g.samples.clear();
    g.TogglePause();
    EXPECT_TRUE(g.IsPaused());
    EXPECT_TRUE(g.pauseIndicator && g.pauseLabel && g.animationsPaused);
    EXPECT_TRUE(g.hidden[2][2] && g.hidden[5][5]);
    // Only the effect stops; the selected cell is remembered, and the second TogglePause uses it
    // to start the effect again.
    EXPECT_EQ(g.selectionEffects, 0);
    EXPECT_TRUE(g.IsSelected()) << "the selection is kept";

    g.TogglePause();
    EXPECT_FALSE(g.IsPaused());
    EXPECT_FALSE(g.pauseIndicator || g.pauseLabel || g.animationsPaused);
    EXPECT_FALSE(g.hidden[2][2] || g.hidden[5][5]);
    EXPECT_EQ(g.selectionEffects, 1);
    ASSERT_EQ(g.samples.size(), 1u) << "the selection sound starts again";
    EXPECT_TRUE(g.samples[0].second);
    EXPECT_EQ(g.faults, 0);
}

TEST(Pause, ASelectedRocketKeepsOnePictureWhenTheScreenIsLeftWhilePaused)
{
    CTestGame g;
    g.NewGame();
    g.ClearAll();
    g.Put(4, 4, CELL_ROCKET);
    g.Tap(4, 4);
    ASSERT_EQ(g.selectedRocketEffects, 1);
    EXPECT_EQ(g.CheckPictures(), "");
    g.TogglePause();
    EXPECT_EQ(g.rocketPictures[4][4], 1) << "back at rest while paused";
    // The exit button in the same frame as the pause button.
    g.Deselect(g.SelectedColumn(), g.SelectedRow(), true);
    EXPECT_EQ(g.rocketPictures[4][4], 1);
    EXPECT_EQ(g.CheckPictures(), "");
    g.ClearField();
    EXPECT_EQ(g.rocketPictures[4][4], 0);
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}
