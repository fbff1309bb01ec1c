/*
 * Plays moves through taps and compares the field with what the game recorded: journey nodes,
 * ghosts, pauses, sounds and rocket pictures. A first tap selects a grown object; a second on a
 * reachable cell searches a way, sends the object along it and ends the turn, in which seeds grow.
 * Most tests use the fixture, whose field starts empty, and build walls of planets where the route
 * must be forced. The BuildPath test leaves taps out and writes the distance map by hand. Rows
 * count downwards, so a larger row lies lower.
 */
#include "TestGame.h"

#include <gtest/gtest.h>

namespace
{
bool Grown(int v) { return IsGrown(v); }

// A game with an empty field and a mission that no test line matches.
struct MoveTest : ::testing::Test
{
    CTestGame g;
    // Also called from within tests that loop over cases, so it restarts a game already in use. It
    // does not itself empty travel or noPaths; loops that check their sizes do that.
    void SetUp() override
    {
        // Leave and enter again.
        g.ClearField();
        g.ForgetPresentation();
        g.ResetScore(0);
        g.NewGame();
        g.ClearAll();
        g.SetMission({4, 4, 4, 4, 4}, 0, 1);
        g.samples.clear();
        g.stopped.clear();
    }
    // Everything planets (without lines) except the listed open cells.
    void Walls(std::initializer_list<std::pair<int, int>> open)
    {
        // NoLineColour keeps the filling free of lines, so the end of a move does not destroy part
        // of the walls.
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                g.Put(c, r, NoLineColour(c, r));
        // Cells are opened after the filling. The moving object is put on its open cell afterwards
        // by the test.
        for (auto& cell : open)
            g.Clear(cell.first, cell.second);
    }
    // Tells whether the sound was stopped at least once since the list was last cleared, not how
    // often or in which order.
    bool Stopped(int id) const
    {
        for (int s : g.stopped)
            if (s == id)
                return true;
        return false;
    }
};
}  // namespace

TEST_F(MoveTest, TapsSelectDeselectAndSwitch)
{
    g.Put(1, 1, 2);
    g.Put(3, 3, 0);
    g.Put(5, 5, CELL_ROCKET);
    g.Put(6, 6, 12);

    g.Tap(6, 6);  // a seed with nothing selected
    EXPECT_FALSE(g.IsSelected());
    g.Tap(0, 7);  // an empty cell with nothing selected
    EXPECT_FALSE(g.IsSelected());

    g.Tap(1, 1);
    EXPECT_TRUE(g.IsSelected());
    EXPECT_EQ(g.selectionEffects, 1);
    ASSERT_EQ(g.samples.size(), 1u);
    // Either of the two selection sounds is accepted; the test does not fix which one belongs to
    // this planet.
    EXPECT_TRUE(g.samples[0].first == SAMPLE_SELECT_EVEN || g.samples[0].first == SAMPLE_SELECT_ODD);
    EXPECT_TRUE(g.samples[0].second) << "looping";

    g.Tap(1, 1);  // again: deselected, its sound stops
    EXPECT_FALSE(g.IsSelected());
    EXPECT_EQ(g.selectionEffects, 0);
    // Both sounds are stopped, whichever was playing.
    EXPECT_TRUE(Stopped(SAMPLE_SELECT_EVEN) && Stopped(SAMPLE_SELECT_ODD));

    g.Tap(1, 1);
    g.Tap(3, 3);  // another planet takes the selection
    EXPECT_EQ(g.SelectedColumn(), 3);
    EXPECT_EQ(g.SelectedRow(), 3);
    // Still one effect: that of (1, 1) has to go when (3, 3) takes over.
    EXPECT_EQ(g.selectionEffects, 1);

    g.samples.clear();
    g.Tap(5, 5);  // a rocket
    EXPECT_EQ(g.SelectedColumn(), 5);
    EXPECT_EQ(g.selectedRocketEffects, 1);
    ASSERT_EQ(g.samples.size(), 1u);
    // A rocket's sound plays once, while a planet's loops until it is deselected.
    EXPECT_EQ(g.samples[0], std::make_pair(SAMPLE_ROCKET, false));
    EXPECT_EQ(g.CheckPictures(), "");

    g.Tap(1, 1);  // back to a planet: the rocket rests again
    // The resting picture must be back at (5, 5) once the selection leaves, or the cell would have
    // no picture.
    EXPECT_EQ(g.rocketPictures[5][5], 1);
    EXPECT_EQ(g.CheckPictures(), "");
    EXPECT_EQ(g.faults, 0) << g.faultLog[0];
}

