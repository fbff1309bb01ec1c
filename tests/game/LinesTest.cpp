/*
 * Puts cells straight into the field, calls CheckForLine or UseBrick and compares score, mission,
 * bricks, seeds per turn and the recorded effects. The points checked here follow (n - 3) * n
 * times the multiplier, where n counts the destroyed cells and the multiplier is the one in force
 * after the mission step. Planets are the colours 0 to 4 and a seed is 10 plus its colour, so 13
 * is a seed of colour 3. The fixture starts a game, empties the field and leaves one planet at (7,
 * 0). Tests that loop over cases call SetUp or ClearAll themselves before each case.
 */
#include "TestGame.h"

#include <gtest/gtest.h>

namespace
{
// Count takes a predicate over the cell value; these two let a test count planets and seeds apart.
bool Planet(int v) { return IsPlanet(v); }
bool Seed(int v) { return IsSeed(v); }

struct LinesTest : ::testing::Test
{
    // One game object serves a whole test, and some tests call SetUp again between cases, so SetUp
    // has to work on a game that has already been played.
    CTestGame g;
    void SetUp() override
    {
        // Leave and enter again.
        g.ClearField();
        g.ForgetPresentation();
        g.ResetScore(0);
        g.NewGame();
        g.ClearAll();
        // An emptied field is refilled with planets and seeds and shows a bonus picture, which
        // would upset the counts in the tests.
        g.Put(7, 0, 3);  // keeps the field from ever being empty
        // The recordings are emptied last, so that sounds and explosions from the steps above do
        // not enter a test's counts.
        g.samples.clear();
        g.explosions.clear();
    }
    // Writes length cells starting at (c, r) and stepping by (dc, dr): the default runs right, (0,
    // 1) runs down and (1, 1) runs along a diagonal. Nothing is clipped here, so the caller keeps
    // the last cell, c + (length - 1) * dc and likewise for the row, inside the field.
    void Row(int c, int r, int length, int value, int dc = 1, int dr = 0)
    {
        for (int i = 0; i < length; ++i)
            g.Put(c + i * dc, r + i * dr, value);
    }
};
}  // namespace

TEST_F(LinesTest, ScoresByCellsAndMultiplier)
{
    struct Case
    {
        const char* name;
        // A lambda without captures converts to this plain function pointer, which is why the
        // fixture is handed in as an argument.
        void (*build)(LinesTest&);
        int multiplierBefore;
        int missionColour;  // of the current item; the lines below are colour 1 unless said
        int points;
        int bricks;
        // Distinct cells destroyed; the explosions and their sounds must both equal it, so a
        // shared cell explodes once.
        int cells;
    } cases[] = {
        {"line of four, no mission match", [](LinesTest& t) { t.Row(0, 4, 4, 1); }, 1, 0, 4, 0, 4},
        {"line of six", [](LinesTest& t) { t.Row(1, 6, 6, 1); }, 1, 0, 18, 1, 6},
        {"crossing lines share a cell",
         [](LinesTest& t) {
             // Columns 2 to 5 of row 4 cross rows 1 to 4 of column 4 at (4, 4): 4 + 4 - 1 = 7
             // cells, (7 - 3) * 7 = 28 points. The brick is earned although neither line is longer
             // than four.
             t.Row(2, 4, 4, 1);
             t.Row(4, 1, 4, 1, 0, 1);
         },
         1, 0, 28, 1, 7},
        {"first item matched: x2", [](LinesTest& t) { t.Row(0, 4, 4, 1); }, 1, 1, 8, 0, 4},
        {"fifth item matched: x6", [](LinesTest& t) { t.Row(0, 4, 4, 1); }, 5, 1, 24, 0, 4},
        {"a long diagonal matched at x3", [](LinesTest& t) { t.Row(0, 0, 7, 1, 1, 1); }, 2, 1, 84, 1, 7},
    };
    for (const auto& k : cases)
    {
        SetUp();
        // The multiplier runs one ahead of the position: 1 goes with item 0, 2 with item 1 and 5
        // with item 4.
        int position = k.multiplierBefore == 5 ? 4 : k.multiplierBefore - 1;
        // All five items get the same colour, so whether the line matches does not depend on the
        // position. A match raises the multiplier before the points are counted: from 2 to 3, the
        // diagonal of seven gives 28 * 3 = 84.
        g.SetMission({k.missionColour, k.missionColour, k.missionColour, k.missionColour, k.missionColour}, position,
                     k.multiplierBefore);
        k.build(*this);
        int before = g.Score();
        EXPECT_TRUE(g.CheckForLine()) << k.name;
        EXPECT_EQ(g.Score() - before, k.points) << k.name;
        EXPECT_EQ(g.BricksHeld(), k.bricks) << k.name;
        // The fifth-item case completes the mission and brings a rocket, which IsPlanet must not
        // count.
        EXPECT_EQ(g.Count(Planet), 1) << k.name << ": only the keeper is left";
        EXPECT_EQ(g.CheckPictures(), "") << k.name;
        EXPECT_EQ((int)g.explosions.size(), k.cells) << k.name;
        EXPECT_EQ(g.SamplesPlayed(SAMPLE_EXPLOSION), k.cells) << k.name;
        EXPECT_EQ(g.faults, 0) << k.name << ": " << (g.faultLog.empty() ? "" : g.faultLog[0]);
    }
}

