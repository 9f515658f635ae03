/*
 * Checks easing functions by value at chosen points, by symmetry and by name. One table of eases
 * drives the checks that hold for a whole family, while a second lists hand-computed points on
 * single curves. The last test moves on to curves built from keys or samples, and to the setting
 * that picks between a named ease and such a curve. The tests share only the constant table, so
 * they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/Ease.h"

using namespace hop;

namespace {

// After Linear the order is In, Out, InOut for each family, and InIsOutMirrored steps through it
// by threes. A new family has to be added as a full triple in that order. Custom is left out
// because it has no fixed curve.
constexpr Ease kAll[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InQuart,  Ease::OutQuart,
    Ease::InOutQuart,  Ease::InQuint,   Ease::OutQuint,   Ease::InOutQuint,   Ease::InExpo,   Ease::OutExpo,
    Ease::InOutExpo,   Ease::InCirc,    Ease::OutCirc,    Ease::InOutCirc,    Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce,
};

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndInOutPassesTheMiddle) {
    for (Ease e : kAll) {
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(EaseValue(e, 0), 0.0f);
        EXPECT_EQ(EaseValue(e, 1), 1.0f);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (std::string(EaseName(e)).rfind("InOut", 0) == 0) {
            EXPECT_NEAR(EaseValue(e, 0.5f), 0.5f, 1e-5f);
        }
    }
}

TEST(EaseTest, MiddlesMatchTheClassicCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Values follow from the formulas: InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and InBounce
    // at 0.5 is 1 - 0.765625, the mirror of OutBounce.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
        {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.1f, 1.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-4f);
    }
}

TEST(EaseTest, InIsOutMirrored) {
    // Starts at 1 to skip Linear; the bound keeps a whole triple in range, so with 31 entries the
    // last i is 28.
    for (size_t i = 1; i + 2 < std::size(kAll); i += 3) {
        Ease in = kAll[i], out = kAll[i + 1];
        SCOPED_TRACE(EaseName(in));
        for (float t = 0.05f; t < 1; t += 0.1f) EXPECT_NEAR(EaseValue(in, t), 1 - EaseValue(out, 1 - t), 1e-5f);
    }
}

TEST(EaseTest, NamesRoundTrip) {
    for (Ease e : kAll) {
        // Custom is not in the table, so a parse that reports success without writing its result
        // fails the comparison.
        Ease parsed = Ease::Custom;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    Ease untouched = Ease::OutQuad;
    // The text begins with a valid name, so matching by prefix would wrongly accept it; a failed
    // parse must leave the output as it was.
    EXPECT_FALSE(ParseEase("OutQuadratic", untouched));
    EXPECT_EQ(untouched, Ease::OutQuad);
}

TEST(EaseCurveTest, KeysWithTangentsAndSampledFunctions) {
    // Two keys with slope 1 are the straight line; with slope 0 the smoothstep.
    EaseCurve line({{0, 0, 1, 1}, {1, 1, 1, 1}});
    EaseCurve smooth({{1, 1, 0, 0}, {0, 0, 0, 0}});  // unsorted on purpose
    for (float t : {0.2f, 0.5f, 0.8f}) {
        EXPECT_NEAR(line.Evaluate(t), t, 1e-6f);
        EXPECT_NEAR(smooth.Evaluate(t), t * t * (3 - 2 * t), 1e-6f);
    }
    // Outside the keys the curve holds the value of the nearest end instead of extrapolating.
    EXPECT_EQ(smooth.Evaluate(-1), 0.0f);
    EXPECT_EQ(smooth.Evaluate(2), 1.0f);

    EaseCurve sampled = EaseCurve::Sampled([](float t) { return EaseValue(Ease::OutBack, t); }, 32);
    // The wide tolerance allows for the error of rebuilding the curve from 32 samples.
    for (float t = 0; t <= 1; t += 0.07f) EXPECT_NEAR(sampled.Evaluate(t), EaseValue(Ease::OutBack, t), 2e-3f);

    EaseSetting custom{Ease::Custom, smooth};
    EXPECT_NEAR(custom.Evaluate(0.25f), smooth.Evaluate(0.25f), 1e-7f);
    EXPECT_NEAR(EaseSetting{}.Evaluate(0.5f), 0.75f, 1e-6f);  // default OutQuad
}

}  // namespace