TEST_F(MoveTest, TapsAtTheFieldEdges)
{
    g.Put(7, 7, 1);
    g.Put(0, 0, 2);
    struct Case
    {
        int x, y;
        bool selects;
    } cases[] = {
        {219, 247, true},   // last pixel of cell (7, 7)
        {220, 247, false},  // would be a ninth column
        {219, 248, false},  // would be a ninth row
        {12, 40, true},     // first pixel of cell (0, 0)
        {11, 40, false},
        {12, 39, false},
    };
    // The field spans x 12 to 219 and y 40 to 247, so a cell measures 208 / 8 = 26 pixels. Pixel
    // 11 needs a check before any division: (11 - 12) / 26 truncates to 0 in C++ and would pass
    // for column 0.
    for (const auto& k : cases)
    {
        // A selection left by the case before would be taken for one made by this tap.
        if (g.IsSelected())
            g.Deselect(g.SelectedColumn(), g.SelectedRow(), true);
        g.OnFieldTapped(k.x, k.y);
        EXPECT_EQ(g.IsSelected(), k.selects) << k.x << "," << k.y;
    }
}

// A move with no way to its cell says so (the cue and its sound) and keeps
// the object picked up, so that another cell can be chosen; nothing moves and
// no turn passes.
TEST_F(MoveTest, AWalledInObjectCannotMoveSaysSoAndStaysSelected)
{
    for (int object : {0, CELL_ROCKET})
    {
        SCOPED_TRACE(object == CELL_ROCKET ? "a rocket" : "a planet");
        // Planets on the four sides are enough to shut the object in, as steps do not go
        // diagonally. Two of colour 1 and two of colour 2 form no line.
        g.Put(3, 3, object);
        g.Put(2, 3, 1);
        g.Put(4, 3, 1);
        g.Put(3, 2, 2);
        g.Put(3, 4, 2);
        g.Tap(3, 3);
        const size_t soundsBefore = g.samples.size();
        g.Tap(7, 0);
        EXPECT_TRUE(g.IsSelected());
        EXPECT_EQ(g.SelectedColumn(), 3);
        EXPECT_EQ(g.SelectedRow(), 3);
        ASSERT_EQ(g.noPaths.size(), 1u);
        // The cue is recorded at the object's own cell, not at the cell that was tapped.
        EXPECT_EQ(g.noPaths[0], std::make_pair(3, 3));
        ASSERT_EQ(g.samples.size(), soundsBefore + 1);
        EXPECT_EQ(g.samples.back(), std::make_pair(SAMPLE_NO_PATH, false));
        EXPECT_EQ(CPlanetField::Cell(3, 3), object);
        EXPECT_EQ(CPlanetField::Cell(7, 0), CELL_EMPTY);
        EXPECT_EQ(g.MovesSinceMission(), 0) << "no turn passed";
        EXPECT_TRUE(g.travel.empty());
        EXPECT_EQ(g.selectionEffects, 1) << "the selection effect stays";
        EXPECT_EQ(g.faults, 0);

        // Still picked up: a way opened, the next cell chosen is reached.
        g.Tap(7, 1);
        EXPECT_EQ(g.noPaths.size(), 2u);
        // Opening (4, 3) frees row 3 to the right, so the object can reach (7, 3) without being
        // selected again.
        g.Clear(4, 3);
        g.Tap(7, 3);
        EXPECT_FALSE(g.IsSelected());
        EXPECT_EQ(CPlanetField::Cell(7, 3), object);
        EXPECT_EQ(g.noPaths.size(), 2u);
        EXPECT_EQ(g.faults, 0);
        SetUp();
        // The rocket's round again expects exactly one cue after its first tap, so those of the
        // planet's round must go.
        g.noPaths.clear();
    }
}

TEST_F(MoveTest, ThePathLeadsThroughSeedsAndOnlyThroughFreeCells)
{
    // One corridor of seeds and empty cells from (0, 0) to (0, 4).
    Walls({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 4}});
    g.Put(0, 0, 3);
    // Seeds of colours 1 and 4 stand in the corridor. There is no other way round, so the move
    // succeeds only if seeds can be passed.
    g.Put(2, 1, 11);
    g.Put(1, 2, 14);
    g.Tap(0, 0);
    g.Tap(0, 4);
    // Nine nodes for eight steps, because the source is recorded too.
    ASSERT_EQ(g.travel.size(), 9u);
    const int expected[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 3}, {0, 4}};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(g.travel[i].column, expected[i][0]) << i;
        EXPECT_EQ(g.travel[i].row, expected[i][1]) << i;
    }
    EXPECT_EQ(CPlanetField::Cell(0, 4), 3);
    EXPECT_TRUE(g.DisplacedSeeds().empty()) << "seeds on the way are not displaced";
    EXPECT_EQ(CPlanetField::Cell(2, 1), 1) << "and grow at the end of the turn";
    EXPECT_EQ(g.SamplesPlayed(SAMPLE_TRAVEL), 1);
    EXPECT_TRUE(Stopped(SAMPLE_TRAVEL));
}

