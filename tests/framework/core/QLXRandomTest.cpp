#include <gtest/gtest.h>

#include "framework/core/QLXRandom.h"
#include "tests/support/QLXTestSupport.h"

// Expected values come from an independent implementation of the published
// generator, with single-precision index and result, checked bit for bit.

namespace {

const float SeedOne[] = {0.28538093f, 0.253358215f, 0.093468532f, 0.608496904f, 0.903420329f};
const float SeedFive[] = {0.00508810813f, 0.53131175f, 0.120202601f, 0.314342976f, 0.836023986f};
// Seed 42 before any other draw: the table still all zeros.
const float FortyTwoAtStart[] = {0.655416369f, 0.200995207f, 0.893622458f, 0.281886548f, 0.525000393f};

bool Draws(const float* pExpected, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (ran2() != pExpected[i])
            return false;
    return true;
}

} // namespace

// Runs in a process of its own so that nothing has drawn before it.
QLXTEST_CHILD(ran2_positive_seed_at_start)
{
    sran2(42);
    return Draws(FortyTwoAtStart, 5) ? 0 : 1;
}

TEST(ran2, SeedingRulesAndFirstValues)
{
    for (long seed : {0L, -1L}) {
        sran2(seed);
        EXPECT_TRUE(Draws(SeedOne, 5)) << seed;
    }
    sran2(-5);
    EXPECT_TRUE(Draws(SeedFive, 5));

    // A positive seed resets nothing else: the table keeps giving the values
    // it holds until the new seed's numbers come round.
    sran2(-1);
    EXPECT_TRUE(Draws(SeedOne, 3));
    sran2(12345);
    EXPECT_EQ(SeedOne[3], ran2());
    EXPECT_EQ(SeedOne[4], ran2());
    const float after[] = {0.195873216f, 0.462953597f};
    EXPECT_TRUE(Draws(after, 2));
}

TEST(ran2, SamePositiveSeedAtStartGivesTheSameSequence)
{
    for (int run = 0; run < 2; ++run) {
        QLXTestChild child("ran2_positive_seed_at_start");
        EXPECT_EQ(0u, child.Wait()) << "run " << run;
    }
}

TEST(ran2, StaysInsideTheOpenInterval)
{
    // Seed -101067 reaches the largest output at its 31st draw: capped below 1.
    sran2(-101067);
    float highest = 0;
    for (int i = 1; i <= 31; ++i)
        highest = ran2();
    EXPECT_EQ(1.0f - 1.2e-7f, highest);
    EXPECT_LT(highest, 1.0f);

    sran2(-7);
    for (int i = 0; i < 200000; ++i) {
        float r = ran2();
        ASSERT_GT(r, 0.0f) << i;
        ASSERT_LT(r, 1.0f) << i;
    }
}
