#include "game/Random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Generator, StepsFromStateOne)
{
    DWORD state = 1;
    EXPECT_EQ(NextRandom(state), 48271);
    EXPECT_EQ(NextRandom(state), 182605794);
    EXPECT_EQ(NextRandom(state), 1291394886);
    EXPECT_EQ(state, 1291394886u);
}

// Schrage's method must give 48271 * state mod (2^31 - 1) for every 32-bit
// state, including tick counts above the modulus.
TEST(Generator, MatchesTheProductModuloThePrime)
{
    const DWORD states[] = {1u,          2u,          44487u,      44488u,      44489u,     123456789u,
                            2147483646u, 2147483648u, 3000000000u, 4294967295u, 987654321u, 65536u};
    for (DWORD state : states)
    {
        long long expected = (48271LL * (long long)state) % 2147483647LL;
        DWORD next = state;
        EXPECT_EQ(NextRandom(next), expected) << "state " << state;
    }
}

TEST(Generator, StaysInRangeAndDrawsEveryValueBelowN)
{
    DWORD state = 777;
    bool seen[64] = {};
    for (int i = 0; i < 5000; ++i)
    {
        int v = NextRandom(state);
        ASSERT_GT(v, 0);
        ASSERT_LT(v, 2147483647);
        seen[v % 64] = true;
    }
    for (int n = 0; n < 64; ++n)
        EXPECT_TRUE(seen[n]) << n;
}

// The challenge seed of a day: a state of the generator's cycle, the same for
// the same day, and a different one for each of many days in a row.
TEST(Generator, ChallengeSeedsAreValidStatesOnePerDay)
{
    std::set<DWORD> seen;
    for (DWORD day = 0; day < 20000; ++day)
    {
        DWORD seed = ChallengeSeed(day);
        ASSERT_GE(seed, 1u) << day;
        ASSERT_LE(seed, 2147483646u) << day;
        ASSERT_EQ(seed, ChallengeSeed(day));
        seen.insert(seed);
    }
    EXPECT_EQ(seen.size(), 20000u);
    // Neighbouring days do not start neighbouring sequences.
    DWORD first = ChallengeSeed(155000);
    int a = NextRandom(first) % 64;
    int same = 0;
    for (DWORD day = 155001; day < 155100; ++day)
    {
        DWORD state = ChallengeSeed(day);
        same += NextRandom(state) % 64 == a;
    }
    EXPECT_LT(same, 10);
}
