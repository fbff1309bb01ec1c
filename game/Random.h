// The game's random numbers: the minimal standard generator (multiplier
// 48271, modulus 2^31 - 1) evaluated with Schrage's method.
#pragma once

#include "platform/wintypes.h"

// The generator state := value.
void SeedRandom(DWORD value);

// One step of the generator; returns the new state. From any state other
// than 0 the state stays in 1 .. 2^31 - 2, so NextRandom() % n lies in
// 0 .. n - 1 (a "draw below n").
int NextRandom();

// The seed of the daily challenge of a day (a day number, any numbering):
// the same for the same day on every machine, spread over the generator's
// whole range so that neighbouring days open differently, never 0.
DWORD ChallengeSeed(DWORD day);
