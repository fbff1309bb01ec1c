// A player for whole-program tests: reads the shared grid and picks moves.
#pragma once

#include "game/PlanetField.h"

#include <cstdint>
#include <vector>

struct BotMove
{
    int sc, sr, dc, dr;
    int line;      // the longest run through the destination after the move
    int distance;  // steps of the shortest way
};

inline bool BotPassable(int v) { return v == CELL_EMPTY || IsSeed(v); }

// Shortest distances from (sc, sr) through empty and seed cells; -1 where
// no way leads.
inline void BotDistances(int sc, int sr, int dist[FIELD_COLUMNS][FIELD_ROWS])
{
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            dist[c][r] = -1;
    int queue[FIELD_CELLS][2];
    int head = 0, tail = 0;
    dist[sc][sr] = 0;
    queue[tail][0] = sc;
    queue[tail++][1] = sr;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (head < tail)
    {
        int c = queue[head][0], r = queue[head++][1];
        for (const auto& s : steps)
        {
            int nc = c + s[0], nr = r + s[1];
            if (IsInField(nc, nr) && dist[nc][nr] < 0 && BotPassable(CPlanetField::Cell(nc, nr)))
            {
                dist[nc][nr] = dist[c][r] + 1;
                queue[tail][0] = nc;
                queue[tail++][1] = nr;
            }
        }
    }
}

// The longest run of value through (dc, dr) if the object at (sc, sr) stood there.
inline int BotRunAfterMove(int sc, int sr, int dc, int dr)
{
    int value = CPlanetField::Cell(sc, sr);
    auto at = [&](int c, int r) {
        if (c == sc && r == sr)
            return (int)CELL_EMPTY;
        if (c == dc && r == dr)
            return value;
        return CPlanetField::Cell(c, r);
    };
    const int dirs[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    int best = 1;
    for (const auto& d : dirs)
    {
        int n = 1;
        for (int k = 1; IsInField(dc + k * d[0], dr + k * d[1]) && at(dc + k * d[0], dr + k * d[1]) == value; ++k)
            ++n;
        for (int k = 1; IsInField(dc - k * d[0], dr - k * d[1]) && at(dc - k * d[0], dr - k * d[1]) == value; ++k)
            ++n;
        if (n > best)
            best = n;
    }
    return best;
}

// Every legal move of a grown object to a reachable empty or seed cell.
inline std::vector<BotMove> BotLegalMoves()
{
    std::vector<BotMove> moves;
    int dist[FIELD_COLUMNS][FIELD_ROWS];
    for (int sc = 0; sc < FIELD_COLUMNS; ++sc)
        for (int sr = 0; sr < FIELD_ROWS; ++sr)
        {
            if (!IsGrown(CPlanetField::Cell(sc, sr)))
                continue;
            BotDistances(sc, sr, dist);
            for (int dc = 0; dc < FIELD_COLUMNS; ++dc)
                for (int dr = 0; dr < FIELD_ROWS; ++dr)
                    if (dist[dc][dr] > 0)
                        moves.push_back({sc, sr, dc, dr, BotRunAfterMove(sc, sr, dc, dr), dist[dc][dr]});
        }
    return moves;
}

// A small generator of the test's own, apart from the game's.
struct BotRandom
{
    uint32_t state;
    explicit BotRandom(uint32_t seed) : state(seed ? seed : 1) {}
    int Below(int n)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (int)(state % (uint32_t)n);
    }
};

// A copy of the grid to think ahead on.
struct BotGrid
{
    int cell[FIELD_COLUMNS][FIELD_ROWS];
    BotGrid()
    {
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                cell[c][r] = CPlanetField::Cell(c, r);
    }
    int At(int c, int r) const { return IsInField(c, r) ? cell[c][r] : -2; }
    // The value of the last cell, in the order the game scans, of a line of
    // four or more; CELL_EMPTY when there is none.
    int LastLineValue() const
    {
        const int dirs[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        bool marked[FIELD_COLUMNS][FIELD_ROWS] = {};
        for (int r = 0; r < FIELD_ROWS; ++r)
            for (int c = 0; c < FIELD_COLUMNS; ++c)
            {
                int v = cell[c][r];
                if (v == CELL_EMPTY)
                    continue;
                for (const auto& d : dirs)
                {
                    int n = 1;
                    while (At(c + n * d[0], r + n * d[1]) == v)
                        ++n;
                    if (n >= 4)
                        for (int k = 0; k < n; ++k)
                            marked[c + k * d[0]][r + k * d[1]] = true;
                }
            }
        int last = CELL_EMPTY;
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
                if (marked[c][r])
                    last = cell[c][r];
        return last;
    }
    // Runs of three or two of the value with room to grow into a line.
    int Promise(int value) const
    {
        const int dirs[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
        int score = 0;
        for (int c = 0; c < FIELD_COLUMNS; ++c)
            for (int r = 0; r < FIELD_ROWS; ++r)
            {
                if (cell[c][r] != value)
                    continue;
                for (const auto& d : dirs)
                {
                    if (At(c - d[0], r - d[1]) == value)
                        continue;  // not the start of the run
                    int n = 1;
                    while (At(c + n * d[0], r + n * d[1]) == value)
                        ++n;
                    bool open = BotPassable(At(c - d[0], r - d[1])) || BotPassable(At(c + n * d[0], r + n * d[1]));
                    if (open)
                        score += n >= 3 ? 40 : n == 2 ? 6 : 0;
                }
            }
        return score;
    }
};

// The move a player who hunts missions would make: a line in the colour the
// mission asks for (the longest), else a quiet move after which the seeds'
// growing makes such a line, or which builds runs of that colour; lines of
// other colours only when nothing else is left. False when no move is left.
inline bool BotMissionMove(int missionColour, BotMove* out)
{
    std::vector<BotMove> moves = BotLegalMoves();
    if (moves.empty())
        return false;
    const BotMove* best = nullptr;
    int bestScore = -1000000;
    for (const BotMove& m : moves)
    {
        int value = CPlanetField::Cell(m.sc, m.sr);
        int score;
        if (m.line >= 4)
            score = value == missionColour ? 10000 + 100 * m.line : -10000;
        else
        {
            BotGrid after;
            after.cell[m.dc][m.dr] = value;
            after.cell[m.sc][m.sr] = CELL_EMPTY;
            for (auto& column : after.cell)
                for (int& v : column)
                    if (IsSeed(v))
                        v -= CELL_SEED_BASE;
            int grownLine = after.LastLineValue();
            if (grownLine == missionColour)
                score = 5000;
            else if (grownLine != CELL_EMPTY)
                score = -5000;
            else
                score = after.Promise(missionColour) - m.distance - (IsSeed(CPlanetField::Cell(m.dc, m.dr)) ? 20 : 0);
        }
        if (score > bestScore)
        {
            bestScore = score;
            best = &m;
        }
    }
    *out = *best;
    return true;
}