TEST_F(LinesTest, OnlyTheLastMarkedCellMeetsTheMission)
{
    // Colour 2 at column 0 and colour 0 further right: the last cell in scan
    // order (greatest column, then greatest row) is colour 0.
    struct Case
    {
        int mission;
        bool matched;
    } cases[] = {{0, true}, {2, false}};
    for (const auto& k : cases)
    {
        SetUp();
        g.SetMission({k.mission, 3, 3, 3, 3}, 0, 1);
        // Rows 2 to 5 of column 0. With the four cells below, both lines go in one check: (8 - 3)
        // * 8 = 40 points before the multiplier.
        Row(0, 2, 4, 2, 0, 1);
        // Columns 2 to 5 of row 7, so (5, 7) is the last cell in scan order and its colour 0
        // decides: mission 0 scores 80, mission 2 fails and scores 40.
        Row(2, 7, 4, 0);
        g.CheckForLine();
        EXPECT_EQ(g.MissionPosition(), k.matched ? 1 : 0) << k.mission;
        EXPECT_EQ(g.Multiplier(), k.matched ? 2 : 1) << k.mission;
        EXPECT_EQ(g.Score(), k.matched ? 40 * 2 : 40) << k.mission;
    }
}

TEST_F(LinesTest, MissionRunsFromTimesTwoToTimesSixAndGoesOnAtTimesSeven)
{
    g.SetMission({0, 1, 2, 0, 1}, 0, 1);
    const int colours[] = {0, 1, 2, 0, 1};
    int expected = 0;
    for (int i = 0; i < 5; ++i)
    {
        // The same four cells serve each round, because the check before has emptied them.
        Row(0, 3, 4, colours[i]);
        g.CheckForLine();
        // The multiplier is 2 for item 0 and 6 for item 4, so the total after five lines is 4 * (2
        // + 3 + 4 + 5 + 6) = 80.
        expected += 4 * (i + 2);
        EXPECT_EQ(g.Score(), expected) << "item " << i;
    }
    EXPECT_EQ(g.MissionPosition(), 0) << "completed and drawn anew";
    // Completing the mission keeps the multiplier, unlike failing it, so the first match of the
    // next bar counts seven times.
    EXPECT_EQ(g.Multiplier(), 6);
    ASSERT_EQ(g.arrivals.size(), 1u) << "the reward rocket";
    auto [rc, rr] = g.arrivals[0];
    EXPECT_EQ(CPlanetField::Cell(rc, rr), CELL_ROCKET);
    EXPECT_EQ(g.SamplesPlayed(SAMPLE_ROCKET_ARRIVES), 1);
    EXPECT_EQ(g.SeedsPerTurn(), 3) << "completing at 3 stays at 3";
    for (int i = 0; i < MISSION_LENGTH; ++i)
        EXPECT_EQ(g.missionItems[i], 1) << "a new bar";

    // The rocket may have landed anywhere, row 5 included, so its cell is emptied before the next
    // line is laid.
    g.Put(rc, rr, CELL_EMPTY);
    g.Clear(rc, rr);
    // The new bar is drawn by the game, so the colour has to be read back to be sure of a match.
    int next = g.MissionColour(0);
    Row(0, 5, 4, next);
    g.CheckForLine();
    EXPECT_EQ(g.Score() - expected, 4 * 7);
    // The streamed text is evaluated when the check fails, so faultLog[0] is not read while the
    // fault count is 0.
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST_F(LinesTest, ACompletedMissionLowersTheBatchAndResetsTheMoveCount)
{
    // Seeds per turn before and after; it never falls below 3.
    const int cases[][2] = {{6, 5}, {4, 3}, {3, 3}};
    for (const auto& c : cases)
    {
        g.ClearAll();
        // Starting at the last item, a single matching line completes the mission.
        g.SetMission({2, 2, 2, 2, 2}, 4, 5);
        g.SetSeedsPerTurn(c[0]);
        Row(0, 3, 4, 2);
        // Rockets of earlier cases are dropped from the record, so the size of 1 below speaks for
        // this case.
        g.arrivals.clear();
        g.CheckForLine();
        EXPECT_EQ(g.SeedsPerTurn(), c[1]) << "from " << c[0];
        EXPECT_EQ(g.MovesSinceMission(), 0);
        ASSERT_EQ(g.arrivals.size(), 1u) << "the reward rocket";
        EXPECT_EQ(CPlanetField::Cell(g.arrivals[0].first, g.arrivals[0].second), CELL_ROCKET);
        EXPECT_EQ(g.MissionPosition(), 0);
    }
}

TEST_F(LinesTest, AFailedMissionResetsTheMultiplierAndRaisesTheBatch)
{
    g.SetMission({0, 1, 2, 3, 4}, 2, 3);
    Row(0, 3, 4, 4);
    g.pauses.clear();
    g.CheckForLine();
    // The multiplier falls from 3 to 1 before the points are counted; otherwise the line would
    // give 4 * 3 = 12.
    EXPECT_EQ(g.Score(), 4);
    EXPECT_EQ(g.Multiplier(), 1);
    EXPECT_EQ(g.MissionPosition(), 0);
    EXPECT_EQ(g.SeedsPerTurn(), 4);
    int sixties = 0;
    for (auto& p : g.pauses)
        sixties += p.ms == 60;
    EXPECT_EQ(sixties, 3) << "items 2, 3 and 4 are taken away one by one";
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST_F(LinesTest, FourRocketsFlyOffForATotalOf1004)
{
    g.SetMission({0, 1, 2, 3, 4}, 0, 1);
    // The rockets fill columns 1 to 4 of row 5 and the planets columns 2 to 5 of row 2, so (5, 2)
    // comes last in scan order.
    Row(1, 5, 4, CELL_ROCKET);
    Row(2, 2, 4, 1);  // destroyed in the same check: no explosions either
    g.CheckForLine();
    EXPECT_EQ(g.launches.size(), 4u);
    EXPECT_TRUE(g.explosions.empty());
    EXPECT_EQ(g.SamplesPlayed(SAMPLE_EXPLOSION), 0);
    EXPECT_EQ(g.SamplesPlayed(SAMPLE_ROCKET), 4);
    EXPECT_EQ(g.bonusPictures, 1);
    // Eight cells, the last in scan order a planet of colour 1: the mission fails.
    EXPECT_EQ(g.Score(), (8 - 3) * 8 + 1000);
    EXPECT_EQ(g.RocketBonus(), 0);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(CPlanetField::Cell(i, 5), CELL_EMPTY);
    EXPECT_EQ(g.CheckPictures(), "");
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];

    SetUp();
    g.SetMission({0, 1, 2, 3, 4}, 0, 1);
    Row(1, 5, 4, CELL_ROCKET);
    g.CheckForLine();
    // Rockets alone: (4 - 3) * 4 + 1000. The 4 is not doubled, so a rocket as the last cell does
    // not match item 0.
    EXPECT_EQ(g.Score(), 1004);
    for (int d : g.launchDirections)
        EXPECT_TRUE(d >= 0 && d < 4);
}

TEST_F(LinesTest, FourEqualSeedsAreALineAndFailTheMission)
{
    g.SetMission({3, 3, 3, 3, 3}, 1, 2);
    // The seeds have the mission's colour 3, yet a seed does not count as a match: the multiplier
    // drops from 2 to 1 and the score is the plain 4.
    Row(0, 6, 4, 13);
    EXPECT_TRUE(g.CheckForLine());
    EXPECT_EQ(g.Count(Seed), 0);
    EXPECT_EQ(g.Score(), 4);
    EXPECT_EQ(g.Multiplier(), 1);
    EXPECT_EQ(g.explosions.size(), 4u);
}

TEST_F(LinesTest, NoLineChangesOnlyTheMarks)
{
    g.SetMission({0, 1, 2, 3, 4}, 2, 3);
    Row(0, 3, 3, 1);
    EXPECT_FALSE(g.CheckForLine());
    EXPECT_EQ(g.Score(), 0);
    // Finding no line is not a failed mission: position and multiplier stay as they were.
    EXPECT_EQ(g.MissionPosition(), 2);
    EXPECT_EQ(g.Multiplier(), 3);
    EXPECT_EQ(g.Field()->CountMarks(), 0);
}

TEST_F(LinesTest, BricksAreHeldUpToFiveInDifferentColours)
{
    g.SetMission({4, 4, 4, 4, 4}, 0, 1);
    // Seven lines of five would each earn a brick; the last two find all five places taken.
    for (int i = 0; i < 7; ++i)
    {
        Row(0, 5, 5, 1);
        g.CheckForLine();
    }
    ASSERT_EQ(g.BricksHeld(), 5);
    ASSERT_EQ(g.bricks.size(), 5u);
    bool seen[5] = {};
    for (int colour : g.bricks)
    {
        // Colours index seen directly, so they must lie in 0 to 4; five bricks without a repeat
        // then means one of each colour.
        EXPECT_FALSE(seen[colour]) << "colour " << colour << " twice";
        seen[colour] = true;
    }
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST_F(LinesTest, ABrickDestroysThePlanetsOfItsColourOnly)
{
    g.SetBricks({2, 0});
    g.Put(1, 1, 2);
    g.Put(5, 6, 2);
    g.Put(3, 3, 12);  // a seed of that colour stays
    g.Put(4, 4, 1);
    g.Put(6, 6, 1);
    g.Tap(4, 4);
    ASSERT_TRUE(g.IsSelected());
    int score = g.Score(), moves = g.MovesSinceMission();

    // The id is (colour + 1) * ID_BRICK_UNIT, so 3 units stand for colour 2.
    g.UseBrick(3 * ID_BRICK_UNIT);  // colour 2
    EXPECT_FALSE(g.IsSelected()) << "the selection is dropped";
    EXPECT_EQ(CPlanetField::Cell(1, 1), CELL_EMPTY);
    EXPECT_EQ(CPlanetField::Cell(5, 6), CELL_EMPTY);
    // No turn passes when a brick is used, so the seed does not grow either.
    EXPECT_EQ(CPlanetField::Cell(3, 3), 12);
    EXPECT_EQ(CPlanetField::Cell(4, 4), 1);
    // Two bricks were held and one was used, but the other, of colour 0, is gone as well.
    EXPECT_EQ(g.BricksHeld(), 0);
    EXPECT_TRUE(g.bricks.empty());
    EXPECT_EQ(g.explosions.size(), 2u);
    EXPECT_EQ(g.explosionDurations[0], 250);
    EXPECT_EQ(g.SamplesPlayed(SAMPLE_EXPLOSION), 2);
    EXPECT_EQ(g.Score(), score) << "no points";
    EXPECT_EQ(g.MovesSinceMission(), moves) << "not a move";
    EXPECT_EQ(g.CheckPictures(), "");

    // The next long line earns a brick in slot 0 again.
    g.SetMission({4, 4, 4, 4, 4}, 0, 1);
    Row(0, 7, 5, 0);
    g.CheckForLine();
    EXPECT_EQ(g.BricksHeld(), 1);
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST_F(LinesTest, ABrickOfAnAbsentColourDoesNothing)
{
    g.SetBricks({1});
    g.Put(2, 2, 11);  // only a seed of colour 1
    // Two units stand for colour 1. With no grown planet of that colour the brick is kept rather
    // than spent.
    g.UseBrick(2 * ID_BRICK_UNIT);
    EXPECT_EQ(g.BricksHeld(), 1);
    EXPECT_EQ(g.bricks.size(), 1u);
    EXPECT_EQ(CPlanetField::Cell(2, 2), 11);
}

TEST_F(LinesTest, ClearingTheLastPlanetsWithABrickRefillsTheField)
{
    // The keeper goes first, so the two planets put below are the whole field.
    g.Clear(7, 0);
    g.SetBricks({3});
    g.Put(0, 0, 3);
    g.Put(4, 4, 3);
    g.UseBrick(4 * ID_BRICK_UNIT);
    EXPECT_EQ(g.bonusPictures, 1);
    // The refill brings three planets and three seeds, each with its picture.
    EXPECT_EQ(g.Count(Planet), 3);
    EXPECT_EQ(g.Count(Seed), 3);
    EXPECT_EQ(g.CheckPictures(), "");
}
