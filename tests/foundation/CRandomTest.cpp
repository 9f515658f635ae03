// Expected values come from tools/crandom_reference.py, an independent model of the generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/CRandom.h"
#include "platform/engine/Random.h"

using Utility::CRandom;

namespace {

struct IntRow {
    int32_t seed;
    std::vector<int32_t> values;
};
// Doubles are stored as bit patterns so that the comparison is exact to the last bit.
struct BitsRow {
    int32_t seed;
    std::vector<uint64_t> bits;
};
struct FloatRow {
    int32_t seed;
    std::vector<uint32_t> bits;
};

// The sign of the seed is dropped, so 1 and -1 share a row. -2147483648 has no positive
// counterpart in 32 bits and behaves like 2147483647. Seed 0 comes very close to those two but
// differs in the third and sixth values.
const IntRow kNext[] = {
    {0, {1559595546, 1755192844, 1649316166, 1198642031, 442452829, 1200195957, 1945678308, 949569752}},
    {1, {534011718, 237820880, 1002897798, 1657007234, 1412011072, 929393559, 760389092, 2026928803}},
    {42, {1434747710, 302596119, 269548474, 1122627734, 361709742, 563913476, 1555655117, 1101493307}},
    {-1, {534011718, 237820880, 1002897798, 1657007234, 1412011072, 929393559, 760389092, 2026928803}},
    {-2147483648, {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955, 1945678308, 949569752}},
    {2147483647, {1559595546, 1755192844, 1649316172, 1198642031, 442452829, 1200195955, 1945678308, 949569752}},
};

// Each sample is the raw value times kSampleScale: for seed 0, 1559595546 becomes about 0.72624.
const BitsRow kSample[] = {
    {0, {0x3fe73d6286ae7ac9ull, 0x3fea278783344f14ull, 0x3fe893a451b1274dull}},
    {1, {0x3fcfd45f463fa8c5ull, 0x3fbc59b7a038b375ull, 0x3fdde380c33bc707ull}},
    {42, {0x3fe56120cfaac246ull, 0x3fc2094017241284ull, 0x3fc010fbba2021faull}},
    {-1, {0x3fcfd45f463fa8c5ull, 0x3fbc59b7a038b375ull, 0x3fdde380c33bc707ull}},
    {-2147483648, {0x3fe73d6286ae7ac9ull, 0x3fea278783344f14ull, 0x3fe893a45331274dull}},
    {2147483647, {0x3fe73d6286ae7ac9ull, 0x3fea278783344f14ull, 0x3fe893a45331274dull}},
};

// Range(-100, 100): one raw value per call.
const IntRow kSmallRange[] = {
    {0, {45, 63, 53, 11, -59}},   {1, {-51, -78, -7, 54, 31}},          {42, {33, -72, -75, 4, -67}},
    {-1, {-51, -78, -7, 54, 31}}, {-2147483648, {45, 63, 53, 11, -59}}, {2147483647, {45, 63, 53, 11, -59}},
};

// Range(-2147483648, 2147483647): wider than 2^31 - 1, two raw values per call.
const IntRow kLargeRange[] = {
    {0, {-1559595548, 1649316165, 442452828, -1945678310, 2099272108}},
    {1, {-534011720, -1002897800, 1412011071, 760389091, 217468052}},
    {42, {1434747709, -269548476, -361709744, 1555655116, -372913051}},
    {-1, {-534011720, -1002897800, 1412011071, 760389091, 217468052}},
    {-2147483648, {-1559595548, 1649316171, 442452828, -1945678310, 2099272108}},
    {2147483647, {-1559595548, 1649316171, 442452828, -1945678310, 2099272108}},
};

// Range(-2.5f, 7.25f), as float bits.
const FloatRow kFloatRange[] = {
    {0, {0x40929681u, 0x40af0169u, 0x409f9f82u}},           {1, {0xbd9a95f1u, 0xbfb5caa1u, 0x40036a27u}},
    {42, {0x40807300u, 0xbf9025cfu, 0xbfa35a6au}},          {-1, {0xbd9a95f1u, 0xbfb5caa1u, 0x40036a27u}},
    {-2147483648, {0x40929681u, 0x40af0169u, 0x409f9f82u}}, {2147483647, {0x40929681u, 0x40af0169u, 0x409f9f82u}},
};

TEST(CRandomTest, SampleConstantIsThreeUlpsAboveTheReciprocal) {
    // The two patterns differ by 3 in the last place. Using the plain reciprocal could change the
    // low bits of samples, which the tables compare exactly.
    EXPECT_EQ(std::bit_cast<uint64_t>(CRandom::kSampleScale), 0x3e00000000200003ull);
    EXPECT_EQ(std::bit_cast<uint64_t>(1.0 / 2147483647.0), 0x3e00000000200000ull);
}

TEST(CRandomTest, RawSequencesPerSeed) {
    for (const auto& row : kNext) {
        SCOPED_TRACE(row.seed);
        CRandom r(row.seed);
        // The seed is reported as it was given, so -1 stays -1 although it draws the same values
        // as 1.
        EXPECT_EQ(r.Seed(), row.seed);
        std::vector<int32_t> got;
        for (size_t i = 0; i < row.values.size(); ++i) got.push_back(r.Next());
        EXPECT_EQ(got, row.values);
    }
}

TEST(CRandomTest, SampleSequencesPerSeed) {
    for (const auto& row : kSample) {
        SCOPED_TRACE(row.seed);
        CRandom r(row.seed);
        for (uint64_t want : row.bits) EXPECT_EQ(std::bit_cast<uint64_t>(r.NextDouble()), want);
    }
}

TEST(CRandomTest, IntegerRangeBothPathsAndTheirRawCost) {
    const struct {
        const IntRow* rows;
        int32_t min, max;
        int rawPerCall;
    } paths[] = {{kSmallRange, -100, 100, 1}, {kLargeRange, INT32_MIN, INT32_MAX, 2}};
    for (const auto& path : paths) {
        // Both tables have six rows, one per seed. The pointer in paths carries no length, so this
        // count must change along with them.
        for (size_t k = 0; k < 6; ++k) {
            const IntRow& row = path.rows[k];
            SCOPED_TRACE(testing::Message() << "seed " << row.seed << " max " << path.max);
            // The shadow generator takes the expected number of raw draws, for instance 5 x 2 = 10
            // on the wide path. If the next values agree, Range consumed exactly that many.
            CRandom r(row.seed), shadow(row.seed);
            // On the narrow path the span is scaled by the sample and truncated: seed 0 gives -100
            // + int(0.72624 x 200) = 45. On the wide path the second raw value picks the sign: for
            // seed 0 it is even (1755192844) and the result is negative, for seed 42 it is odd
            // (302596119) and the result is positive.
            for (int32_t want : row.values) EXPECT_EQ(r.Range(path.min, path.max), want);
            for (size_t i = 0; i < row.values.size() * static_cast<size_t>(path.rawPerCall); ++i) shadow.Next();
            EXPECT_EQ(r.Next(), shadow.Next()) << "raw values consumed";
        }
    }
}

TEST(CRandomTest, FloatRangePerSeed) {
    for (const auto& row : kFloatRange) {
        SCOPED_TRACE(row.seed);
        CRandom r(row.seed);
        // Seed 0 gives -2.5 + 0.72624 x 9.75, about 4.5809.
        for (uint32_t want : row.bits) EXPECT_EQ(std::bit_cast<uint32_t>(r.Range(-2.5f, 7.25f)), want);
    }
}

TEST(CRandomTest, SetSeedRestartsAndDegenerateRanges) {
    CRandom r(42);
    const int32_t first = r.Next();
    r.Next();
    // Another seed comes in between, so returning to 42 must rebuild the whole state to repeat the
    // first value.
    r.SetSeed(7);
    EXPECT_EQ(r.Seed(), 7);
    r.SetSeed(42);
    EXPECT_EQ(r.Next(), first);
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(r.Range(5, 5), 5);
        // The upper end is exclusive, which leaves 0 as the only result.
        EXPECT_EQ(r.Range(0, 1), 0);
        EXPECT_EQ(r.Range(1.5f, 1.5f), 1.5f);
        EXPECT_LT(r.Next(), 2147483647);
        // The span is -7 and truncation goes toward zero, so 0 to -6 is added to 10 and the
        // results run from 10 down to 4.
        const int32_t reversed = r.Range(10, 3);  // unchecked: (3, 10]
        EXPECT_GT(reversed, 3);
        EXPECT_LE(reversed, 10);
        const int32_t negative = r.Next(-4);  // (-4, 0]
        EXPECT_GT(negative, -4);
        EXPECT_LE(negative, 0);
    }
}

