// The replay the game screen plays back at its next entry, in place of a
// game: whoever switches there to watch one sets it just before, with the
// screen to go back to when the watching ends.
#pragma once

#include "game/Replay.h"

void SetReplayToWatch(const CReplay& replay, int returnScreen);
bool HasReplayToWatch();
// Gives the replay and forgets it; false when none waits.
bool TakeReplayToWatch(CReplay* replay, int* returnScreen);
