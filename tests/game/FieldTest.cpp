/*
 * Checks how the field finds lines: tests put values into the grid, then ask for run lengths or
 * let FindLineCells mark and count the cells in lines. Grid and marks are static, shared by all
 * field objects, and constructing a field clears them, which gives each test an empty start.
 */
#include "game/PlanetField.h"

#include <gtest/gtest.h>

namespace
{
class FieldTest : public ::testing::Test
{
protected:
    CPlanetField field{4};
    void Put(int c, int r, int v) { CPlanetField::SetCell(c, r, v); }
};
}  // namespace

TEST_F(FieldTest, ConstructionEmptiesTheSharedGridAndMarks)
{
    Put(3, 3, 2);
    CPlanetField other(4);
    // The 2 was put in before the second field was constructed, so it must be gone for both.
    EXPECT_EQ(CPlanetField::Cell(3, 3), CELL_EMPTY);
    EXPECT_EQ(other.CountMarks(), 0);
    EXPECT_EQ(field.MinimumLineLength(), 4);
}

TEST_F(FieldTest, RunLengthCountsEqualCellsInsideTheField)
{
    for (int c = 2; c < 8; ++c)
        Put(c, 0, 3);
    Put(0, 0, 3);  // separated by the empty cell 1
    struct Case
    {
        int c, r, dc, dr, length;
    } cases[] = {
        {2, 0, 1, 0, 6},   // to the right edge
        {7, 0, 1, 0, 1},   // at the edge
        {7, 0, -1, 0, 6},  // backwards
        {0, 0, 1, 0, 1},   // stops at the empty cell
        {1, 0, 1, 0, 0},   // empty cell
        {2, 0, 0, 1, 1},   // nothing below
    };
    for (const auto& k : cases)
        EXPECT_EQ(field.RunLength(k.c, k.r, k.dc, k.dr), k.length) << k.c << "," << k.r << " " << k.dc << k.dr;
}

TEST_F(FieldTest, FindsLinesInAllFourDirections)
{
    struct Case
    {
        const char* name;
        int c, r, dc, dr, length, value;
    } cases[] = {
        {"horizontal", 1, 2, 1, 0, 4, 0}, {"vertical", 6, 3, 0, 1, 5, 1},       {"down-right", 0, 0, 1, 1, 8, 2},
        {"down-left", 7, 1, -1, 1, 4, 4}, {"rockets", 0, 7, 1, 0, 4, CELL_ROCKET}, {"seeds", 2, 1, 0, 1, 4, 13},
    };
    for (const auto& k : cases)
    {
        // Cells or marks left from the previous case could add to this one's count.
        field.ClearGrid();
        field.ClearMarks();
        for (int i = 0; i < k.length; ++i)
            Put(k.c + i * k.dc, k.r + i * k.dr, k.value);
        // A run longer than the minimum of 4 counts in full: the diagonal from (0, 0) to (7, 7)
        // gives 8.
        EXPECT_EQ(field.FindLineCells(), k.length) << k.name;
        for (int i = 0; i < k.length; ++i)
            EXPECT_EQ(CPlanetField::Mark(k.c + i * k.dc, k.r + i * k.dr), k.value) << k.name;
    }
}

TEST_F(FieldTest, ShortRunsAndMixedValuesAreNoLine)
{
    // Row 0 becomes 1, 1, 1, 11, 1: the longest equal run is three, one below the minimum, though
    // five neighbouring cells are filled.
    for (int c = 0; c < 3; ++c)
        Put(c, 0, 1);
    Put(3, 0, 11);  // a seed of the same colour does not join planets
    Put(4, 0, 1);
    EXPECT_EQ(field.FindLineCells(), 0);
    EXPECT_EQ(field.CountMarks(), 0);
}

TEST_F(FieldTest, CrossingLinesCountTheSharedCellOnce)
{
    // The row covers columns 2 to 5 and the column rows 1 to 4; both write (4, 4), so eight writes
    // fill seven cells.
    for (int i = 0; i < 4; ++i)
    {
        Put(2 + i, 4, 3);
        Put(4, 1 + i, 3);
    }
    EXPECT_EQ(field.FindLineCells(), 7);
}
