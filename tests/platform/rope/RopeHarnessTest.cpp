// Bounds the rope must keep with the game's ball: catching drops and fast arrivals, coming to rest,
// holding the ball on a pulled pin, and letting a launched ball go untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "RopeRig.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class RopeHarness : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -9.81f, 0});
        Physics::ResetCollisionMatrix();
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

struct DropCase {
    float height;  // of the ball's lowest point above the end pins
    float x;
    float gravity;    // the harness's 9.81 and the game scene's 25
    int settleSteps;  // steps the empty rope runs before the ball appears
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << "drop from " << c.height << " at x " << c.x << ", gravity " << c.gravity << ", " << c.settleSteps
        << " empty steps";
}

std::vector<DropCase> DropCases() {
    std::vector<DropCase> out;
    for (float g : {9.81f, 25.0f})
        for (int settle : {0, 1})
            for (float h : {1.0f, 3.0f, 6.0f})
                for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) out.push_back({h, x, g, settle});
    return out;
}

class RopeDrop : public RopeHarness, public ::testing::WithParamInterface<DropCase> {};

// Drops the ball and runs 3 s, checking every step that it stays on the rope's upper side.
void DropAndWatch(const DropCase& c, rig::Trampoline& t, Rigidbody*& ball, Vec3& before) {
    Physics::SetGravity({0, -c.gravity, 0});
    t = rig::MakeTrampoline({0, 0, 0});
    rig::Step(c.settleSteps);
    ball = rig::MakeBall({c.x, c.height + rig::kBallRadius, 0});
    for (int i = 0; i < 150; ++i) {
        rig::Step();
        Vec3 p = ball->Position();
        float ropeY = rig::RopeYAt(*t.rope, p.x);
        ASSERT_FALSE(std::isnan(ropeY)) << "ball left the rope's span at step " << i;
        ASSERT_GT(p.y, ropeY) << "ball went through the rope at step " << i;
        if (i == 149 - 5) before = p;
    }
}

TEST_P(RopeDrop, Caught) {
    rig::Trampoline t;
    Rigidbody* ball = nullptr;
    Vec3 before;
    DropAndWatch(GetParam(), t, ball, before);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(t.rope->IsTouching(ball));
    EXPECT_GT(rig::Gap(*t.rope, ball->Position()), -0.01f) << "sank into the rope";
}

