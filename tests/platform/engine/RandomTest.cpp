/*
 * Checks the seeded generator through its static interface: equal seeds replay equal draws, and
 * integer and float ranges keep their bounds. The state is shared by all callers, so a test seeds
 * it with InitState before drawing, and Draw does both in one call.
 */
#include "platform/engine/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace hop;

namespace {

std::vector<uint32_t> Draw(uint32_t seed, int n) {
    Random::InitState(seed);
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::NextUInt());
    return out;
}

// A seed replays its run: the same seed gives the same draws, neighbouring seeds differ at once.
TEST(RandomTest, ASeedGivesItsOwnSequence) {
    EXPECT_EQ(Draw(7, 16), Draw(7, 16));
    for (uint32_t seed : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        // Unsigned addition wraps, so the neighbour of 0xFFFFFFFF is seed 0.
        std::vector<uint32_t> a = Draw(seed, 4), b = Draw(seed + 1, 4);
        for (int i = 0; i < 4; ++i) EXPECT_NE(a[i], b[i]) << "seed " << seed << " draw " << i;
        EXPECT_NE(a[0], 0u) << "no seed leaves the generator stuck at zero";
    }
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
    Random::InitState(42);
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 1}, {-5, 5}, {3, 4}, {INT_MIN, INT_MAX}, {INT_MIN, INT_MIN + 2}, {INT_MAX - 1, INT_MAX}};
    for (const Case& c : cases) {
        bool sawMin = false;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max) << "the upper end is excluded";
            sawMin |= v == c.min;
        }
        // The lower end must turn up only for spans of up to 10 values, where 2000 draws all but
        // surely hit it. Widening comes before the subtraction because INT_MAX - INT_MIN is
        // 4294967295, which overflows an int.
        if (static_cast<long long>(c.max) - c.min <= 10) {
            EXPECT_TRUE(sawMin) << c.min << ".." << c.max;
        }
    }
    EXPECT_EQ(Random::Range(5, 5), 5) << "an empty span gives its start";
    EXPECT_EQ(Random::Range(5, -5), 5);
    for (int i = 0; i < 2000; ++i) {
        float v = Random::Range(-2.0f, 3.0f), u = Random::Value();
        ASSERT_TRUE(v >= -2.0f && v <= 3.0f) << v;
        ASSERT_TRUE(u >= 0.0f && u <= 1.0f) << u;
    }
}

}  // namespace
