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

// The move a player who hunts missions would make: a line in the colour the
// mission asks for (the longest), else a quiet move that builds a run of that
// colour, else the shortest quiet move; any move when nothing is quiet.
// False when no move is left.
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
            score = (value == missionColour ? 100 * m.line : 0) - m.distance;
        if (score > bestScore)
        {
            bestScore = score;
            best = &m;
        }
    }
    *out = *best;
    return true;
}
