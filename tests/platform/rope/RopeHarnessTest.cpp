// Bounds the rope must keep with the game's ball: catching drops and fast arrivals, coming to rest,
// holding the ball on a pulled pin, and letting a launched ball go untouched.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "support/TestSupport.h"
#include "RopeRig.h"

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
};

class RopeDrop : public RopeHarness, public ::testing::WithParamInterface<DropCase> {};

TEST_P(RopeDrop, CaughtAndAtRestAfterThreeSeconds) {
    const DropCase c = GetParam();
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = rig::MakeBall({c.x, c.height + rig::kBallRadius, 0});
    Vec3 last;
    for (int i = 0; i < 150; ++i) {
        rig::Step();
        Vec3 p = ball->Position();
        float ropeY = rig::RopeYAt(*t.rope, p.x);
        ASSERT_FALSE(std::isnan(ropeY)) << "ball left the rope's span at step " << i;
        ASSERT_GT(p.y, ropeY) << "ball went through the rope at step " << i;
        if (i == 149 - 5) last = p;
    }
    Vec3 p = ball->Position();
    EXPECT_LT((p - last).Length(), 1e-3f) << "still moving over the last 0.1 s";
    EXPECT_LT(ball->Velocity().Length(), 0.01f);
    EXPECT_GT(rig::Gap(*t.rope, p), -0.01f) << "sank into the rope";
}

INSTANTIATE_TEST_SUITE_P(HeightsAndPlaces, RopeDrop,
                         ::testing::Values(DropCase{1, -1}, DropCase{1, -0.5f}, DropCase{1, 0}, DropCase{1, 0.5f},
                                           DropCase{1, 1}, DropCase{3, -1}, DropCase{3, -0.5f}, DropCase{3, 0},
                                           DropCase{3, 0.5f}, DropCase{3, 1}, DropCase{6, -1}, DropCase{6, -0.5f},
                                           DropCase{6, 0}, DropCase{6, 0.5f}, DropCase{6, 1}));


TEST_F(RopeHarness, DebugTrace) {
    float x0 = std::getenv("DX") ? std::atof(std::getenv("DX")) : 0.5f;
    float h0 = std::getenv("DH") ? std::atof(std::getenv("DH")) : 1.0f;
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    rig::Tune(); rig::TuneRope(t.rope);
    Rigidbody* ball = rig::MakeBall({x0, h0 + rig::kBallRadius, 0});
    for (int i = 0; i < 150; ++i) {
        rig::Step();
        Vec3 p = ball->Position();
        if (i % (std::getenv("EV") ? std::atoi(std::getenv("EV")) : 3) == 0) printf("%3d x=%.4f y=%.4f vx=%.3f vy=%.3f gap=%.4f ropeMid=%.4f sub=%d touch=%d\n", i, p.x, p.y, ball->Velocity().x, ball->Velocity().y, rig::Gap(*t.rope, p), t.rope->Particles()[12].y, rig::Solver()->LastSubsteps(), t.rope->IsTouched());
    }
}
}