TEST_P(RopeDrop, AtRestAfterThreeSeconds) {
    rig::Trampoline t;
    Rigidbody* ball = nullptr;
    Vec3 before;
    DropAndWatch(GetParam(), t, ball, before);
    if (HasFatalFailure()) return;
    EXPECT_LT((ball->Position() - before).Length(), 1e-3f) << "still moving over the last 0.1 s";
    EXPECT_LT(ball->Velocity().Length(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(HeightsPlacesGravities, RopeDrop, ::testing::ValuesIn(DropCases()),
                         [](const ::testing::TestParamInfo<DropCase>& p) {
                             const DropCase& c = p.param;
                             std::string name = "h" + std::to_string(static_cast<int>(c.height)) + "_x" +
                                                std::to_string(static_cast<int>(std::lround(c.x * 10 + 10))) + "_g" +
                                                std::to_string(static_cast<int>(c.gravity)) + "_s" +
                                                std::to_string(c.settleSteps);
                             return name;
                         });

// Seats the ball on the pin's V and returns it.
Rigidbody* SeatBall(const rig::Trampoline& t) {
    Rigidbody* ball = rig::MakeBall({t.pinRest.x, 0.5f + rig::kBallRadius, 0});
    rig::Step(150);
    return ball;
}

TEST_F(RopeHarness, BallStaysOnThePinWhilePulledDown) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = SeatBall(t);
    Vec3 rest = t.pin->Position();
    float worst = 0;
    for (int i = 1; i <= 25; ++i) {  // one unit down over 0.5 s
        t.pin->SetPosition(rest + Vec3{0, -static_cast<float>(i) / 25.0f, 0});
        rig::Step();
        worst = std::max(worst, std::fabs(ball->Position().x - t.pin->Position().x));
        ASSERT_GT(ball->Position().y, t.pin->Position().y) << "ball below the pin at step " << i;
    }
    rig::Step(25);
    EXPECT_LT(worst, 0.05f);
    EXPECT_LT(std::fabs(ball->Position().x - t.pin->Position().x), 0.01f);
    // Seated in the V on both sides of the pin: touching the rope, not sunk into it.
    EXPECT_TRUE(t.rope->IsTouching(ball));
    EXPECT_GT(rig::Gap(*t.rope, ball->Position()), -0.01f);
    EXPECT_LT(rig::Gap(*t.rope, ball->Position()), 0.01f);
}

// A pin yanked down in a few steps and then held: the rope's two sides stay straight lines (a
// coarse solve leaves them in a sawtooth that the drawn rope shows).
TEST_F(RopeHarness, YankedRopeKeepsStraightSides) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = SeatBall(t);
    Vec3 rest = t.pin->Position();
    const auto& x = t.rope->Particles();
    const size_t pin = static_cast<size_t>(t.rope->ControlParticle());
    float worst = 0;
    for (int i = 1; i <= 30; ++i) {
        t.pin->SetPosition(rest + Vec3{0, -0.2f * static_cast<float>(std::min(i, 5)), 0});
        rig::Step();
        const float reach = rig::kBallRadius + rig::kRopeThickness + 0.05f;
        for (size_t k = 1; k + 1 < x.size(); ++k) {
            if (k == pin || (x[k] - ball->Position()).Length() < reach) continue;
            worst = std::max(worst, (x[k] - (x[k - 1] + x[k + 1]) * 0.5f).Length());
        }
    }
    EXPECT_LT(worst, 0.01f);
}

// A pin moved sideways at rest height, towards an end pin, leaves that half of the rope slack:
// it lies straight between the two pins instead of buckling.
TEST_F(RopeHarness, PinMovedTowardsAnEndPinLeavesTheSlackHalfStraight) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    rig::Step(5);
    Vec3 rest = t.pin->Position();
    for (int i = 1; i <= 10; ++i) {
        t.pin->SetPosition(rest + Vec3{-0.07f * static_cast<float>(i), 0, 0});
        rig::Step();
    }
    rig::Step(30);
    const auto& x = t.rope->Particles();
    const size_t pin = static_cast<size_t>(t.rope->ControlParticle());
    const Vec3 a = x.front(), b = x[pin];
    float worst = 0;
    for (size_t k = 1; k < pin; ++k) {
        Vec3 ab = b - a, ak = x[k] - a;
        float off = std::fabs(ab.x * ak.y - ab.y * ak.x) / ab.Length();  // distance from the line a-b
        worst = std::max(worst, off);
        EXPECT_GE(x[k].x, a.x - 0.01f);
        EXPECT_LE(x[k].x, b.x + 0.01f) << "particle " << k << " folded back past the pin";
    }
    EXPECT_LT(worst, 0.01f);
}

class RopeArrival : public RopeHarness, public ::testing::WithParamInterface<float> {};

TEST_P(RopeArrival, FastBallIsCaughtNeverThrough) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    const float speed = GetParam();
    // Arriving at the given speed, slightly slanted, from just above the rope.
    Rigidbody* ball = rig::MakeBall({0.4f, 0.9f, 0});
    ball->SetVelocity(Vec3{0.15f, -1, 0}.Normalized() * speed);
    for (int i = 0; i < 100; ++i) {
        rig::Step();
        Vec3 p = ball->Position();
        float ropeY = rig::RopeYAt(*t.rope, p.x);
        if (!std::isnan(ropeY)) ASSERT_GT(p.y, ropeY) << "through the rope at step " << i;
        else ASSERT_GT(p.y, 0.0f) << "off the rope's end below it at step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, RopeArrival, ::testing::Values(10.0f, 20.0f, 30.0f, 40.0f));

TEST_F(RopeHarness, LaunchFromAFullyPulledRopeFollowsFreeFlight) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = SeatBall(t);
    Vec3 rest = t.pin->Position();
    for (int i = 1; i <= 25; ++i) {
        t.pin->SetPosition(rest + Vec3{0, -static_cast<float>(i) / 25.0f, 0});
        rig::Step();
    }
    rig::Step(25);
    Vec3 a, b;
    rig::LaunchBesideFreeFlight(t, ball, rest, a, b);
    EXPECT_LT((a - b).Length(), 0.01f);
}

// A throw too weak to leave the rope (a pull of almost nothing, sideways or slightly down): the
// rope stays under the ball, which falls back into it instead of through it.
struct WeakThrow {
    float pullDown;  // pin below rest when thrown
    Vec3 velocity;
};

void PrintTo(const WeakThrow& c, std::ostream* os) {
    *os << "pulled " << c.pullDown << ", thrown at (" << c.velocity.x << ", " << c.velocity.y << ")";
}

class RopeWeakThrow : public RopeHarness, public ::testing::WithParamInterface<WeakThrow> {};

