/*
 * Finds straight runs of equal cells on the field's grid and records them as marks. FindLineCells
 * measures a run from each cell with RunLength, copies the long enough ones to the marks with
 * MarkRun and returns CountMarks. The marks are one static array shared by all fields, and a
 * search only adds to it, so ClearMarks has to come first when old marks must not count.
 */
#include "game/PlanetField.h"

int CPlanetField::s_shared[FIELD_COLUMNS][FIELD_ROWS];
int (*CPlanetField::s_inPlay)[FIELD_ROWS] = CPlanetField::s_shared;
int CPlanetField::s_marks[FIELD_COLUMNS][FIELD_ROWS];

CPlanetField::CPlanetField(int minimumLineLength) : m_grid(s_shared), m_minimumLineLength(minimumLineLength)
{
    s_inPlay = s_shared;
    ClearGrid();
    ClearMarks();
}

CPlanetField::~CPlanetField()
{
    // A grid that goes with its owner is no longer in play.
    if (s_inPlay == m_grid)
        s_inPlay = s_shared;
}

void CPlanetField::UseGrid(int (*grid)[FIELD_ROWS])
{
    m_grid = grid;
    s_inPlay = grid;
}

int CPlanetField::FindLineCells()
{
    // Four directions are enough: a run read in the opposite direction is the same run, met from
    // its other end.
    static const int directions[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    bool found = false;
    for (int r = 0; r < FIELD_ROWS; ++r)
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (const auto& d : directions)
            {
                int length = RunLength(c, r, d[0], d[1]);
                if (length >= m_minimumLineLength)
                {
                    // With a minimum of 4, a run of 5 is marked from its first cell and again, 4
                    // long, from its second. The marks overlap, so the count is 5 and not 9, and a
                    // cell where two lines cross counts once.
                    MarkRun(c, r, d[0], d[1], length);
                    found = true;
                }
            }
    return found ? CountMarks() : 0;
}

void CPlanetField::ClearGrid()
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            m_grid[c][r] = CELL_EMPTY;
}

void CPlanetField::ClearMarks()
{
    for (auto& column : s_marks)
        for (int& mark : column)
            mark = CELL_EMPTY;
}

int CPlanetField::RunLength(int column, int row, int dc, int dr)
{
    if (!IsInField(column, row))
        return 0;
    int value = m_grid[column][row];
    if (value == CELL_EMPTY)
        return 0;
    int length = 1;
    for (int c = column + dc, r = row + dr; IsInField(c, r) && m_grid[c][r] == value; c += dc, r += dr)
        ++length;
    return length;
}

void CPlanetField::MarkRun(int column, int row, int dc, int dr, int length)
{
    if (!IsInField(column, row))
        return;
    int value = m_grid[column][row];
    for (int k = 0; k < length; ++k)
    {
        int c = column + k * dc, r = row + k * dr;
        if (!IsInField(c, r))
            break;
        s_marks[c][r] = value;
    }
}

int CPlanetField::CountMarks()
{
    int count = 0;
    for (const auto& column : s_marks)
        for (int mark : column)
            if (mark != CELL_EMPTY)
                ++count;
    return count;
}
