// The replay the game screen plays back at its next entry, in place of a
// game: whoever switches there to watch one sets it just before, with the
// screen to go back to when the watching ends.
#pragma once

#include "game/Replay.h"

void SetReplayToWatch(const CReplay& replay, int returnScreen);
bool HasReplayToWatch();
// Gives the replay and forgets it; false when none waits.
bool TakeReplayToWatch(CReplay* replay, int* returnScreen);

// The replay of the game that ended last, for its record and for sharing:
// kept when a game ends, given to whoever asks with its mode and score.
void KeepFinishedReplay(const CReplay& replay);
bool FinishedReplay(DWORD mode, DWORD score, CReplay* replay);
// The same for any score of the mode.
bool FinishedReplayOf(DWORD mode, CReplay* replay);