TEST_P(RopeWeakThrow, BallFallsBackIntoTheRope) {
    const WeakThrow& c = GetParam();
    Physics::SetGravity({0, -25, 0});
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = SeatBall(t);
    Vec3 rest = t.pin->Position();
    t.pin->SetPosition(rest + Vec3{0, -c.pullDown, 0});
    rig::Step(10);
    ball->SetVelocity({});
    ball->AddForce(c.velocity, ForceMode::VelocityChange);
    for (int i = 0; i < 75; ++i) {
        if (i == 3) t.pin->SetPosition(rest);
        rig::Step();
        Vec3 p = ball->Position();
        float ropeY = rig::RopeYAt(*t.rope, p.x);
        ASSERT_FALSE(std::isnan(ropeY)) << "off the rope's span at step " << i;
        ASSERT_GT(p.y, ropeY) << "through the rope at step " << i;
    }
    EXPECT_TRUE(t.rope->IsTouching(ball));
}

INSTANTIATE_TEST_SUITE_P(Throws, RopeWeakThrow,
                         ::testing::Values(WeakThrow{0.01f, {1.6f, -0.25f, 0}}, WeakThrow{0.01f, {-1.6f, 0.1f, 0}},
                                           WeakThrow{0.1f, {0, 2.5f, 0}}, WeakThrow{0.1f, {1.5f, 1.5f, 0}},
                                           WeakThrow{0.2f, {0.5f, 5.0f, 0}}));

TEST_F(RopeHarness, BallInTheRopeAgainstAWallRestsOnBoth) {
    // The pin is set off centre and a wall stands in the V's right side: the ball's seat is
    // against the wall, held there by the rope.
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    t.pin->SetPosition({0.6f, -0.25f, 0});
    t.rope->Rebind();
    const float wallFace = 0.8f, limit = wallFace - rig::kBallRadius;
    rig::MakeBox({wallFace + 0.5f, 0.5f, 0}, {1, 2, 1});
    Rigidbody* ball = rig::MakeBall({0.3f, 1.0f, 0});
    ball->SetVelocity({2, 0, 0});  // thrown at the wall
    for (int i = 0; i < 150; ++i) {
        rig::Step();
        Vec3 p = ball->Position();
        // The world lets a ball into a wall by up to one step's travel before it pushes it out.
        ASSERT_LT(p.x, limit + 0.05f) << "into the wall at step " << i;
        float ropeY = rig::RopeYAt(*t.rope, p.x);
        ASSERT_FALSE(std::isnan(ropeY));
        ASSERT_GT(p.y, ropeY) << "through the rope at step " << i;
    }
    EXPECT_LT(ball->Velocity().Length(), 0.05f);
    EXPECT_NEAR(ball->Position().x, limit, 0.01f);
    EXPECT_TRUE(t.rope->IsTouching(ball));
    EXPECT_GT(rig::Gap(*t.rope, ball->Position()), -0.01f);
}

TEST_F(RopeHarness, RopeReportsTheBallLyingInIt) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    int entered = 0;
    struct Counter {
        int* n;
        void On(Rigidbody*) { ++*n; }
    } counter{&entered};
    t.rope->BodyEntered.Subscribe<&Counter::On>(&counter);
    Rigidbody* ball = SeatBall(t);
    EXPECT_TRUE(t.rope->IsTouching(ball));
    EXPECT_EQ(entered, 1);
    t.rope->BodyEntered.Unsubscribe<&Counter::On>(&counter);
}

}  // namespace

namespace {

// A one-way rope lets a ball through from below and catches it when it falls back from above.
TEST_F(RopeHarness, BallFromBelowPassesUpThroughAndIsCaughtFallingBack) {
    hop::Physics::SetGravity({0, -25, 0});
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    hop::Rigidbody* ball = rig::MakeBall({0, -3, 0});
    ball->SetVelocity({0, 16, 0});
    float highest = -10;
    bool passedThrough = false;
    for (int i = 0; i < 200; ++i) {
        rig::Step();
        float y = ball->Position().y;
        highest = std::max(highest, y);
        if (y > 1) passedThrough = true;
    }
    EXPECT_TRUE(passedThrough) << "highest " << highest;
    EXPECT_GT(ball->Position().y, -0.6f) << "caught on the way down";
    EXPECT_LT(ball->Velocity().Length(), 0.5f);
    EXPECT_TRUE(t.rope->IsTouching(ball));

    t.rope->SetOneWay(false);
    hop::Rigidbody* second = rig::MakeBall({1.0f, -3, 0});
    second->SetVelocity({0, 16, 0});
    for (int i = 0; i < 60; ++i) rig::Step();
    EXPECT_LT(second->Position().y, 0) << "a two-way rope stops it from below";
}

}  // namespace
