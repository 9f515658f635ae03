// Counts heap allocations while particle systems run. Replacing operator new is left to the plain
// build: the sanitizer runtime owns it there.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define HOP_COUNT_ALLOCATIONS 0
#else
#define HOP_COUNT_ALLOCATIONS 1
namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace
void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced pair is malloc/free on both sides; GCC cannot see that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace hop;

namespace {

TEST(ParticleAllocationTest, SteadyEmissionAllocatesNothing) {
#if !HOP_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocation counting is off under the sanitizer";
#else
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    for (int i = 0; i < 8; ++i) {
        auto* ps = Engine::ActiveScene()->CreateObject("P")->AddComponent<ParticleSystem>();
        ps->Stop(ParticleStop::StopEmittingAndClear);
        ps->looping = true;
        ps->rateOverTime = 200;
        ps->lifetime = {0.2f, 0.6f};
        ps->maxParticles = 100;  // full most of the time: the cap is exercised too
        ps->bursts = {{0.1f, 30, 2, 0.05f}};
        ps->shape = static_cast<ParticleShape>(i % 4);
        ps->simulationSpace = i % 2 ? SimulationSpace::World : SimulationSpace::Local;
        ps->sizeOverLife = {{0, 1}, {1, 0}};
        ps->colorOverLife = {{0, Color::White()}, {1, Color::Clear()}};
        ps->Play();
    }
    hoptest::RunFrames(2);
    g_allocations = 0;
    g_counting = true;
    hoptest::RunFrames(180);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(Engine::ActiveScene()->FindFirst<ParticleSystem>()->ParticleCount(), 50);
    Engine::Reset();
#endif
}

}  // namespace
