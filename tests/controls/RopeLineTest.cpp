// The drawn rope follows the frame between physics steps, as the bodies do, and is drawn where it is
// after a rebuild or a jump.

#include <gtest/gtest.h>

#include <vector>

#include "controls/RopeLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/physics/Physics.h"
#include "platform/rope/RopeRig.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;
using Root::Scripts::Control::RopeLine;

namespace {

// Each test starts with a trampoline at the origin whose rope has run five steps. The line sits on
// a child of the rope's object, and Engine::Frame advances rope and line together.
class RopeLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::ResetEngine();
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -9.81f, 0});
        t_ = rig::MakeTrampoline({0, 0, 0});
        GameObject* drawn = rig::S().CreateObject("Line", &t_.rope->GetTransform());
        line_ = drawn->AddComponent<LineRenderer>();
        drawn->AddComponent<RopeLine>();
        rig::Step(5);
    }
    void TearDown() override { Engine::Reset(); }
    // Pulls the control pin down a little more in each of n frames of one step each.
    void Pull(int n) {
        for (int i = 0; i < n; ++i) {
            t_.pin->SetPosition(t_.pin->Position() - Vec3{0, 0.04f, 0});
            Engine::Frame(0.02f);
        }
    }
    void ExpectDrawnAsItIs() const {
        const auto& now = t_.rope->Particles();
        // The sizes must match before the loop indexes both lists by i.
        ASSERT_EQ(line_->points.size(), now.size());
        for (size_t i = 0; i < now.size(); ++i) EXPECT_LT((line_->points[i] - now[i]).Length(), 1e-6f) << i;
    }

    hoptest::TempDir dir_;
    rig::Trampoline t_;
    LineRenderer* line_ = nullptr;
};

TEST_F(RopeLineTest, DrawnHalfwayBetweenTheLastTwoStepShapesHalfwayIntoTheNextStep) {
    Pull(10);
    // A copy, because the vector behind Particles() changes when the next step runs.
    std::vector<Vec3> before = t_.rope->Particles();
    t_.pin->SetPosition(t_.pin->Position() - Vec3{0, 0.04f, 0});
    // A step is 0.02 s, so 0.03 s leaves 0.01 s over, which is half a step and a fraction of 0.5.
    Engine::Frame(0.03f);  // one step, then half of the next one unstepped
    ASSERT_NEAR(Time::StepFraction(), 0.5f, 1e-3f);
    const auto& after = t_.rope->Particles();
    ASSERT_EQ(line_->points.size(), after.size());
    float moved = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        moved = std::max(moved, (after[i] - before[i]).Length());
        EXPECT_LT((line_->points[i] - (before[i] + after[i]) * 0.5f).Length(), 1e-5f) << "particle " << i;
    }
    // Without this a rope that stood still would pass, since the midpoint of two equal shapes is
    // that same shape.
    EXPECT_GT(moved, 0.03f) << "the rope moved in the step";
}

TEST_F(RopeLineTest, DrawnWhereItIsAfterARebuildOrAJump) {
    Pull(10);
    t_.pin->SetPosition(t_.pinRest);
    t_.rope->Rebind();
    // 0.005 s of a 0.02 s step gives a fraction of 0.25, so a line still blending from the pulled
    // shape would be visibly off.
    Engine::Frame(0.005f);  // no step
    ASSERT_GT(Time::StepFraction(), 0.1f);
    ExpectDrawnAsItIs();

    t_.root->GetTransform().SetPosition({6, 0, 0});
    // The 0.005 s left from the frame above plus 0.03 s makes one step and 0.015 s over, a
    // fraction of 0.75.
    Engine::Frame(0.03f);
    ASSERT_GT(Time::StepFraction(), 0.1f);
    ExpectDrawnAsItIs();
}

TEST_F(RopeLineTest, ASecondLineOfTheRopeHoldsTheSamePointsEveryFrame) {
    GameObject* outline = rig::S().CreateObject("Outline", &line_->GetGameObject()->GetTransform());
    auto* second = outline->AddComponent<LineRenderer>();
    outline->AddComponent<RopeLine>();
    // The leftover time grows to 0.01 s, then 0.015 s, and the last frame takes it to 0.045 s. The
    // three frames thus hold one step, none and two.
    for (float dt : {0.03f, 0.005f, 0.03f}) {
        Pull(1);
        Engine::Frame(dt);
        ASSERT_EQ(second->points.size(), line_->points.size());
        for (size_t i = 0; i < second->points.size(); ++i) EXPECT_EQ(second->points[i], line_->points[i]) << i;
    }
}

TEST_F(RopeLineTest, AStillRopeIsDrawnWhereItIsAlsoAfterItsLineWasChanged) {
    // The bound is 18 s of game time, so a rope that never falls asleep fails the next line
    // instead of hanging the test.
    for (int i = 0; i < 600 && !t_.rope->Asleep(); ++i) Engine::Frame(0.03f);
    ASSERT_TRUE(t_.rope->Asleep());
    Engine::Frame(0.03f);
    ExpectDrawnAsItIs();
    // The rope is asleep and gives no new shape, yet the next frame must overwrite this changed
    // point.
    line_->points[3] += Vec3{0, 1, 0};
    Engine::Frame(0.005f);
    ExpectDrawnAsItIs();
}

TEST_F(RopeLineTest, FramesBetweenStepsAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    // Buffers that are made on first use are filled here, before counting starts.
    Pull(3);
    hoptest::AllocationCounter::Start();
    // 60 frames of 1/60 s hold about 50 steps of 0.02 s, so frames with and without a step are
    // both counted.
    for (int i = 0; i < 60; ++i) {
        t_.pin->SetPosition(t_.pin->Position() - Vec3{0, 0.01f, 0});
        Engine::Frame(1.0f / 60.0f);
    }
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
}

}  // namespace
