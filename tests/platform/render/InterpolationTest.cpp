/*
 * Checks that a rigidbody moved by fixed physics steps is drawn smoothly at 60 frames a second.
 * The fixture builds a body with a child 0.5 above it and turns gravity off, so x changes through
 * velocity or an explicit move. A frame runs the engine first and then prepares the interpolation;
 * after that the drawn position comes from passing an object's step position through its pose
 * function. The tests compare that drawn x with the raw transform, for steady motion, for jumps
 * and for particles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Interpolation.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class InterpolationTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::ResetEngine();
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, 0, 0});
        body_ = Engine::ActiveScene()->CreateObject("Body");
        child_ = Engine::ActiveScene()->CreateObject("Child", &body_->GetTransform());
        child_->GetTransform().SetLocalPosition({0, 0.5f, 0});
        rb_ = body_->AddComponent<Rigidbody>();
        rb_->SetUseGravity(false);
    }
    void TearDown() override {
        // Gravity is set globally rather than per scene, so the zero from SetUp would otherwise
        // carry over into later tests in the same process.
        Physics::SetGravity({0, -9.81f, 0});
        Engine::Reset();
    }
    // One more 1/60 s frame, ready to draw.
    static void Frame() {
        Engine::Frame(1.0f / 60.0f);
        RenderInterpolation::Instance().Prepare();
    }
    static float DrawnX(GameObject* obj) {
        return RenderInterpolation::Instance().PoseFor(obj)(obj->GetTransform().Position()).x;
    }

    hoptest::TempDir dir_;
    GameObject* body_ = nullptr;
    GameObject* child_ = nullptr;
    Rigidbody* rb_ = nullptr;
};

TEST_F(InterpolationTest, BodyAndItsChildrenAdvanceEvenlyEveryFrameThoughStepsComeAt50Hz) {
    rb_->SetVelocity({3, 0, 0});
    hoptest::RunFrames(3);
    Frame();
    float lastBody = DrawnX(body_), lastChild = DrawnX(child_);
    float lastRaw = body_->GetTransform().Position().x;
    // The raw deltas show that the drawn motion had something to smooth: 30 frames last 0.5 s,
    // which is 25 steps of 0.02 s, so about five frames get no step at all.
    float minRaw = 1e9f, maxRaw = 0;
    for (int i = 0; i < 30; ++i) {
        Frame();
        float b = DrawnX(body_), c = DrawnX(child_);
        // 3/60 units a frame, whatever the steps did.
        EXPECT_NEAR(b - lastBody, 0.05f, 0.002f) << "frame " << i;
        EXPECT_NEAR(c - lastChild, 0.05f, 0.002f) << "frame " << i;
        float raw = body_->GetTransform().Position().x;
        minRaw = std::min(minRaw, raw - lastRaw);
        maxRaw = std::max(maxRaw, raw - lastRaw);
        lastBody = b, lastChild = c, lastRaw = raw;
    }
    // The step poses themselves beat: no step in some frames, a 0.06 step in others.
    EXPECT_LT(minRaw, 0.01f);
    EXPECT_GT(maxRaw, 0.055f);
}

TEST_F(InterpolationTest, BodyMovedOutsideTheStepsIsDrawnWhereItIs) {
    rb_->SetVelocity({3, 0, 0});
    hoptest::RunFrames(10);
    for (Vec3 to : {Vec3{40, 0, 0}, Vec3{-2, 0, 0}}) {
        body_->GetTransform().SetPosition(to);
        // Prepare runs without an engine frame, so no step comes between the move and the check.
        // The child sits at local x 0, so its drawn x must equal the body's new x.
        RenderInterpolation::Instance().Prepare();
        EXPECT_FLOAT_EQ(RenderInterpolation::Instance().PoseFor(child_)(child_->GetTransform().Position()).x, to.x);
        // A jump within a step is not spread over frames either.
        rb_->SetVelocity({0, 0, 0});
        Frame();
        EXPECT_NEAR(DrawnX(body_), body_->GetTransform().Position().x, 1e-3f);
        rb_->SetVelocity({3, 0, 0});
    }
}

// A trail emitted in world space from a body starts where the body is drawn, not at its step pose
// up to a step ahead of it.
TEST_F(InterpolationTest, WorldSpaceParticlesStartWhereTheirEmitterIsDrawn) {
    auto* trail = child_->AddComponent<ParticleSystem>();
    trail->simulationSpace = SimulationSpace::World;
    trail->looping = true;
    trail->rateOverTime = 600;  // ten a frame
    // With no speed and no radius a new particle stays exactly at its emission point, so its
    // position shows where the emitter was taken to be.
    trail->startSpeed = {0, 0};
    trail->radius = 0;
    trail->Play();
    rb_->SetVelocity({3, 0, 0});
    hoptest::RunFrames(3);
    float worst = 0, ahead = 0;
    for (int i = 0; i < 12; ++i) {
        Frame();
        float drawn = DrawnX(child_);
        // Records how far the step pose leads the drawn one; without a clear lead, particles
        // started at the wrong pose would pass as well.
        ahead = std::max(ahead, child_->GetTransform().Position().x - drawn);
        for (const Particle& p : trail->Particles())
            if (p.age == 0) worst = std::max(worst, std::fabs(p.position.x - drawn));
    }
    EXPECT_LT(worst, 1e-4f);
    EXPECT_GT(ahead, 0.04f) << "the step pose ran ahead of the drawn one";
}

}  // namespace
