#include "game/Random.h"

#include <gtest/gtest.h>

#include <set>

TEST(Generator, StepsFromStateOne)
{
    SeedRandom(1);
    EXPECT_EQ(NextRandom(), 48271);
    EXPECT_EQ(NextRandom(), 182605794);
    EXPECT_EQ(NextRandom(), 1291394886);
}

// Schrage's method must give 48271 * state mod (2^31 - 1) for every 32-bit
// state, including tick counts above the modulus.
TEST(Generator, MatchesTheProductModuloThePrime)
{
    const DWORD states[] = {1u,          2u,          44487u,      44488u,      44489u,     123456789u,
                            2147483646u, 2147483648u, 3000000000u, 4294967295u, 987654321u, 65536u};
    for (DWORD state : states)
    {
        SeedRandom(state);
        long long expected = (48271LL * (long long)state) % 2147483647LL;
        EXPECT_EQ(NextRandom(), expected) << "state " << state;
    }
}

TEST(Generator, StaysInRangeAndDrawsEveryValueBelowN)
{
    SeedRandom(777);
    bool seen[64] = {};
    for (int i = 0; i < 5000; ++i)
    {
        int v = NextRandom();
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
    SeedRandom(ChallengeSeed(155000));
    int a = NextRandom() % 64;
    int same = 0;
    for (DWORD day = 155001; day < 155100; ++day)
    {
        SeedRandom(ChallengeSeed(day));
        same += NextRandom() % 64 == a;
    }
    EXPECT_LT(same, 10);
}
