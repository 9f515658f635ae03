// Counts heap allocations over steady-state headless frames.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Time.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

Event<int> g_tick("Test.Tick");

// Puts frame, physics-step, event and coroutine work on one object, so that an allocation in any
// of these paths shows in the count.
class Worker : public Component {
public:
    HOP_COMPONENT(Worker)
    float sum = 0;
    int heard = 0;
    void OnEnabled() override { g_tick.Subscribe<&Worker::OnTick>(this); }
    void OnDisabled() override { g_tick.Unsubscribe<&Worker::OnTick>(this); }
    void OnFirstFrame() override { StartRoutine(Pulse()); }
    void OnFrame() override { sum += Time::DeltaTime(); }
    void OnPhysicsStep() override { sum -= Time::FixedDeltaTime() * 0.5f; }
    void OnTick(int v) { heard += v; }
    // Each worker raises the event once per pass and all 50 hear it, so a full round adds 50 to
    // every worker's count.
    Routine Pulse() {
        while (true) {
            co_await Seconds{0.25f};
            g_tick.Raise(1);
            co_await NextFrame{};
            co_await NextPhysicsStep{};
        }
    }
};

TEST(SteadyFrameAllocationTest, SteadyFramesAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Scene* scene = Engine::ActiveScene();
    std::vector<Worker*> workers;
    for (int i = 0; i < 50; ++i)
        workers.push_back(scene->CreateObject("W" + std::to_string(i))->AddComponent<Worker>());
    hoptest::RunFrames(60);  // warm up: first frames, routine frames, event lists
    hoptest::AllocationCounter::Start();
    // A hundred characters do not fit a string's inline buffer, so this must allocate. Without the
    // check, a counter stuck at zero would pass the test.
    std::string probe(100, 'x');  // the counter sees allocations at all
    ASSERT_GT(hoptest::AllocationCounter::Stop(), 0);
    hoptest::AllocationCounter::Start();
    hoptest::RunFrames(600);
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    // One full round is enough: 50 heard times 50 workers is 2500, above 1000. A run in which the
    // routines never resumed would fail here.
    EXPECT_GT(workers[0]->heard * 50, 1000) << "the frames did real work";
    Engine::Reset();
}

}  // namespace
