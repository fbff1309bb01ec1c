// CSavedGame: everything of a game that the next turn reads, taken between
// two turns, so that a game interrupted by anything but its exit button or
// its end goes on at the next start; and the bytes it is kept in.
//
// The bytes, little-endian:
//
//   0  "ORBG"                      what they are
//   4  u16 version (1)             the layout below
//   6  u16 payload size            bytes from offset 8 up to the checksum
//   8  payload:
//        u32 mode                  the challenge day; 0 for an ordinary game
//        u32 random state          the generator's state, 1 .. 2^31 - 2
//        i32 score, hi-score
//        i32 seeds per turn, moves since the last mission, moves played
//        i32 multiplier, rocket bonus
//        u8  mission position, u8 x 5 mission colours
//        u8  bricks held, u8 x 5 brick colours (in the order earned)
//        i8  x 64 cells            cell n = column * 8 + row, as the field holds them
//        u8  x 64 cell draws       the draws of the last batch
//        u16 displaced seeds, u8 x that many colours
//   end - 4: u32 CRC-32 (zlib's) of every byte before it
//
// Reading checks the layout, the checksum and that every value is one a game
// can have between two turns; anything else is refused with a short reason.
#pragma once

#include "game/PlanetField.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

const int SAVED_GAME_VERSION = 1;
// Far more displaced seeds than a game ever holds at once (each needs a move
// that lands on a seed and destroys a line, with no quiet move since).
const int SAVED_GAME_MAX_DISPLACED = 1024;
// Bounds of the counters that only ever grow by one a move or a line, and of
// the scores: values beyond them are not of a game that was played, and a
// game with them could not go on without its numbers running over.
const int SAVED_GAME_MAX_COUNTER = 1 << 24;
const int SAVED_GAME_MAX_MULTIPLIER = 1 << 16;
const int SAVED_GAME_MAX_SCORE = 1 << 30;

struct CSavedGame
{
    DWORD mode = 0;
    DWORD randomState = 1;
    int score = 0;
    int hiScore = 0;
    int seedsPerTurn = 3;
    int movesSinceMission = 0;
    int movesPlayed = 0;
    int multiplier = 1;
    int rocketBonus = 0;
    int missionPosition = 0;
    int missionColours[5] = {};
    int bricksHeld = 0;
    int brickColours[5] = {};
    int cells[FIELD_COLUMNS][FIELD_ROWS] = {};
    int cellDraws[FIELD_CELLS] = {};
    std::vector<int> displacedSeeds;

    bool operator==(const CSavedGame& other) const;
};

// The bytes of a game; false (and nothing written) when it holds more
// displaced seeds than the layout keeps.
bool EncodeSavedGame(const CSavedGame& game, std::vector<BYTE>* bytes);

// The game kept in the bytes. False with a short reason ("bad checksum", "a
// colour out of range", ...) when they are not a game this program keeps;
// game is then left as it was.
bool DecodeSavedGame(const BYTE* data, size_t size, CSavedGame* game, const char** reason);
