// Ropes that sleep: left alone they stop being solved, and sleeping changes nothing a player sees
// or plays against (a ball meets a sleeping rope as it would a rope that never slept, and the rope
// wakes from where it lay).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RopeRig.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class RopeSleep : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -25, 0});
        Physics::ResetCollisionMatrix();
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

float MaxDistance(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, (a[i] - b[i]).Length());
    return a.size() == b.size() ? d : 1e9f;
}

// The same drop onto a rope that has slept and onto one that never may: the ball's path is the same.
TEST_F(RopeSleep, BallMeetsASleepingRopeAsAnAwakeOne) {
    for (float x : {-0.7f, 0.0f, 0.4f}) {
        SCOPED_TRACE(x);
        std::vector<Vec3> paths[2];
        for (int sleeps = 0; sleeps < 2; ++sleeps) {
            hoptest::LoadEmptyScene(dir_);
            Physics::SetGravity({0, -25, 0});
            rig::Solver()->SetRopeSleepSteps(sleeps ? 10 : 0);
            rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
            rig::Step(30);
            EXPECT_EQ(t.rope->Asleep(), sleeps == 1);
            Rigidbody* ball = rig::MakeBall({x, 4, 0});
            for (int i = 0; i < 150; ++i) {
                rig::Step();
                paths[sleeps].push_back(ball->Position());
            }
            EXPECT_TRUE(t.rope->IsTouching(ball));
            EXPECT_FALSE(t.rope->Asleep()) << "a rope carrying a ball stays awake";
        }
        EXPECT_LT(MaxDistance(paths[0], paths[1]), 1e-4f);
    }
}

// After a launch the rope swings, settles and sleeps; a pin pulled again wakes it from where it lay.
TEST_F(RopeSleep, SettlesAfterALaunchAndWakesWithoutAJump) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = rig::MakeBall({0, 0.8f, 0});
    rig::Step(100);
    for (int i = 1; i <= 10; ++i) {
        t.pin->SetPosition(t.pinRest + Vec3{0, -0.1f * static_cast<float>(i), 0});
        rig::Step();
    }
    Vec3 a, b;
    rig::LaunchBesideFreeFlight(t, ball, t.pinRest, a, b);
    EXPECT_LT((a - b).Length(), 1e-4f) << "the launch itself is untouched";
    Destroy(ball->GetGameObject());  // gone before it falls back
    int steps = 0;
    while (!t.rope->Asleep() && steps < 500) {
        rig::Step();
        ++steps;
    }
    ASSERT_TRUE(t.rope->Asleep()) << "still swinging after 10 s";
    EXPECT_LT(steps, 250) << "a launched rope settles within 5 s";
    const std::vector<Vec3> lying = t.rope->Particles();
    rig::Step(20);
    EXPECT_EQ(MaxDistance(lying, t.rope->Particles()), 0.0f) << "a sleeping rope does not move";

    t.pin->SetPosition(t.pinRest + Vec3{0, -0.02f, 0});
    rig::Step();
    EXPECT_FALSE(t.rope->Asleep());
    EXPECT_EQ(MaxDistance(lying, t.rope->StepStartParticles()), 0.0f) << "woken from where it lay";
    EXPECT_LT(MaxDistance(lying, t.rope->Particles()), 0.03f) << "no jump";
}

}  // namespace
