/*
 * Builds a small joystick canvas from templates and checks how a displacement becomes a knob
 * position, a line and two circles. CalculatePosition moves the knob at once, while the line and
 * circles are read after a frame has run. Reset lets the knob return over several frames and then
 * hides the joystick, ForceReset puts it back within the call and leaves it shown, and
 * ResetTweener stops a return that is under way.
 */
#include <gtest/gtest.h>

#include "controls/VirtualJoystick.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

using namespace Root::Scripts::Control;

namespace {

class VirtualJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("t/Circle.json", R"({"name": "Circle", "components": [{"type": "ShapeRenderer"}]})");
        // 192 reference pixels are one world unit with the default UI view (ortho size 5 on 1920 px).
        dir_.Write("t/Joystick.json", R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
            {"name": "Base", "components": [{"type": "RectTransform"}]},
            {"name": "Knob", "components": [{"type": "RectTransform"}]},
            {"name": "Line", "components": [{"type": "LineRenderer"}]},
            {"name": "Joystick", "components": [{"type": "VirtualJoystick",
                "lineRenderer": "../Line", "nonMovablePart": "../Base", "movablePart": "../Knob",
                "step": 0.25, "minX": 100, "maxX": -100, "minY": 0, "maxY": -300,
                "movableCircle": "t/Circle", "nonMovableCircle": "t/Circle",
                "scaleMovableCircle": [0.5, 1.5], "scaleNonMovableCircle": [1, 2],
                "minLength": 0, "maxLength": 2, "minWidthTrail": 0.1, "maxWidthTrail": 0.5}]}]})");
        hoptest::LoadEmptyScene(dir_);
        // The instance pointer is read only after the template is instantiated, since the joystick
        // comes from there.
        ASSERT_TRUE(hop::Instantiate(hop::Resources::Load<hop::Template>("t/Joystick")));
        j_ = VirtualJoystick::Instance();
        ASSERT_TRUE(j_);
    }
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
    VirtualJoystick* j_ = nullptr;
};

TEST_F(VirtualJoystickTest, KnobFollowsTheDisplacementWithinFullDeflection) {
    struct Case {
        hop::Vec2 d, knob;
    };
    // x is held to -1..1 and scaled by 100, y to 0..1 and scaled by -300. So {0.5, 0.5} gives {50,
    // -150}, and {-2, 3} stops at {-100, -300}. An upward pull moves the knob down, and a negative
    // y leaves it at 0.
    for (Case c : {Case{{0.5f, 0.5f}, {50, -150}}, Case{{-2, 3}, {-100, -300}}, Case{{0, -1}, {0, 0}},
                   Case{{1, 1}, {100, -300}}}) {
        j_->CalculatePosition(c.d);
        hop::Vec2 k = j_->Knob()->AnchoredPosition();
        EXPECT_FLOAT_EQ(k.x, c.knob.x) << c.d.x << "," << c.d.y;
        EXPECT_FLOAT_EQ(k.y, c.knob.y) << c.d.x << "," << c.d.y;
    }
}

TEST_F(VirtualJoystickTest, LineAndCirclesGrowWithDistanceAndVanishWhenClose) {
    j_->ShowCircles();
    j_->CalculatePosition({0, 1});  // 300 px = 1.5625 units below the base
    hoptest::RunFrames(1, 0.02f);
    auto* line =
        j_->GetGameObject()->GetTransform().Parent()->Find("Line")->GetGameObject()->GetComponent<hop::LineRenderer>();
    // 6.25 steps fit into the distance, and only the whole ones count.
    EXPECT_EQ(line->PositionCount(), 6);  // 1.5625 / 0.25
    // The share of maxLength, 0.78125, drives each size between its minimum and maximum: the
    // movable circle gets 1.28125, the other 1.78125, and the line's start width 0.4125.
    float s = 1.5625f / 2;
    EXPECT_NEAR(j_->MovableCircle()->GetTransform().LocalScale().x, 0.5f + s, 1e-4f);
    EXPECT_NEAR(j_->NonMovableCircle()->GetTransform().LocalScale().x, 1 + s, 1e-4f);
    EXPECT_NEAR(line->StartWidth(), 0.1f + s * 0.4f, 1e-4f);
    EXPECT_FLOAT_EQ(line->EndWidth(), 0.1f);
    EXPECT_NEAR(j_->MovableCircle()->GetTransform().Position().y, -1.5625f, 1e-4f) << "point 0 is at the knob";

    // 60 / 192 = 0.3125 units, which is only 1.25 steps of 0.25, so the line is emptied and the
    // circles fall back to their smallest scale.
    j_->CalculatePosition({0, 0.2f});  // 60 px: closer than two steps
    hoptest::RunFrames(1, 0.02f);
    EXPECT_EQ(line->PositionCount(), 0);
    EXPECT_FLOAT_EQ(j_->MovableCircle()->GetTransform().LocalScale().x, 0.5f);
    EXPECT_NEAR(j_->MovableCircle()->GetTransform().Position().y, 0, 1e-5f) << "both circles at the base";
}

TEST_F(VirtualJoystickTest, ResetReturnsTheKnobThenHidesForceResetKeepsCircles) {
    j_->ShowCircles();
    j_->CalculatePosition({0, 1});
    j_->ForceReset();
    // No frame has run since ForceReset, so the knob must have moved within the call.
    EXPECT_FLOAT_EQ(j_->Knob()->AnchoredPosition().y, 0);
    EXPECT_TRUE(j_->IsShown());
    EXPECT_TRUE(j_->MovableCircle()->ActiveSelf());
    j_->CalculatePosition({0, 1});
    j_->Reset();
    // 0.06 s is too short for the return to end; the ten frames below bring it to 0.26 s, by when
    // it must be over.
    hoptest::RunFrames(3, 0.02f);
    EXPECT_TRUE(j_->IsShown()) << "still returning";
    hoptest::RunFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(j_->Knob()->AnchoredPosition().y, 0);
    EXPECT_FALSE(j_->IsShown());
    EXPECT_FALSE(j_->MovableCircle()->ActiveSelf());
    // A new pull cancels a running return so its hide never happens.
    j_->ShowCircles();
    j_->CalculatePosition({0, 1});
    j_->Reset();
    j_->ResetTweener();
    // 0.4 s is longer than the 0.26 s in which the return above ended and hid the joystick, so a
    // hide still pending would show here.
    hoptest::RunFrames(20, 0.02f);
    EXPECT_TRUE(j_->IsShown());
}

}  // namespace
