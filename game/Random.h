// The game's random numbers: the minimal standard generator (multiplier
// 48271, modulus 2^31 - 1) evaluated with Schrage's method. Its state is a
// value of the game (CGameState::randomState), not of this file.
#pragma once

#include "platform/wintypes.h"

// One step of the generator: state := the next state, which is returned.
// From any state other than 0 the state stays in 1 .. 2^31 - 2, so
// NextRandom(state) % n lies in 0 .. n - 1 (a "draw below n").
int NextRandom(DWORD& state);

// The seed of the daily challenge of a day (a day number, any numbering):
// the same for the same day on every machine, spread over the generator's
// whole range so that neighbouring days open differently, never 0.
DWORD ChallengeSeed(DWORD day);
