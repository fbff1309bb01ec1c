// Sharing the result of a day's challenge: a short text with the game's
// name, the day, the score and the replay code, put on the clipboard and
// kept in a file of the player's own, so that it outlives the program on a
// desktop without a clipboard manager.
#pragma once

#include "game/Replay.h"

#include <string>

// "Orbisk Daily 12/21/2026: 1234 points by Ada" and, on the next line,
// "orbisk --replay ORBISK1-...". Empty for a replay without a code.
std::string ShareText(const CReplay& replay);

// The file the text of a replay is kept in, under the data folder's
// orbisk/replays/: "daily-2026-12-21-1234.txt".
std::string ShareFileName(const CReplay& replay);

// Puts the share text on the clipboard and writes it to its file. False when
// the file could not be written (the clipboard has it still); *path is the
// file's path either way.
bool ShareReplay(const CReplay& replay, std::string* path);