TEST_F(MoveTest, ANeighbouringCellIsReachedAtOnceWithTwoGhosts)
{
    g.Put(3, 3, 1);
    g.Put(6, 6, 2);
    g.Tap(3, 3);
    g.Tap(4, 3);
    ASSERT_EQ(g.travel.size(), 2u);
    EXPECT_EQ(g.travel[0].column, 3);
    EXPECT_EQ(g.travel[1].column, 4);
    // The object stood at the destination before any pause.
    EXPECT_EQ(g.PathLength(), -1);
    ASSERT_EQ(g.ghosts.size(), 2u);
    int sx = CellCentreX(3), y = CellCentreY(3);
    // The ghosts stand 12 and 24 pixels from the source's centre towards the destination. A
    // one-step move does get a trail out of its source, unlike the first step of a longer one.
    EXPECT_EQ(g.ghosts[0], std::make_pair(sx + 12, y));
    EXPECT_EQ(g.ghosts[1], std::make_pair(sx + 24, y));
    EXPECT_EQ(CPlanetField::Cell(4, 3), 1);
    EXPECT_EQ(CPlanetField::Cell(3, 3), CELL_EMPTY);
    EXPECT_EQ(g.MovesSinceMission(), 1);
    EXPECT_EQ(g.CheckPictures(), "");
}

