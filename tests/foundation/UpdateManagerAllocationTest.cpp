// Passes of the update dispatcher in which nothing fails allocate nothing.
#include <gtest/gtest.h>

#include "foundation/UpdateManager.h"
#include "platform/engine/Engine.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

namespace {

using namespace UpdateSys;

struct Counter : UpdateSystem::IUpdatable, UpdateSystem::IFixedUpdatable, UpdateSystem::ISecondFixedUpdatable {
    long calls = 0;
    void OnSystemUpdate(float) override { ++calls; }
    void OnSystemFixedUpdate(float) override { ++calls; }
    void OnSystemSecondFixedUpdate(float) override { ++calls; }
};

TEST(UpdateManagerAllocationTest, PassesWithoutFailureAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Counter counters[20];
    for (Counter& c : counters) {
        UpdateManager::StartUpdate(&c);
        UpdateManager::StartFixedUpdate(&c);
        UpdateManager::StartSecondFixedUpdate(&c);
    }
    // Warm-up: the registrations above become active in these frames, so the memory they need is
    // taken before the measured window opens.
    hoptest::RunFrames(10, 0.02f);
    hoptest::AllocationCounter::Start();
    // A hundred characters do not fit a string's inline buffer, so this must allocate; without a
    // positive count here the zero below would prove nothing.
    std::string probe(100, 'x');  // the counter sees allocations at all
    ASSERT_GT(hoptest::AllocationCounter::Stop(), 0);
    const long before = counters[0].calls;
    hoptest::AllocationCounter::Start();
    hoptest::RunFrames(200, 0.02f);
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    // A 0.02 s frame holds one fixed step, so a counter gets 3 calls a frame, and 3 x 200 = 600
    // shows that the measured passes really ran.
    EXPECT_EQ(counters[0].calls - before, 600);
    for (Counter& c : counters) {
        UpdateManager::StopUpdate(&c);
        UpdateManager::StopFixedUpdate(&c);
        UpdateManager::StopSecondFixedUpdate(&c);
    }
    // Stop requests are applied by a pass, so one more frame runs while the counters are still on
    // the stack.
    hoptest::RunFrames(1, 0.02f);
    hop::Engine::Reset();
}

}  // namespace
