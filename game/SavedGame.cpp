#include "game/SavedGame.h"

#include <zlib.h>

#include <cstring>

#include "game/DailyChallenge.h"
#include "game/GameRules.h"
#include "game/Random.h"

namespace
{
const BYTE kMagic[4] = {'O', 'R', 'B', 'G'};
const size_t kHeaderSize = 8;
const size_t kChecksumSize = 4;
// The payload without its displaced seeds.
const size_t kFixedPayload = 4 + 4 + 2 * 4 + 3 * 4 + 2 * 4 + 1 + MISSION_LENGTH + 1 + MAX_BRICKS + FIELD_CELLS +
                             FIELD_CELLS + 2;

// The generator's states: never 0, never the modulus or above.
const DWORD kRandomModulus = 2147483647u;

void Put16(std::vector<BYTE>* out, unsigned value)
{
    out->push_back((BYTE)(value & 0xFF));
    out->push_back((BYTE)((value >> 8) & 0xFF));
}

void Put32(std::vector<BYTE>* out, DWORD value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out->push_back((BYTE)((value >> shift) & 0xFF));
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
    unsigned U8() { return m_pos + 1 <= m_size ? m_data[m_pos++] : Fail(); }
    unsigned U16()
    {
        unsigned lo = U8();
        return lo | (U8() << 8);
    }
    DWORD U32()
    {
        DWORD value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= (DWORD)U8() << shift;
        return value;
    }
    int I32() { return (int)(int32_t)U32(); }
    int I8() { return (int)(int8_t)(BYTE)U8(); }
    bool ok = true;
    size_t Position() const { return m_pos; }

private:
    unsigned Fail()
    {
        ok = false;
        return 0;
    }
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

bool ValidCell(int value) { return value == CELL_EMPTY || IsGrown(value) || IsSeed(value); }

// Why the game cannot be one of this program's between two turns, or null.
const char* Implausible(const CSavedGame& g)
{
    // An ordinary game, or the challenge of a day: 00:00 of that day.
    if (g.mode % MINUTES_PER_DAY != 0)
        return "an unknown mode";
    if (g.randomState == 0 || g.randomState >= kRandomModulus)
        return "a random state out of range";
    if (g.score < 0 || g.movesPlayed < 0 || g.movesSinceMission < 0 || g.rocketBonus < 0)
        return "a negative counter";
    if (g.hiScore < g.score)
        return "a hi-score below the score";
    if (g.hiScore > SAVED_GAME_MAX_SCORE)
        return "a score out of range";
    if (g.seedsPerTurn < 3 || g.seedsPerTurn > SAVED_GAME_MAX_COUNTER || g.movesPlayed > SAVED_GAME_MAX_COUNTER ||
        g.movesSinceMission >= 20 || g.multiplier < 1 || g.multiplier > SAVED_GAME_MAX_MULTIPLIER ||
        (g.rocketBonus != 0 && g.rocketBonus != 1000))
        return "a counter out of range";
    if (g.missionPosition < 0 || g.missionPosition >= MISSION_LENGTH)
        return "a mission position out of range";
    for (int colour : g.missionColours)
        if (!IsPlanet(colour))
            return "a colour out of range";
    if (g.bricksHeld < 0 || g.bricksHeld > MAX_BRICKS)
        return "a brick count out of range";
    for (int i = 0; i < g.bricksHeld; ++i)
    {
        if (!IsPlanet(g.brickColours[i]))
            return "a colour out of range";
        for (int k = 0; k < i; ++k)
            if (g.brickColours[k] == g.brickColours[i])
                return "two bricks of one colour";
    }
    for (int colour : g.displacedSeeds)
        if (!IsPlanet(colour))
            return "a colour out of range";
    int grown = 0;
    for (const auto& column : g.cells)
        for (int value : column)
        {
            if (!ValidCell(value))
                return "a cell out of range";
            grown += IsGrown(value) ? 1 : 0;
        }
    // A field of grown objects only has ended its game.
    if (grown == FIELD_CELLS)
        return "a full field";
    for (int draw : g.cellDraws)
        if (draw < 0 || draw >= FIELD_CELLS)
            return "a cell draw out of range";
    return nullptr;
}
}  // namespace

bool CSavedGame::operator==(const CSavedGame& o) const
{
    return mode == o.mode && randomState == o.randomState && score == o.score && hiScore == o.hiScore &&
           seedsPerTurn == o.seedsPerTurn && movesSinceMission == o.movesSinceMission &&
           movesPlayed == o.movesPlayed && multiplier == o.multiplier && rocketBonus == o.rocketBonus &&
           missionPosition == o.missionPosition &&
           std::memcmp(missionColours, o.missionColours, sizeof missionColours) == 0 &&
           bricksHeld == o.bricksHeld && std::memcmp(brickColours, o.brickColours, sizeof brickColours) == 0 &&
           std::memcmp(cells, o.cells, sizeof cells) == 0 && std::memcmp(cellDraws, o.cellDraws, sizeof cellDraws) == 0 &&
           displacedSeeds == o.displacedSeeds;
}

bool EncodeSavedGame(const CSavedGame& g, std::vector<BYTE>* bytes)
{
    if (g.displacedSeeds.size() > (size_t)SAVED_GAME_MAX_DISPLACED)
        return false;
    std::vector<BYTE> out;
    size_t payload = kFixedPayload + g.displacedSeeds.size();
    out.reserve(kHeaderSize + payload + kChecksumSize);
    out.insert(out.end(), kMagic, kMagic + 4);
    Put16(&out, SAVED_GAME_VERSION);
    Put16(&out, (unsigned)payload);
    Put32(&out, g.mode);
    Put32(&out, g.randomState);
    for (int value : {g.score, g.hiScore, g.seedsPerTurn, g.movesSinceMission, g.movesPlayed, g.multiplier,
                      g.rocketBonus})
        Put32(&out, (DWORD)value);
    out.push_back((BYTE)g.missionPosition);
    for (int colour : g.missionColours)
        out.push_back((BYTE)colour);
    out.push_back((BYTE)g.bricksHeld);
    for (int colour : g.brickColours)
        out.push_back((BYTE)colour);
    for (int n = 0; n < FIELD_CELLS; ++n)
        out.push_back((BYTE)(int8_t)g.cells[n / FIELD_ROWS][n % FIELD_ROWS]);
    for (int draw : g.cellDraws)
        out.push_back((BYTE)draw);
    Put16(&out, (unsigned)g.displacedSeeds.size());
    for (int colour : g.displacedSeeds)
        out.push_back((BYTE)colour);
    Put32(&out, Checksum(out.data(), out.size()));
    bytes->swap(out);
    return true;
}

bool DecodeSavedGame(const BYTE* data, size_t size, CSavedGame* game, const char** reason)
{
    const char* why = nullptr;
    CSavedGame g;
    if (!data || size < kHeaderSize + kChecksumSize || std::memcmp(data, kMagic, 4) != 0)
        why = "not a saved game";
    else if ((data[4] | (data[5] << 8)) != SAVED_GAME_VERSION)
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
        g.mode = in.U32();
        g.randomState = in.U32();
        g.score = in.I32();
        g.hiScore = in.I32();
        g.seedsPerTurn = in.I32();
        g.movesSinceMission = in.I32();
        g.movesPlayed = in.I32();
        g.multiplier = in.I32();
        g.rocketBonus = in.I32();
        g.missionPosition = (int)in.U8();
        for (int& colour : g.missionColours)
            colour = (int)in.U8();
        g.bricksHeld = (int)in.U8();
        for (int& colour : g.brickColours)
            colour = (int)in.U8();
        for (int n = 0; n < FIELD_CELLS; ++n)
            g.cells[n / FIELD_ROWS][n % FIELD_ROWS] = in.I8();
        for (int& draw : g.cellDraws)
            draw = (int)in.U8();
        unsigned displaced = in.U16();
        if (in.ok && displaced <= (unsigned)SAVED_GAME_MAX_DISPLACED)
            for (unsigned i = 0; i < displaced && in.ok; ++i)
                g.displacedSeeds.push_back((int)in.U8());
        if (!in.ok || displaced > (unsigned)SAVED_GAME_MAX_DISPLACED ||
            in.Position() != size - kHeaderSize - kChecksumSize)
            why = "a wrong size";
        else
        {
            // Bricks beyond those held carry nothing.
            for (int i = g.bricksHeld < 0 ? 0 : g.bricksHeld; i < MAX_BRICKS; ++i)
                if (g.brickColours[i] != 0)
                    why = "a brick beyond those held";
            if (!why)
                why = Implausible(g);
        }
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

// ---------------------------------------------------------------------------
// The game's side

void CGameRules::CaptureGame(CSavedGame* g) const
{
    g->mode = m_challengeDay;
    g->randomState = RandomState();
    g->score = m_score;
    g->hiScore = m_hiScore;
    g->seedsPerTurn = m_seedsPerTurn;
    g->movesSinceMission = m_movesSinceMission;
    g->movesPlayed = m_movesPlayed;
    g->multiplier = m_multiplier;
    g->rocketBonus = m_rocketBonus;
    g->missionPosition = m_missionPosition;
    for (int i = 0; i < MISSION_LENGTH; ++i)
        g->missionColours[i] = m_missionColours[i];
    g->bricksHeld = m_bricksHeld;
    for (int i = 0; i < MAX_BRICKS; ++i)
        g->brickColours[i] = i < m_bricksHeld ? m_brickColours[i] : 0;
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            g->cells[c][r] = CPlanetField::Cell(c, r);
    for (int n = 0; n < FIELD_CELLS; ++n)
        g->cellDraws[n] = m_cellDraws[n];
    g->displacedSeeds = m_displacedSeeds;
}

void CGameRules::ResumeGame(const CSavedGame& g)
{
    m_paused = false;
    m_muted = false;
    StartGameMusic();
    ResetGame();

    m_challengeDay = g.mode;
    m_score = g.score;
    m_hiScore = g.hiScore;
    m_seedsPerTurn = g.seedsPerTurn;
    m_movesSinceMission = g.movesSinceMission;
    m_movesPlayed = g.movesPlayed;
    m_multiplier = g.multiplier;
    m_rocketBonus = g.rocketBonus;
    m_missionPosition = g.missionPosition;
    for (int i = 0; i < MISSION_LENGTH; ++i)
        m_missionColours[i] = g.missionColours[i];
    m_displacedSeeds = g.displacedSeeds;
    for (int n = 0; n < FIELD_CELLS; ++n)
        m_cellDraws[n] = g.cellDraws[n];
    SeedRandom(g.randomState);

    // The field, the bricks and the score as they were, at once. Between
    // two turns every seed's picture is younger than every planet's, so a
    // planet travelling through a seed is drawn over it: the seeds come last.
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
        {
            int value = g.cells[c][r];
            CPlanetField::SetCell(c, r, value);
            if (value == CELL_ROCKET)
                ShowRestingRocket(c, r);
            else if (IsPlanet(value))
                ShowCellPicture(c, r);
        }
    for (int c = 0; c < FIELD_COLUMNS; ++c)
        for (int r = 0; r < FIELD_ROWS; ++r)
            if (IsSeed(g.cells[c][r]))
                ShowCellPicture(c, r);
    for (int i = 0; i < g.bricksHeld; ++i)
    {
        ShowBrick(i, g.brickColours[i]);
        m_brickColours[i] = g.brickColours[i];
    }
    m_bricksHeld = g.bricksHeld;
    ShowScores(m_score, m_hiScore);

    // Then the panels come in as at a game's start, and the mission bar
    // shows the items still to be matched.
    SlideInPanels();
    RunFrames(400, false, false, true);
    RevealScoreValues();
    for (int i = m_missionPosition; i < MISSION_LENGTH; ++i)
    {
        ShowMissionItem(i, m_missionColours[i]);
        m_missionItemShown[i] = true;
        RunFrames(40, false, false, false);
    }
    PlaySample(SAMPLE_MISSION_SHOWN, false);
}
