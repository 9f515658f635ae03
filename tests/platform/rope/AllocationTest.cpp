// A physics step with ropes, a ball lying in one, colliders, a trigger and a moving kinematic body
// allocates nothing once running.

#include <gtest/gtest.h>

#include "RopeRig.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

TEST(PhysicsAllocation, SteadyStepsAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "malloc belongs to the sanitizer in this build";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Physics::SetGravity({0, -9.81f, 0});
    // Only this rope's handle is kept, for its pin and its contact with the ball; the other two
    // just add load to the step.
    rig::Trampoline a = rig::MakeTrampoline({0, 0, 0});
    rig::MakeTrampoline({-3, 4, 0});
    rig::MakeTrampoline({3, 8, 0});
    Rigidbody* ball = rig::MakeBall({0, 0.6f, 0});
    for (int i = 0; i < 18; ++i)
        rig::MakeBox({-4.5f + 0.5f * static_cast<float>(i), -3.0f - static_cast<float>(i % 3), 0}, {0.4f, 0.4f, 1},
                     10.0f * static_cast<float>(i));
    GameObject* mover = rig::MakeBox({5, 0, 0}, {1, 0.2f, 1});
    auto* kin = mover->AddComponent<Rigidbody>();
    kin->SetKinematic(true);
    GameObject* zone = rig::MakeBox({0, 0.5f, 0}, {3, 2, 1});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    // The first steps may still grow buffers and make new contacts, so they run before counting
    // starts.
    for (int i = 0; i < 100; ++i) Physics::Step(rig::kStep);
    // Makes sure the counted steps include a ball in contact with the rope.
    ASSERT_TRUE(a.rope->IsTouching(ball));
    Vec3 pinRest = a.pin->Position();
    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 200; ++i) {
        // Both moves fall inside the counted stretch. The pin's sine reaches almost a full turn
        // (199 * 0.03 = 5.97), so it goes 0.3 below rest and then 0.3 above.
        mover->GetTransform().SetPosition({5, std::sin(static_cast<float>(i) * 0.05f), 0});
        a.pin->SetPosition(pinRest + Vec3{0, -0.3f * std::sin(static_cast<float>(i) * 0.03f), 0});
        Physics::Step(rig::kStep);
    }
    // Counting stops before the engine is reset, so teardown does not add to the total.
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    Engine::Reset();
}

}  // namespace
