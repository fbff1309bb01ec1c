#include "game/SavedGame.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "game/DailyChallenge.h"

namespace
{
const BYTE kMagic[4] = {'O', 'R', 'B', 'G'};
const size_t kHeaderSize = 8;
const size_t kChecksumSize = 4;

// The generator's states: never 0, never the modulus or above.
const int64_t kRandomHighest = 2147483646;

// ---------------------------------------------------------------------------
// The codec's table: every item of the state, in the order of the bytes.
//
// An item is count values of one width, read and written through at(); each
// value has a range, which the check applies to every state, read or not.
// The displaced seeds are the one item of variable length: a u16 count, then
// the values.

enum Width
{
    U8,
    I8,
    U16,
    U32,
    I32
};

struct Item
{
    int since;           // the first version that holds it
    Width width;
    int count;           // values; 0 for the displaced seeds
    int64_t low, high;   // the range of every value
    const char* reason;  // what a value out of range is called
    // The value at index as a 64-bit number, and back.
    int64_t (*get)(const CGameState&, int index);
    void (*set)(CGameState&, int index, int64_t value);
};

template <auto Member>
int64_t GetOne(const CGameState& g, int)
{
    return (int64_t)(g.*Member);
}
template <auto Member>
void SetOne(CGameState& g, int, int64_t v)
{
    g.*Member = (std::remove_reference_t<decltype(g.*Member)>)v;
}
template <auto Member>
int64_t GetAt(const CGameState& g, int i)
{
    return (g.*Member)[i];
}
template <auto Member>
void SetAt(CGameState& g, int i, int64_t v)
{
    (g.*Member)[i] = (int)v;
}
int64_t GetCell(const CGameState& g, int n) { return g.cells[n / FIELD_ROWS][n % FIELD_ROWS]; }
void SetCell(CGameState& g, int n, int64_t v) { g.cells[n / FIELD_ROWS][n % FIELD_ROWS] = (int)v; }
int64_t GetDisplaced(const CGameState& g, int i) { return g.displacedSeeds[(size_t)i]; }
void SetDisplaced(CGameState& g, int i, int64_t v)
{
    if ((size_t)i >= g.displacedSeeds.size())
        g.displacedSeeds.resize((size_t)i + 1);
    g.displacedSeeds[(size_t)i] = (int)v;
}

#define ONE(member) GetOne<&CGameState::member>, SetOne<&CGameState::member>
#define EACH(member) GetAt<&CGameState::member>, SetAt<&CGameState::member>

const Item kItems[] = {
    {1, U32, 1, 0, 0xFFFFFFFF, "an unknown mode", ONE(mode)},
    {1, U32, 1, 1, kRandomHighest, "a random state out of range", ONE(randomState)},
    {1, I32, 1, 0, GAME_SCORE_MAX, "a score out of range", ONE(score)},
    {1, I32, 1, 0, GAME_SCORE_MAX, "a score out of range", ONE(hiScore)},
    {1, I32, 1, 3, GAME_COUNTER_MAX, "a counter out of range", ONE(seedsPerTurn)},
    {1, I32, 1, 0, 19, "a counter out of range", ONE(movesSinceMission)},
    {1, I32, 1, 0, GAME_COUNTER_MAX, "a counter out of range", ONE(movesPlayed)},
    {1, I32, 1, 1, GAME_COUNTER_MAX, "a counter out of range", ONE(multiplier)},
    {1, I32, 1, 0, 1000, "a counter out of range", ONE(rocketBonus)},
    {1, U8, 1, 0, MISSION_LENGTH - 1, "a mission position out of range", ONE(missionPosition)},
    {1, U8, MISSION_LENGTH, 0, PLANET_COLOURS - 1, "a colour out of range", EACH(missionColours)},
    {1, U8, 1, 0, MAX_BRICKS, "a brick count out of range", ONE(bricksHeld)},
    {1, U8, MAX_BRICKS, 0, PLANET_COLOURS - 1, "a colour out of range", EACH(brickColours)},
    {1, I8, FIELD_CELLS, CELL_EMPTY, CELL_SEED_BASE + PLANET_COLOURS - 1, "a cell out of range", GetCell, SetCell},
    {1, U8, FIELD_CELLS, 0, FIELD_CELLS - 1, "a cell draw out of range", EACH(cellDraws)},
    {1, U8, 0, 0, PLANET_COLOURS - 1, "a colour out of range", GetDisplaced, SetDisplaced},
};

#undef ONE
#undef EACH

// The version written: that of the newest item.
int NewestVersion()
{
    int newest = 1;
    for (const Item& item : kItems)
        newest = item.since > newest ? item.since : newest;
    return newest;
}
const int kVersion = NewestVersion();

size_t BytesOf(Width w) { return w == U8 || w == I8 ? 1 : w == U16 ? 2 : 4; }

int Count(const Item& item, const CGameState& g)
{
    return item.count ? item.count : (int)g.displacedSeeds.size();
}

void Put(std::vector<BYTE>* out, Width w, int64_t value)
{
    uint32_t bits = (uint32_t)value;
    for (size_t i = 0; i < BytesOf(w); ++i)
        out->push_back((BYTE)(bits >> (8 * i)));
}

DWORD Checksum(const BYTE* data, size_t size)
{
    return (DWORD)crc32(crc32(0L, Z_NULL, 0), data, (uInt)size);
}

// Reads the payload in order; every read past the end leaves ok false.
class CReader
{
public:
    CReader(const BYTE* data, size_t size) : m_data(data), m_size(size) {}
    int64_t Get(Width w)
    {
        size_t n = BytesOf(w);
        if (m_size - m_pos < n)
        {
            ok = false;
            m_pos = m_size;
            return 0;
        }
        uint32_t bits = 0;
        for (size_t i = 0; i < n; ++i)
            bits |= (uint32_t)m_data[m_pos + i] << (8 * i);
        m_pos += n;
        switch (w)
        {
        case I8:
            return (int8_t)bits;
        case I32:
            return (int32_t)bits;
        default:
            return bits;
        }
    }
    bool AtEnd() const { return m_pos == m_size; }
    bool ok = true;

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

int Grown(const CGameState& g)
{
    int grown = 0;
    for (const auto& column : g.cells)
        for (int value : column)
            grown += IsGrown(value) ? 1 : 0;
    return grown;
}

// Whether four or more planets of one colour stand in a row: the check that
// ends every turn that grows or places planets destroys them. (Rockets and
// seeds can stand so: a reward rocket and a new batch come after the check.)
bool HasStandingLine(const CGameState& g)
{
    static const int directions[4][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = g.cells[c][r];
            if (!IsPlanet(value))
                continue;
            for (const auto& d : directions)
            {
                int length = 1;
                for (int k = 1; k < 4; ++k)
                {
                    int nc = c + k * d[0], nr = r + k * d[1];
                    if (!IsInField(nc, nr) || g.cells[nc][nr] != value)
                        break;
                    ++length;
                }
                if (length >= 4)
                    return true;
            }
        }
    return false;
}
}  // namespace

const char* CheckGameState(const CGameState& g, DWORD today)
{
    // Every value in its range.
    if (g.displacedSeeds.size() > (size_t)SAVED_GAME_MAX_DISPLACED)
        return "too many displaced seeds";
    for (const Item& item : kItems)
        for (int i = 0, n = Count(item, g); i < n; ++i)
        {
            int64_t value = item.get(g, i);
            if (value < item.low || value > item.high)
                return item.reason;
        }

    // An ordinary game, or the challenge of a day from those the daily table
    // keeps to tomorrow: 00:00 of that day.
    if (g.mode % MINUTES_PER_DAY != 0)
        return "an unknown mode";
    if (g.mode != ORDINARY_GAME && today != 0)
    {
        if (g.mode > today && g.mode - today > MINUTES_PER_DAY)
            return "a challenge day after tomorrow";
        if (g.mode < today && today - g.mode > (DWORD)SAVED_GAME_CHALLENGE_DAYS_BACK * MINUTES_PER_DAY)
            return "a challenge day the daily table no longer keeps";
    }

    if (g.hiScore < g.score)
        return "a hi-score below the score";
    if (g.rocketBonus != 0 && g.rocketBonus != 1000)
        return "a counter out of range";
    // The multiplier rises by one for a line in the mission's colour, at most
    // one a move; each rocket is the reward of a mission of five.
    if (g.multiplier - 1 > g.movesPlayed)
        return "a multiplier above the moves played";

    for (int i = 0; i < MAX_BRICKS; ++i)
    {
        if (i >= g.bricksHeld)
        {
            if (g.brickColours[i] != 0)
                return "a brick beyond those held";
            continue;
        }
        for (int k = 0; k < i; ++k)
            if (g.brickColours[k] == g.brickColours[i])
                return "two bricks of one colour";
    }

    int rockets = 0;
    for (const auto& column : g.cells)
        for (int value : column)
        {
            if (!IsGrown(value) && !IsSeed(value) && value != CELL_EMPTY)
                return "a cell out of range";
            rockets += value == CELL_ROCKET ? 1 : 0;
        }
    if (rockets > g.movesPlayed / MISSION_LENGTH)
        return "more rockets than missions played";
    int grown = Grown(g);
    // A field of grown objects only has ended its game; one without any is
    // refilled by the check that emptied it.
    if (grown == FIELD_CELLS)
        return "a full field";
    if (grown == 0)
        return "a field with nothing grown";
    if (HasStandingLine(g))
        return "a standing line";
    return nullptr;
}

bool EncodeSavedGame(const CGameState& g, std::vector<BYTE>* bytes)
{
    if (g.displacedSeeds.size() > (size_t)SAVED_GAME_MAX_DISPLACED)
        return false;
    std::vector<BYTE> out(kMagic, kMagic + 4);
    Put(&out, U16, kVersion);
    Put(&out, U16, 0);  // the payload's size, below
    for (const Item& item : kItems)
    {
        int n = Count(item, g);
        if (item.count == 0)
            Put(&out, U16, n);
        for (int i = 0; i < n; ++i)
            Put(&out, item.width, item.get(g, i));
    }
    size_t payload = out.size() - kHeaderSize;
    out[6] = (BYTE)(payload & 0xFF);
    out[7] = (BYTE)(payload >> 8);
    Put(&out, U32, Checksum(out.data(), out.size()));
    bytes->swap(out);
    return true;
}

bool DecodeSavedGame(const BYTE* data, size_t size, CGameState* game, const char** reason, DWORD today)
{
    const char* why = nullptr;
    int version = 0;
    CGameState g;
    if (!data || size < kHeaderSize + kChecksumSize || std::memcmp(data, kMagic, 4) != 0)
        why = "not a saved game";
    else if ((version = data[4] | (data[5] << 8)) < 1 || version > kVersion)
        why = "an unknown format version";
    else if (kHeaderSize + (size_t)(data[6] | (data[7] << 8)) + kChecksumSize != size)
        why = "a wrong size";
    else
    {
        const BYTE* end = data + size - kChecksumSize;
        DWORD stored = (DWORD)end[0] | (DWORD)end[1] << 8 | (DWORD)end[2] << 16 | (DWORD)end[3] << 24;
        if (stored != Checksum(data, size - kChecksumSize))
            why = "a bad checksum";
    }
    if (!why)
    {
        CReader in(data + kHeaderSize, size - kHeaderSize - kChecksumSize);
        for (const Item& item : kItems)
        {
            if (item.since > version)
                continue;
            int64_t n = item.count;
            if (n == 0)
            {
                n = in.Get(U16);
                if (n > SAVED_GAME_MAX_DISPLACED)
                    in.ok = false;
            }
            for (int i = 0; i < n && in.ok && !why; ++i)
            {
                int64_t value = in.Get(item.width);
                // Out of range values are not stored: a value that does not
                // fit its member could come back as one that does.
                if (in.ok && (value < item.low || value > item.high))
                    why = item.reason;
                else
                    item.set(g, i, value);
            }
            if (!in.ok || why)
                break;
        }
        if (!why && (!in.ok || !in.AtEnd()))
            why = "a wrong size";
        if (!why)
            why = CheckGameState(g, today);
    }
    if (why)
    {
        if (reason)
            *reason = why;
        return false;
    }
    *game = g;
    return true;
}
