/*
 * Checks a spawned trampoline from three sides: the geometry it derives from its two end pins, the
 * rope it hangs on the shared solver, and the switching of its control pin. Tests move pins
 * through their transforms and then read the trampoline's getters or the rope's particles. Pin
 * positions take effect at once, while particles change only when frames are run. The pin's rest
 * position comes from the game settings, so they must be loaded before it is compared.
 */
#include "ball/BallScene.h"
#include "controls/ControlPin.h"
#include "controls/TrampolineDefault.h"
#include "core/GameManager.h"
#include "platform/engine/GameObject.h"

using namespace Root::Scripts;
using Root::Scripts::Control::ControlPin;
using Root::Scripts::Control::TrampolineDefault;

namespace {

class TrampolineTest : public balltest::BallScene {
protected:
    static TrampolineDefault* Spawn(const char* id, hop::Vec3 at) { return SpawnTrampoline(id, at); }
    // The start position is used as a local position of the control pin, so it equals the world
    // position only for a trampoline at the origin.
    static hop::Vec3 Rest() {
        hop::Vec2 p = GameSettings::Instance()->StartPos();
        return {p.x, p.y, 0};
    }
};

TEST_F(TrampolineTest, GeometryComesFromTheEndPins) {
    struct Case {
        hop::Vec3 left, right;  // local to the trampoline at (3, 4)
        float radius, highest;
    };
    // The radius is half the horizontal distance between the pins and the height is that of the
    // higher pin. In the second row (1.5 + 1) / 2 = 1.25 and 4 + 0.6 = 4.6.
    const Case cases[] = {
        {{-1.25f, 0.35f, 0}, {1.25f, 0.35f, 0}, 1.25f, 4.35f},  // equal heights: that height
        {{-1, 0.2f, 0}, {1.5f, 0.6f, 0}, 1.25f, 4.6f},
        {{-1, 0.9f, 0}, {1, 0.1f, 0}, 1, 4.9f},
    };
    TrampolineDefault* t = Spawn("Trampoline", {3, 4, 0});
    ASSERT_NE(t, nullptr);
    hop::Transform& root = t->GetTransform();
    // One trampoline serves all the rows, so the getters must follow pins moved after the spawn.
    for (const Case& c : cases) {
        root.Find("LeftPin")->SetLocalPosition(c.left);
        root.Find("RightPin")->SetLocalPosition(c.right);
        EXPECT_FLOAT_EQ(t->GetRadius(), c.radius);
        EXPECT_FLOAT_EQ(t->GetHeighestYPos(), c.highest);
        EXPECT_FLOAT_EQ(t->GetLeftPinPos().x, 3 + c.left.x);
        EXPECT_FLOAT_EQ(t->GetRightPinPos().y, 4 + c.right.y);
    }
}

TEST_F(TrampolineTest, NewTrampolineHangsItsRopeOnTheMainSolverWithThePinOffAtRest) {
    for (const char* id : {"Trampoline", "StartTrampoline"}) {
        SCOPED_TRACE(id);
        TrampolineDefault* t = Spawn(id, {1, 2, 0});
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->Rope(), nullptr);
        EXPECT_EQ(t->Rope()->Solver(), GameManager::MainRopeSolver.Get());
        ControlPin* pin = t->GetControlPin();
        ASSERT_NE(pin, nullptr);
        EXPECT_FALSE(pin->Enable());
        EXPECT_EQ(pin->GetTransform().LocalPosition(), Rest());
        // The rope runs from pin to pin through the control pin.
        hoptest::RunFrames(1, 0.02f);
        const auto& particles = t->Rope()->Particles();
        // front() and back() below need at least one particle.
        ASSERT_FALSE(particles.empty());
        hop::Vec2 l = t->GetLeftPinPos(), r = t->GetRightPinPos();
        EXPECT_NEAR((particles.front() - hop::Vec3{l.x, l.y, 0}).Length(), 0, 1e-4f);
        EXPECT_NEAR((particles.back() - hop::Vec3{r.x, r.y, 0}).Length(), 0, 1e-4f);
        // The particle is in world space, so it is compared with the pin's world position, not the
        // local one checked above.
        EXPECT_NEAR((particles[t->Rope()->ControlParticle()] - pin->GetTransform().Position()).Length(), 0, 1e-4f);
    }
}

TEST_F(TrampolineTest, DisablingPutsAPulledPinBackAtRest) {
    TrampolineDefault* t = Spawn("Trampoline", {0, 0, 0});
    ControlPin* pin = t->GetControlPin();
    t->EnableControlPin();
    EXPECT_TRUE(pin->Enable());
    hop::Vec3 pulled{0.3f, -0.7f, 0};
    pin->GetTransform().SetLocalPosition(pulled);
    hoptest::RunFrames(15, 0.02f);  // the rope follows a pin that jumps at a bounded speed
    EXPECT_EQ(pin->GetTransform().LocalPosition(), pulled) << "enabling alone does not move the pin";
    // The trampoline stands at the origin, so the pin's local y of -0.7 is also the particle's
    // world y.
    EXPECT_NEAR(t->Rope()->Particles()[t->Rope()->ControlParticle()].y, -0.7f, 1e-4f);

    t->DisableControlPin();
    EXPECT_FALSE(pin->Enable());
    EXPECT_EQ(pin->GetTransform().LocalPosition(), Rest());
    hoptest::RunFrames(1, 0.02f);
    // The pin is back already, but after one step its particle must still be more than 0.5 below
    // rest.
    EXPECT_LT(t->Rope()->Particles()[t->Rope()->ControlParticle()].y, Rest().y - 0.5f) << "not swept back in one step";
    // With the step above this makes 15 again, as many as the pull was given.
    hoptest::RunFrames(14, 0.02f);
    EXPECT_NEAR(t->Rope()->Particles()[t->Rope()->ControlParticle()].y, Rest().y, 1e-4f);
}

}  // namespace
