// A saved game: the game's state (CGameState) taken between two turns, so
// that a game interrupted by anything but its exit button or its end goes on
// at the next start; the bytes it is kept in; and the one check of what a
// state between two turns can be.
//
// The bytes, little-endian:
//
//   0  "ORBG"                      what they are
//   4  u16 version                 the newest item's, 1 ..
//   6  u16 payload size            bytes from offset 8 up to the checksum
//   8  payload: the items of the codec's table (SavedGame.cpp) that the
//      version holds, in the table's order. Version 1:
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
// An item added in a later version goes to the end of the table; bytes of an
// earlier version leave it at the value CGameState gives it.
#pragma once

#include "game/GameState.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <vector>

using CSavedGame = CGameState;

// Far more displaced seeds than a game ever holds at once (each needs a move
// that lands on a seed and destroys a line, with no quiet move since).
const int SAVED_GAME_MAX_DISPLACED = 1024;
// The days of challenge games that can go on: those the daily table keeps,
// up to tomorrow (a clock a little off, or a journey across time zones).
const int SAVED_GAME_CHALLENGE_DAYS_BACK = 29;

// Why the state cannot be one of this program's between two turns ("a colour
// out of range", "a standing line", ...), or null when it can. today is the
// challenge day of the local date (0 when the clock cannot say), against
// which a challenge game's day is judged.
const char* CheckGameState(const CGameState& state, DWORD today);

// The bytes of a game (in the newest version); false (and nothing written)
// when it holds more displaced seeds than the layout keeps.
bool EncodeSavedGame(const CGameState& game, std::vector<BYTE>* bytes);

// The game kept in the bytes of any version this program wrote. False with a
// short reason ("a bad checksum", CheckGameState's reasons, ...) when they
// are not a game this program keeps between two turns on the day today; game
// is then left as it was.
bool DecodeSavedGame(const BYTE* data, size_t size, CGameState* game, const char** reason, DWORD today);