TEST_F(MoveTest, TrailsFollowTheObjectExceptOutOfTheSource)
{
    Walls({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    g.Put(0, 0, 2);
    // Pauses recorded while the game was set up must not be counted with those of the trail.
    g.pauses.clear();
    g.Tap(0, 0);
    g.Tap(3, 0);
    // Three segments; the first gets no trail: four ghosts.
    ASSERT_EQ(g.ghosts.size(), 4u);
    int y = CellCentreY(0);
    // The first trail starts at column 1, not at the source in column 0; the second starts at
    // column 2.
    EXPECT_EQ(g.ghosts[0], std::make_pair(CellCentreX(1) + 12, y));
    EXPECT_EQ(g.ghosts[1], std::make_pair(CellCentreX(1) + 24, y));
    EXPECT_EQ(g.ghosts[2], std::make_pair(CellCentreX(2) + 12, y));
    EXPECT_EQ(g.ghosts[3], std::make_pair(CellCentreX(2) + 24, y));
    int trailPauses = 0;
    for (auto& p : g.pauses)
        if (p.ms == 30 && p.interruptible && p.advanceTweens)
            ++trailPauses;
    // One pause of 30 ms for each ghost: two segments with two ghosts each.
    EXPECT_EQ(trailPauses, 4);
}

TEST(BuildPath, TiesPreferRightLeftDownUp)
{
    struct Case
    {
        const char* name;
        // A hand-made distance map: 0 marks the source, and cells not listed are unreached. Values
        // need not be true distances; they are there to create ties.
        std::vector<std::tuple<int, int, int>> distances;  // c, r, d
        // Listed from the destination back to the source, the order in which BuildPath follows the
        // falling distances. In the third case (0, 3) leads to (1, 3) with 3; then (2, 3) beats
        // (1, 4), both 2, and (2, 4) beats (2, 2), both 1, before the source (3, 4).
        std::vector<std::pair<int, int>> path;
    } cases[] = {
        {"first step: right before left",
         {{4, 4, 0}, {4, 3, 1}, {2, 3, 1}, {3, 4, 1}},
         {{3, 3}, {4, 3}, {4, 4}}},
        {"first step: left before down and up",
         {{1, 2, 0}, {1, 3, 1}, {2, 3, 2}, {3, 4, 2}, {3, 2, 2}, {4, 3, 3}},
         {{3, 3}, {2, 3}, {1, 3}, {1, 2}}},
        {"later steps: column + 1 before row + 1, row + 1 before row - 1",
         {{3, 4, 0}, {2, 4, 1}, {2, 2, 1}, {2, 3, 2}, {1, 4, 2}, {1, 3, 3}},
         {{0, 3}, {1, 3}, {2, 3}, {2, 4}, {3, 4}}},
        {"later steps: column - 1 before row - 1",
         {{1, 2, 0}, {1, 3, 1}, {2, 2, 1}, {2, 3, 2}},
         {{2, 4}, {2, 3}, {1, 3}, {1, 2}}},
    };
    for (const auto& k : cases)
    {
        CTestGame g;
        // The whole map is filled first, so that no cell outside the case's list can offer a way.
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                g.SetDistance(c, r, DISTANCE_UNREACHED);
        for (auto& [c, r, d] : k.distances)
            g.SetDistance(c, r, d);
        auto source = k.path.back();
        auto dest = k.path.front();
        // The destination is not in the list and gets its own mark, written last over the
        // unreached value.
        g.SetDistance(dest.first, dest.second, DISTANCE_DESTINATION);
        g.SetEnds(source.first, source.second, dest.first, dest.second);
        g.BuildPath();
        ASSERT_EQ(g.PathLength(), (int)k.path.size() - 1) << k.name;
        for (size_t i = 0; i < k.path.size(); ++i)
        {
            // Node 0 is the destination here, whereas g.travel starts at the source.
            EXPECT_EQ(g.PathAt((int)i).column, k.path[i].first) << k.name << " node " << i;
            EXPECT_EQ(g.PathAt((int)i).row, k.path[i].second) << k.name << " node " << i;
        }
    }
}

TEST_F(MoveTest, ATravellingRocketFacesEachStepAndEndsUpright)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> corridor;  // source first
        // Entry i is the direction of the step out of node i: 0 up, 1 right, 2 down, 3 left. The
        // last entry is 0, as the rocket is turned upright on arrival. So (2, 2), (3, 2), (4, 2),
        // (4, 3) gives 1, 1, 2, 0.
        std::vector<int> directions;                // at each node of the journey
    } cases[] = {
        {"right, right, down", {{2, 2}, {3, 2}, {4, 2}, {4, 3}}, {1, 1, 2, 0}},
        {"left, up, up", {{5, 5}, {4, 5}, {4, 4}, {4, 3}}, {3, 0, 0, 0}},
        {"down", {{6, 1}, {6, 2}}, {2, 0}},
    };
    for (const auto& k : cases)
    {
        SetUp();
        // The journey of the case before would otherwise add to the size compared below.
        g.travel.clear();
        // The same filling as in Walls, written out because a vector cannot be passed as an
        // initializer_list.
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                g.Put(c, r, NoLineColour(c, r));
        for (auto& cell : k.corridor)
            g.Clear(cell.first, cell.second);
        auto source = k.corridor.front(), dest = k.corridor.back();
        g.Put(source.first, source.second, CELL_ROCKET);
        g.Tap(source.first, source.second);
        g.Tap(dest.first, dest.second);
        ASSERT_EQ(g.travel.size(), k.directions.size()) << k.name;
        for (size_t i = 0; i < k.directions.size(); ++i)
        {
            EXPECT_TRUE(g.travel[i].rocket) << k.name;
            EXPECT_EQ(g.travel[i].direction, k.directions[i]) << k.name << " node " << i;
        }
        EXPECT_EQ(CPlanetField::Cell(dest.first, dest.second), CELL_ROCKET) << k.name;
        EXPECT_EQ(g.rocketPictures[dest.first][dest.second], 1) << k.name << ": at rest at the destination";
        // The source must lose its resting picture, or the rocket would be seen twice.
        EXPECT_EQ(g.rocketPictures[source.first][source.second], 0) << k.name;
        EXPECT_EQ(g.faults, 0) << k.name << ": " << (g.faultLog.empty() ? "" : g.faultLog[0]);
    }
}

TEST(SearchPath, TheWorstCaseOnAnEmptyFieldStillFindsAShortestWay)
{
    // From one corner to the other through an empty field.
    CTestGame g;
    // There is no fixture here, so the game is started and emptied by hand.
    g.NewGame();
    g.ClearAll();
    g.SetMission({4, 4, 4, 4, 4}, 0, 1);
    g.Put(0, 0, 1);
    g.Tap(0, 0);
    g.Tap(7, 7);
    EXPECT_EQ(CPlanetField::Cell(7, 7), 1);
    // Seven columns and seven rows make 14 steps, the fewest possible; the source adds the
    // fifteenth node.
    EXPECT_EQ(g.travel.size(), 15u) << "14 steps";
    EXPECT_GE(g.Count(Grown), 1);
}
