/*
 * Checks the random generator's promises: equal seeds repeat the same draws, integer ranges leave
 * out the upper bound, and float ranges stay within both ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"

namespace volix::engine {
namespace {

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Random a(42);
    Random b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
}

TEST(RandomTest, IntegerRangeExcludesItsUpperBoundAndReachesEveryOtherValue) {
    Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = random.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    // The range -3 to 4 holds the seven values -3 to 3. The fixed seed makes the outcome
    // repeatable.
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(random.Range(5, 5), 5);
    // An empty or reversed range gives its lower bound.
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(0, 1), 0);
}

TEST(RandomTest, FloatRangeStaysWithinItsBounds) {
    Random random(9);
    for (int i = 0; i < 1000; ++i) {
        const float v = random.Range(0.5f, 1.5f);
        ASSERT_GE(v, 0.5f);
        ASSERT_LE(v, 1.5f);
    }
}

TEST(RandomTest, TheEnginesSharedGeneratorFollowsItsSeed) {
    EngineOptions options;
    options.randomSeed = 1234;
    std::vector<int> first;
    {
        Engine engine(options);
        for (int i = 0; i < 10; ++i) first.push_back(SharedRandom().Range(0, 100));
    }
    // The first engine is gone by now, so the shared generator starts again from the seed 1234.
    Engine engine(options);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SharedRandom().Range(0, 100), first[i]);
}

}  // namespace
}  // namespace volix::engine
