// CReplay: a whole game told by its opening and the player's actions, so
// that it can be played again exactly: the generator of a game is seeded
// once at its opening, and every later draw follows from what the player did.
//
// The actions, one byte each:
//
//   0 .. 63   a tap on cell n = column * 8 + row that did something (picked
//             an object up, put it back, picked another, or sent it off)
//   64 .. 68  the brick of colour 0 .. 4 used
//   72        a pause while an object was picked up (going on picks it up
//             again, which draws from the generator)
//
// Taps that change nothing (an empty cell with nothing picked up, a press
// while paused) are not recorded, and a replay that holds one is refused.
//
// The bytes of a replay, little-endian:
//
//   0  "ORBR"                  what they are
//   4  u16 version (1)
//   6  u32 mode                the challenge day; 0 for an ordinary game
//  10  u32 seed                the generator's state at the opening
//  14  u32 score               the final score the actions give
//  18  u8  name length n (0 .. 10), u16 x n the player's name (UTF-16)
//      u32 action count, u8 x that many actions
// end - 4: u32 CRC-32 (zlib's) of every byte before it
//
// The replay code is the text form of the same bytes for sharing: "ORBISK",
// the code version, "-", then the bytes deflated and written in Crockford's
// base 32 (digits and capital letters without I, L, O and U), so that a chat,
// a mail or a terminal carries it unchanged. Reading it ignores case, spaces,
// line breaks and hyphens, and takes O for 0 and I or L for 1.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <string>
#include <vector>

const int REPLAY_VERSION = 1;
const int REPLAY_CODE_VERSION = 1;

const BYTE REPLAY_BRICK_BASE = 64;
const BYTE REPLAY_PAUSE = 72;

// The longest replay kept. The rules give a game no last move (a player who
// keeps destroying lines plays on), so the bound is what a person can play:
// a move takes a pick and a put, so this is 32,768 moves, more than a day and
// a night of play at three seconds a move; a human game is a few hundred.
const size_t REPLAY_MAX_ACTIONS = 65536;
const size_t REPLAY_MAX_NAME = 10;
// The bytes of the longest replay, and the text of its code.
const size_t REPLAY_MAX_BYTES = 4 + 2 + 3 * 4 + 1 + 2 * REPLAY_MAX_NAME + 4 + REPLAY_MAX_ACTIONS + 4;
const size_t REPLAY_MAX_CODE = 16 + (REPLAY_MAX_BYTES + REPLAY_MAX_BYTES / 64 + 64) * 8 / 5;

struct CReplay
{
    DWORD mode = 0;
    DWORD seed = 1;
    DWORD score = 0;
    std::u16string name;
    std::vector<BYTE> actions;

    bool operator==(const CReplay& other) const;
};

inline BYTE ReplayTap(int column, int row) { return (BYTE)(column * 8 + row); }
inline bool IsReplayTap(BYTE action) { return action < 64; }
inline bool IsReplayBrick(BYTE action) { return action >= REPLAY_BRICK_BASE && action < REPLAY_BRICK_BASE + 5; }

// The bytes of a replay; false (nothing written) when it is longer than
// REPLAY_MAX_ACTIONS or its name longer than REPLAY_MAX_NAME.
bool EncodeReplay(const CReplay& replay, std::vector<BYTE>* bytes);
// The replay kept in the bytes. False with a short reason when they are not
// a replay of this version; replay is then left as it was.
bool DecodeReplay(const BYTE* data, size_t size, CReplay* replay, const char** reason);

// The replay code of a replay ("ORBISK1-..."); empty when it cannot be
// encoded.
std::string EncodeReplayCode(const CReplay& replay);
// The replay a code holds. False with a reason a player can read ("not a
// replay code", "damaged: ...", "made by another version of Orbisk ...").
// Text around the code (the rest of a shared message) is skipped: the code
// is the first word that starts with "ORBISK" followed by a digit.
bool DecodeReplayCode(const std::string& text, CReplay* replay, std::string* reason);
