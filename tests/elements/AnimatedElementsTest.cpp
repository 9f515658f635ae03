/*
 * Drives the animated level elements frame by frame and checks the transforms they produce.
 * Rotator and Mover loop by themselves once switched on, Shaker answers to contacts, and Flip
 * turns a coin at intervals. The tests set a component's fields first and then advance time with a
 * fixed frame length, so a point in time is simply a number of frames. Several also look at the
 * number of active tweens, to show that an animation has ended or was never started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "elements/Flip.h"
#include "elements/Mover.h"
#include "elements/Rotator.h"
#include "elements/Shaker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/tween/Tweens.h"
#include "support/TestSupport.h"

using namespace hop;
using Root::Scripts::Elements::Flip;
using Root::Scripts::Elements::Mover;
using Root::Scripts::Elements::Rotator;
using Root::Scripts::Elements::Shaker;

namespace {

// One sixteenth of a second is exact in binary, so frame times add up without rounding: 16 frames
// are exactly one second.
constexpr float kDt = 0.0625f;

class AnimatedElementsTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    GameObject* Make(const char* name) { return Engine::ActiveScene()->CreateObject(name); }
    static void Step() { hoptest::RunFrames(1, kDt); }
    hoptest::TempDir dir_;
};

// Turn about z in degrees, in (-180, 180].
float SignedZ(const Transform& t) {
    // Turns the x axis by the rotation and measures where it points, which gives a signed angle: a
    // quarter turn sends it to (0, 1) and yields 90.
    Vec3 right = t.LocalRotation() * Vec3::Right();
    return std::atan2(right.y, right.x) * kRad2Deg;
}

// Brings a difference of two angles back into (-180, 180]. A step from -175 to 175 is 350 as a
// plain difference and -10 after wrapping.
float Wrap(float a) {
    while (a > 180) a -= 360;
    while (a <= -180) a += 360;
    return a;
}

TEST_F(AnimatedElementsTest, RotatorAtMinus360SpinsClockwiseAtAnEvenRateAcrossLoops) {
    GameObject* o = Make("Saw");
    auto* r = o->AddComponent<Rotator>();
    r->SetTR(&o->GetTransform());
    r->SetAngle({0, 0, -360});
    r->SetDuration(2);
    r->SetUse(true);

    // The reference angle is taken after this frame, so the start of the spin does not count as a
    // step.
    Step();  // first frame: the spin starts
    float prev = SignedZ(o->GetTransform());
    // Three full turns: every frame the same clockwise step, also where one pass gives way to the next.
    for (int i = 0; i < static_cast<int>(6 / kDt); ++i) {
        Step();
        float now = SignedZ(o->GetTransform());
        // A full turn in 2 seconds is 180 degrees per second, or 11.25 degrees per frame, negative
        // for clockwise. A pause or jump where the loop restarts would break the even step.
        ASSERT_NEAR(Wrap(now - prev), -180 * kDt, 0.05f) << "frame " << i;
        prev = now;
    }
}

TEST_F(AnimatedElementsTest, RotatorAt90SwingsBetweenItsStartAndNinetyDegrees) {
    GameObject* o = Make("Gate");
    // A start other than zero shows that the swing is added to the item's own orientation.
    o->GetTransform().SetLocalEulerAngles({0, 0, 30});
    auto* r = o->AddComponent<Rotator>();
    r->SetTR(&o->GetTransform());
    r->SetAngle({0, 0, 90});
    r->SetDuration(2);
    r->SetUse(true);

    std::vector<float> z;  // relative to the start orientation; z[i] after i frames of kDt
    z.push_back(0);
    for (int i = 0; i < static_cast<int>(8 / kDt); ++i) {
        Step();
        z.push_back(Wrap(SignedZ(o->GetTransform()) - 30));
    }
    // Holds for each recorded frame, so the swing may not overshoot at either end.
    for (float a : z) {
        EXPECT_GE(a, -0.01f);
        EXPECT_LE(a, 90.01f);
    }
    // Turns seconds into a frame index: 2 seconds are index 32. The half rounds to the nearest
    // frame.
    auto at = [&](float t) { return z[static_cast<size_t>(t / kDt + 0.5f)]; };
    EXPECT_NEAR(at(2), 90, 0.5f);  // out in one leg
    EXPECT_NEAR(at(4), 0, 0.5f);   // back in the next
    EXPECT_NEAR(at(6), 90, 0.5f);  // and again, for ever
    // In the middle of a leg the angle has to be away from its end, which rules out jumping from
    // one end to the other.
    EXPECT_LT(at(1), 90 - 1);
    EXPECT_GT(at(3), 1);
}

// SetUse is never called here. The components still get targets and strengths, so that any motion
// would be visible.
TEST_F(AnimatedElementsTest, SwitchedOffElementsStayStill) {
    GameObject* o = Make("Item");
    auto* r = o->AddComponent<Rotator>();
    r->SetTR(&o->GetTransform());
    auto* m = o->AddComponent<Mover>();
    m->SetTR(&o->GetTransform());
    m->SetTargetPos({3, 3});
    auto* s = o->AddComponent<Shaker>();
    s->SetTR(&o->GetTransform());
    s->SetVector3({1, 1, 0});
    s->SetDuration(1);
    for (int i = 0; i < 20; ++i) Step();
    // A contact must not start a punch either while the shaker is off.
    s->OnContact(Collision{});
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(o->GetTransform().LocalPosition(), Vec3());
    EXPECT_EQ(o->GetTransform().LocalRotation(), Quat());
    EXPECT_EQ(o->GetTransform().LocalScale(), Vec3::One());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(AnimatedElementsTest, MoverGoesToItsTargetAndBackToItsStartEveryLeg) {
    GameObject* o = Make("Platform");
    o->GetTransform().SetPosition({1, 2, 0});
    auto* m = o->AddComponent<Mover>();
    m->SetTR(&o->GetTransform());
    m->SetTargetPos({-2, 5});
    m->SetDuration(1);
    m->SetUse(true);

    Step();  // the first frame starts the loop and plays its first kDt
    auto run = [](float s) { hoptest::RunFrames(static_cast<int>(s / kDt + 0.5f), kDt); };
    // Together with the frame above this makes 16 frames, exactly one leg of 1 second.
    run(1 - kDt);
    EXPECT_NEAR(o->GetTransform().Position().x, -2, 1e-3f);
    EXPECT_NEAR(o->GetTransform().Position().y, 5, 1e-3f);
    run(1);
    EXPECT_NEAR(o->GetTransform().Position().x, 1, 1e-3f);
    EXPECT_NEAR(o->GetTransform().Position().y, 2, 1e-3f);
    run(1);
    EXPECT_NEAR(o->GetTransform().Position().x, -2, 1e-3f);
    // Destroying the item ends its loop without completing it.
    Destroy(o);
    Step();
    // Ending the loop must also remove its tween, which would otherwise go on with a destroyed
    // transform.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(AnimatedElementsTest, TwoQuickHitsOnAShakerGiveOnePunchAndALaterHitANewOne) {
    GameObject* o = Make("Cube");
    auto* s = o->AddComponent<Shaker>();
    s->SetTR(&o->GetTransform());
    s->SetVector3({0.4f, 0.4f, 0});
    s->SetDuration(0.5f);
    s->SetVibration(6);
    s->SetElasticity(0.5f);
    s->SetUse(true);

    s->OnContact(Collision{});
    for (int i = 0; i < 2; ++i) Step();  // 0.125 s into the punch
    EXPECT_NE(o->GetTransform().LocalScale(), Vec3::One());
    s->OnContact(Collision{});
    // The second hit comes during the punch and must neither add a tween nor restart the running
    // one.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // The first punch ends at 0.5 s; a restarted one would run to 0.625 s.
    for (int i = 0; i < 7; ++i) Step();
    // Nine frames are 0.5625 s, which lies after the end of the first punch and before the end of
    // a restarted one.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(o->GetTransform().LocalScale(), Vec3::One());

    s->OnContact(Collision{});
    Step();
    // A finished punch no longer blocks, so this hit starts a fresh one.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_NE(o->GetTransform().LocalScale(), Vec3::One());
}

// A flipping coin never vanishes edge-on, hides its glint while its back faces the camera, and lands
// each flip at its own width.
TEST_F(AnimatedElementsTest, FlipKeepsAnEdgeHidesTheGlintOnTheBackAndLandsFaceOn) {
    GameObject* face = Make("Face");
    // A width other than 1 shows that the flip returns to the coin's own scale and not to unit
    // scale.
    face->GetTransform().SetLocalScale({2, 2, 1});
    GameObject* glintObj = Engine::ActiveScene()->CreateObject("Glint", &face->GetTransform());
    auto* glint = glintObj->AddComponent<ShapeRenderer>();
    glint->SetOpacity(0.8f);
    auto* flip = face->AddComponent<Flip>();
    flip->glint = glint;
    flip->interval = 2;
    flip->duration = 0.5f;
    flip->stagger = 0;
    flip->OnCreated();
    float narrowest = 1e9f;
    bool backSeen = false;
    // Eight frames are 0.5 s, the full duration of one flip.
    for (int i = 0; i < 8; ++i) {  // the first flip
        Step();
        float w = face->GetTransform().LocalScale().x;
        narrowest = std::min(narrowest, std::fabs(w));
        // A negative x scale mirrors the face, which is how the back is shown.
        if (w < 0) {
            backSeen = true;
            EXPECT_FLOAT_EQ(glint->Opacity(), 0.0f) << "glint shown on the back at frame " << i;
        }
    }
    // Without a frame on the back, the glint check in the loop would never have run.
    EXPECT_TRUE(backSeen);
    // The coin is 2 wide, so even at its thinnest it keeps more than a tenth of its width.
    EXPECT_GT(narrowest, 0.2f);
    // This brings the total to 28 frames or 1.75 s, still short of the 2 second interval, so the
    // coin is at rest.
    for (int i = 0; i < 20; ++i) Step();  // between flips
    EXPECT_FLOAT_EQ(face->GetTransform().LocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(glint->Opacity(), 0.8f);
}

}  // namespace
