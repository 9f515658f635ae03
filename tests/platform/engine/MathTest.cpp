/*
 * Checks the conventions of the engine's math types with known values: the order and direction of
 * rotations, Euler angles in degrees, the range of wrapped angles, hex colours, and what happens
 * on zero lengths, empty spans and t outside 0 to 1. Most comparisons allow a small error, but
 * Quat::Euler is compared bit for bit with the product of its axis turns.
 */
#include "platform/engine/Math.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

using namespace hop;

namespace {

// The tolerance is absolute and the same for each axis, so it suits short vectors and differences
// of angles in degrees, not large coordinates.
void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 2e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 2e-3f) << what;
    EXPECT_NEAR(got.z, want.z, 2e-3f) << what;
}

// Euler angles come back as given (each in [0, 360)) away from the x = +-90 degree pole, where the
// y and z turns are one and the same and y takes all of it.
TEST(MathTest, EulerAnglesComeBackAsGiven) {
    struct Case {
        Vec3 in, out;
    };
    // At x = 90 the z turn counts against y: 30 and 20 come back as y = 30 - 20 = 10 and z = 0. At
    // x = -90 it adds to y: 0 + 45 = 45. A negative angle comes back with 360 added, so -30
    // becomes 330.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{0, 0, 90}, {0, 0, 90}},         {{0, 0, -90}, {0, 0, 270}},
        {{30, 40, 50}, {30, 40, 50}}, {{-30, 200, 10}, {330, 200, 10}}, {{0, 0, 720}, {0, 0, 0}},
        {{90, 0, 0}, {90, 0, 0}},     {{90, 30, 20}, {90, 10, 0}},      {{-90, 0, 45}, {270, 45, 0}},
    };
    for (const Case& c : cases) {
        Vec3 got = Quat::Euler(c.in).EulerAngles();
        // 360 and 0 are the same angle: compare on the circle.
        Vec3 d{std::remainder(got.x - c.out.x, 360.0f), std::remainder(got.y - c.out.y, 360.0f),
               std::remainder(got.z - c.out.z, 360.0f)};
        ExpectNear(d, {0, 0, 0}, "Euler round trip");
        EXPECT_TRUE(got.x >= 0 && got.x < 360 && got.y >= 0 && got.y < 360 && got.z >= 0 && got.z < 360);
    }
}

// Euler is the product of its three axis turns bit for bit, signed zeros included: a turn's tween
// writes Euler's answer every step and play is compared by its bits.
TEST(MathTest, EulerIsItsAxisTurnsBitForBit) {
    // Both zeros, numbers too small for a normal float, quarter and half turns and more than one
    // turn; all 17 values on three axes make 4913 combinations.
    const float angles[] = {0.0f,   -0.0f,  1e-40f, -1e-40f, 0.5f,   -0.5f,  30.0f,   -30.0f, 90.0f,
                            -90.0f, 179.9f, 180.0f, -180.0f, 359.0f, 360.0f, -360.0f, 1234.5f};
    // Copies the raw bytes because == on floats holds 0 and -0 equal, which would hide a lost
    // sign.
    auto bits = [](const Quat& q) {
        uint32_t b[4];
        std::memcpy(b, &q, sizeof b);
        return std::array<uint32_t, 4>{b[0], b[1], b[2], b[3]};
    };
    for (float x : angles)
        for (float y : angles)
            for (float z : angles) {
                // The rightmost turn applies first: z, then x, then y. Another order of the same
                // factors is another rotation.
                const Quat want =
                    Quat::AngleAxis(y, {0, 1, 0}) * Quat::AngleAxis(x, {1, 0, 0}) * Quat::AngleAxis(z, {0, 0, 1});
                ASSERT_EQ(bits(Quat::Euler(x, y, z)), bits(want)) << x << " " << y << " " << z;
            }
}

TEST(MathTest, RotationsTurnVectorsAsTheConventionSays) {
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3{1, 0, 0}, {0, 1, 0}, "z turns x toward y");
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3{0, 1, 0}, {0, 0, 1}, "x turns y toward z");
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3{0, 0, 1}, {1, 0, 0}, "y turns z toward x");
    // z first, then x: (1,0,0) -> (0,1,0) -> (0,0,1)
    ExpectNear(Quat::Euler(90, 0, 90) * Vec3{1, 0, 0}, {0, 0, 1}, "z applies before x");
    Quat q = Quat::Euler(10, 70, -30);
    ExpectNear(q.Inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3}, "inverse undoes");
    EXPECT_NEAR(Quat::Angle(Quat::Identity(), Quat::Euler(0, 0, 90)), 90, 1e-3f);
    EXPECT_NEAR(Quat::Angle(q, Quat(-q.x, -q.y, -q.z, -q.w)), 0, 1e-3f) << "q and -q are one rotation";
    EXPECT_EQ(Quat(0, 0, 0, 0).Normalized(), Quat::Identity()) << "a zero quaternion is no rotation";
}

