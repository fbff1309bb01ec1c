// CPlanetField: the 8 x 8 field of planets, seeds and rockets, and the marks
// of the lines found on it.
//
// A field works on a grid it is given: the cells of the game state of the
// rules it belongs to (CGameState::cells), or, until it is given one, the
// program's shared grid. The marks exist once in the whole program. Cells are
// addressed as [column][row]; column 0 is the leftmost, row 0 the top row. A
// cell number n = column * 8 + row.
#pragma once

const int FIELD_COLUMNS = 8;
const int FIELD_ROWS = 8;
const int FIELD_CELLS = FIELD_COLUMNS * FIELD_ROWS;

const int CELL_EMPTY = -1;      // an empty cell; also an unmarked mark
const int CELL_ROCKET = 5;      // a rocket
const int CELL_SEED_BASE = 10;  // 10 .. 14: a seed of colour value - 10
const int PLANET_COLOURS = 5;   // grown planets are 0 .. 4

inline bool IsSeed(int value) { return value >= CELL_SEED_BASE && value < CELL_SEED_BASE + PLANET_COLOURS; }
inline bool IsPlanet(int value) { return value >= 0 && value < PLANET_COLOURS; }
// Planets and rockets.
inline bool IsGrown(int value) { return value >= 0 && value <= CELL_ROCKET; }
inline bool IsInField(int column, int row)
{
    return column >= 0 && column < FIELD_COLUMNS && row >= 0 && row < FIELD_ROWS;
}

class CPlanetField
{
public:
    // Stores the minimum line length and empties the shared grid and the
    // marks; the field works on the shared grid.
    explicit CPlanetField(int minimumLineLength);

    // The field works on grid from now on, and grid is the one in play.
    void UseGrid(int (*grid)[FIELD_ROWS]);

    // Marks every run of at least the minimum length in the four directions
    // right, down-right, down and down-left, measured from every cell. Returns
    // the number of marked cells when a run was found, else 0. The marks are
    // not cleared first.
    virtual int FindLineCells();
    // Every cell := CELL_EMPTY.
    virtual void ClearGrid();
    // Every mark := CELL_EMPTY.
    virtual void ClearMarks();
    // 0 on an empty cell; else 1 plus the number of cells that follow in the
    // direction (dc, dr) inside the field and hold exactly the same value.
    virtual int RunLength(int column, int row, int dc, int dr);
    // Marks length cells from (column, row) in direction (dc, dr) with the
    // value of the first one.
    virtual void MarkRun(int column, int row, int dc, int dr, int length);
    // Number of cells that are marked.
    virtual int CountMarks();

    virtual ~CPlanetField();

    int MinimumLineLength() const { return m_minimumLineLength; }

    // The grid in play: that of the field made or given a grid last (the
    // game being played), for tests and tools that look at the game from
    // outside. The column and row must lie in the field.
    static int Cell(int column, int row) { return s_inPlay[column][row]; }
    static void SetCell(int column, int row, int value) { s_inPlay[column][row] = value; }
    // The grid in play, and putting one back in play (a game played aside,
    // without a window, leaves the one on the screen in play).
    static int (*GridInPlay())[FIELD_ROWS] { return s_inPlay; }
    static void PutGridInPlay(int (*grid)[FIELD_ROWS]) { s_inPlay = grid; }
    // The marks of the last search.
    static int Mark(int column, int row) { return s_marks[column][row]; }

private:
    static int s_shared[FIELD_COLUMNS][FIELD_ROWS];
    static int (*s_inPlay)[FIELD_ROWS];
    static int s_marks[FIELD_COLUMNS][FIELD_ROWS];

    int (*m_grid)[FIELD_ROWS];
    int m_minimumLineLength;
};
