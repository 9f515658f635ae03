// Counts heap allocations while particle systems run.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

TEST(ParticleAllocationTest, SteadyEmissionAllocatesNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "allocation counting is off under the sanitizer";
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
    hoptest::AllocationCounter::Start();
    hoptest::RunFrames(180);
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    EXPECT_GT(Engine::ActiveScene()->FindFirst<ParticleSystem>()->ParticleCount(), 50);
    Engine::Reset();
}

// Room for a system's most particles is set aside from its own region, not the heap (growing it gives
// the old room back there).
TEST(ParticleAllocationTest, RoomForParticlesComesFromOutsideTheHeap) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "allocation counting is off under the sanitizer";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    auto* ps = Engine::ActiveScene()->CreateObject("P")->AddComponent<ParticleSystem>();
    ps->Stop(ParticleStop::StopEmittingAndClear);
    for (int32_t most : {5000, 20000}) {
        ps->maxParticles = most;
        hoptest::AllocationCounter::Start();
        ps->Emit(most);  // makes the room, then fills it
        EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0) << most;
        EXPECT_EQ(ps->ParticleCount(), most);
        ps->Clear();
    }
    Engine::Reset();
}

}  // namespace