TEST(CRandomTest, VectorRangeDrawsXYZFromTheGlobalGenerator) {
    hop::Random::InitState(11);
    // Drawn in separate declarators, which are evaluated in order. As arguments of the Vec3
    // constructor the order of the three draws would be unspecified.
    const float x = hop::Random::Range(0.0f, 1.0f), y = hop::Random::Range(-2.0f, 2.0f),
                z = hop::Random::Range(5.0f, 6.0f);
    // Seeded again so that the vector call sees the same sequence as the three single draws.
    hop::Random::InitState(11);
    EXPECT_EQ(CRandom::Range(hop::Vec3(0, -2, 5), hop::Vec3(1, 2, 6)), hop::Vec3(x, y, z));
}

}  // namespace

namespace {

// A reversed range wider than 2^31: the draws lie between the two ends and spread over the span
// (the product of sample and span does not fit 32 bits, so it must not be converted to them).
TEST(CRandomTest, ReversedRangeWiderThanHalfTheIntegers) {
    CRandom r(42);
    std::vector<int32_t> seen;
    for (int i = 0; i < 1000; ++i) {
        // The span is -4294967295, so the offset from INT32_MAX can be far beyond what an int32_t
        // holds.
        int32_t v = r.Range(INT32_MAX, INT32_MIN);
        EXPECT_GT(v, INT32_MIN);
        seen.push_back(v);
    }
    std::sort(seen.begin(), seen.end());
    const auto most = std::max_element(seen.begin(), seen.end(), [&](int32_t a, int32_t b) {
        return std::count(seen.begin(), seen.end(), a) < std::count(seen.begin(), seen.end(), b);
    });
    // Among 1000 draws over about 4.3 billion integers repeats are rare, while a product forced
    // into 32 bits would pile up on one value. The fixed seed keeps the outcome the same on each
    // run.
    EXPECT_LE(std::count(seen.begin(), seen.end(), *most), 2) << *most << " drawn again and again";
    // The vector is sorted, so front and back are the smallest and largest draws. They must reach
    // well into both halves of the span.
    EXPECT_LT(seen.front(), -1000000000);
    EXPECT_GT(seen.back(), 1000000000);
}

}  // namespace
