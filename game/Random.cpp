#include "game/Random.h"

int NextRandom(DWORD& current)
{
    // Schrage: 48271 * state mod (2^31 - 1) without overflowing 32 bits,
    // with 2^31 - 1 = 48271 * 44488 + 3399.
    DWORD hi = current / 44488u;
    DWORD lo = current % 44488u;
    int32_t state = (int32_t)(48271u * lo) - (int32_t)(3399u * hi);
    if (state < 0)
        state += 2147483647;
    current = (DWORD)state;
    return state;
}

DWORD ChallengeSeed(DWORD day)
{
    // A 32-bit mixing function: every input bit moves about half the output
    // bits, so day n and day n + 1 give unrelated states.
    DWORD h = day ^ 0x4F52424Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // 1 .. 2^31 - 2: a state the generator keeps in its cycle.
    return h % 2147483646u + 1u;
}