TEST(MathTest, SlerpGoesTheShortWayAndClampsT) {
    // The two are 20 degrees apart through 0 and 340 the other way, so the halfway point must be
    // 0. A t of -1 or 2 stops at the nearer end.
    Quat a = Quat::Euler(0, 0, 10), b = Quat::Euler(0, 0, 350);
    EXPECT_NEAR(Quat::Slerp(a, b, 0.5f).EulerAngles().z, 0, 1e-2f) << "through 0, not through 180";
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, -1), a), 0, 1e-2f);
    EXPECT_NEAR(Quat::Angle(Quat::Slerp(a, b, 2), b), 0, 1e-2f);
    Quat c = Quat::Euler(0, 0, 120);
    EXPECT_NEAR(Quat::Slerp(Quat::Identity(), c, 0.25f).EulerAngles().z, 30, 1e-2f);
}

TEST(MathTest, HexColours) {
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // The # may be missing, letters may be of either case, and alpha is 1 when not given. Hex 80
    // is 128 and hex 40 is 64. The short three-digit form is refused.
    const Case cases[] = {
        {"#ff8000", true, {1, 128 / 255.0f, 0, 1}},
        {"FF800040", true, {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"#000", false, {}},
        {"#", false, {}},
        {"#ff80zz", false, {}},
        {"#ff8000ff00", false, {}},
        {nullptr, false, {}},
    };
    for (const Case& k : cases) {
        // Starts as a half-clear grey that no good case yields, so any write on a refused text
        // shows.
        Color got{0.5f, 0.5f, 0.5f, 0.5f};
        EXPECT_EQ(Color::FromHex(k.text, got), k.ok) << (k.text ? k.text : "null");
        EXPECT_EQ(got, k.ok ? k.c : Color(0.5f, 0.5f, 0.5f, 0.5f)) << "a bad text leaves the colour alone";
    }
}

TEST(MathTest, ScalarHelpers) {
    struct Case {
        const char* what;
        float got, want;
    };
    // PingPong(9, 2) repeats every 4, and 9 - 8 = 1 is on the way up. InverseLerp(4, 2, 0) is (0 -
    // 4) / (2 - 4) = 2 before it is clamped to 1. A half turn either way gives +180, not -180.
    const Case cases[] = {
        {"DeltaAngle wraps forward", Mathf::DeltaAngle(350, 10), 20},
        {"DeltaAngle wraps back", Mathf::DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn is +180", Mathf::DeltaAngle(0, -180), 180},
        {"DeltaAngle many turns", Mathf::DeltaAngle(0, 725), 5},
        {"Repeat negative", Mathf::Repeat(-1, 3), 2},
        {"Repeat exact", Mathf::Repeat(6, 3), 0},
        {"PingPong up", Mathf::PingPong(1, 2), 1},
        {"PingPong down", Mathf::PingPong(3, 2), 1},
        {"PingPong far", Mathf::PingPong(9, 2), 1},
        {"MoveTowards step", Mathf::MoveTowards(0, 10, 3), 3},
        {"MoveTowards back", Mathf::MoveTowards(0, -10, 3), -3},
        {"MoveTowards no overshoot", Mathf::MoveTowards(9, 10, 3), 10},
        {"Lerp clamps", Mathf::Lerp(0, 10, 1.5f), 10},
        {"LerpUnclamped does not", Mathf::LerpUnclamped(0, 10, 1.5f), 15},
        {"InverseLerp", Mathf::InverseLerp(2, 4, 3), 0.5f},
        {"InverseLerp of an empty span", Mathf::InverseLerp(2, 2, 3), 0},
        {"InverseLerp clamps", Mathf::InverseLerp(4, 2, 0), 1},
        {"Sign of zero", Mathf::Sign(0), 1},
        {"Clamp", Mathf::Clamp(5.0f, -1.0f, 1.0f), 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.want, 1e-5f) << c.what;
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f)) << "relative for large values";
    EXPECT_EQ(Vec3(0, 0, 0).Normalized(), Vec3{}) << "a zero vector stays zero, not NaN";
    // A length this small counts as zero, so the result is not a unit vector; callers cannot rely
    // on length 1.
    EXPECT_EQ(Vec2(1e-7f, 0).Normalized(), Vec2{});
}

}  // namespace
