// A physics step with ropes, a ball lying in one, colliders, a trigger and a moving kinematic body
// allocates nothing once running. Counts every malloc of the process (C libraries included), so it
// does not run under the address sanitizer, which owns malloc there.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "RopeRig.h"
#include "support/TestSupport.h"

#ifndef HOPLINE_SANITIZE
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
namespace {
std::atomic<long> g_allocs{0};
}
extern "C" {
void* malloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

using namespace hop;

namespace {

TEST(PhysicsAllocation, SteadyStepsAllocateNothing) {
#ifdef HOPLINE_SANITIZE
    GTEST_SKIP() << "malloc belongs to the sanitizer in this build";
#else
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Physics::SetGravity({0, -9.81f, 0});
    rig::Trampoline a = rig::MakeTrampoline({0, 0, 0});
    rig::MakeTrampoline({-3, 4, 0});
    rig::MakeTrampoline({3, 8, 0});
    Rigidbody* ball = rig::MakeBall({0, 0.6f, 0});
    for (int i = 0; i < 18; ++i) rig::MakeBox({-4.5f + 0.5f * i, -3.0f - (i % 3), 0}, {0.4f, 0.4f, 1}, 10.0f * i);
    GameObject* mover = rig::MakeBox({5, 0, 0}, {1, 0.2f, 1});
    auto* kin = mover->AddComponent<Rigidbody>();
    kin->SetKinematic(true);
    GameObject* zone = rig::MakeBox({0, 0.5f, 0}, {3, 2, 1});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    for (int i = 0; i < 100; ++i) Physics::Step(rig::kStep);
    ASSERT_TRUE(a.rope->IsTouching(ball));
    Vec3 pinRest = a.pin->Position();
    long before = g_allocs.load();
    for (int i = 0; i < 200; ++i) {
        mover->transform().SetPosition({5, std::sin(i * 0.05f), 0});
        a.pin->SetPosition(pinRest + Vec3{0, -0.3f * std::sin(i * 0.03f), 0});
        Physics::Step(rig::kStep);
    }
    long used = g_allocs.load() - before;
    EXPECT_EQ(used, 0);
    Engine::Reset();
#endif
}

}  // namespace
