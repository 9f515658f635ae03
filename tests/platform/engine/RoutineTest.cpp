/*
 * Checks coroutine routines that run on a component and advance with Engine::Frame. StartRoutine
 * runs a routine up to its first wait within the call, and later frames resume it until it ends,
 * is stopped or loses its host. The fixture gives each test a fresh scene with one Host, whose
 * counters and log show how far its routines got. Delayed calls and the memory behind coroutine
 * frames are covered too.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Its routines report through these members, so a test that starts several on one host resets or
// accounts for what the earlier ones left.
class Host : public Component {
public:
    HOP_COMPONENT(Host)
    int frames = 0;
    bool done = false;
    std::vector<std::string> log;

    // Counts down a duration the way countdowns do: subtract each frame, end when no longer positive.
    Routine Countdown(float duration) {
        float remaining = duration;
        while (remaining > 0) {
            co_await NextFrame{};
            remaining -= Time::DeltaTime();
            ++frames;
        }
        done = true;
    }
    Routine Wait(float s) {
        co_await Seconds{s};
        done = true;
    }
    Routine Child() {
        log.push_back("child start");
        co_await NextFrame{};
        log.push_back("child end");
    }
    Routine Parent() {
        log.push_back("parent start");
        co_await Child();
        log.push_back("parent end");
    }
    // Has no end of its own, so whatever ends it must come from outside: a stop, the host's
    // removal or deactivation, or the loss of its Routine.
    Routine Forever() {
        while (true) {
            co_await NextFrame{};
            ++frames;
        }
    }
    void OnFrame() override {}
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        obj_ = Engine::ActiveScene()->CreateObject("Host");
        host_ = obj_->AddComponent<Host>();
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
    GameObject* obj_ = nullptr;
    Host* host_ = nullptr;
};

TEST_F(RoutineTest, CountdownEndsOnTheFrameItsRemainderStopsBeingPositive) {
    struct Case {
        float duration, frame;
        int framesToEnd;
    };
    // With 0.5 and steps of 0.2 the remainder goes 0.3, 0.1, -0.1, which takes three frames. With
    // 0.4 it reaches exactly 0 on the second, and 0 already counts as over.
    for (Case c : {Case{0.5f, 0.2f, 3}, Case{0.4f, 0.2f, 2}, Case{0.0f, 0.2f, 0}, Case{-1.0f, 0.2f, 0}}) {
        host_->frames = 0;
        host_->done = false;
        host_->StartRoutine(host_->Countdown(c.duration));
        // A duration of 0 finishes within the starting call.
        int ran = 0;
        // The cap of 10 keeps a routine that fails to finish from looping here forever.
        while (!host_->done && ran < 10) {
            Engine::Frame(c.frame);
            ++ran;
        }
        EXPECT_EQ(ran, c.framesToEnd) << "duration " << c.duration;
    }
}

TEST_F(RoutineTest, SecondsWaitsAtLeastOneFrameAndCountsScaledTime) {
    host_->StartRoutine(host_->Wait(0.0f));
    EXPECT_FALSE(host_->done);
    Engine::Frame(0.016f);
    EXPECT_TRUE(host_->done);

    host_->done = false;
    host_->StartRoutine(host_->Wait(0.5f));
    Time::SetTimeScale(0.0f);
    // Ten frames add up to 1.25 unscaled seconds, well past the 0.5 awaited, so only the time
    // scale can hold the wait back.
    for (int i = 0; i < 10; ++i) Engine::Frame(0.125f);
    EXPECT_FALSE(host_->done) << "a time scale of 0 stops game-time waits";
    Time::SetTimeScale(1.0f);
    // Three frames make 0.375 and the fourth reaches 0.5. Steps of 0.125 are exact in binary, so
    // no rounding shifts the final frame.
    for (int i = 0; i < 3; ++i) Engine::Frame(0.125f);
    EXPECT_FALSE(host_->done);
    Engine::Frame(0.125f);
    EXPECT_TRUE(host_->done);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    host_->StartRoutine(host_->Parent());
    EXPECT_EQ(host_->log, (std::vector<std::string>{"parent start", "child start"}));
    // The child's end resumes the parent in the same frame, without costing one more.
    Engine::Frame(0.016f);
    EXPECT_EQ(host_->log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

TEST_F(RoutineTest, StopByHandleAndHostRemovalOrDeactivationEndRoutines) {
    RoutineHandle h = host_->StartRoutine(host_->Forever());
    Engine::Frame(0.016f);
    EXPECT_EQ(host_->frames, 1);
    host_->StopRoutine(h);
    EXPECT_FALSE(Routines::Running(h));
    Engine::Frame(0.016f);
    EXPECT_EQ(host_->frames, 1);

    RoutineHandle h2 = host_->StartRoutine(host_->Forever());
    obj_->SetActive(false);
    Engine::Frame(0.016f);
    EXPECT_FALSE(Routines::Running(h2));
    obj_->SetActive(true);
    Engine::Frame(0.016f);
    EXPECT_EQ(host_->frames, 1) << "a deactivated host's routine does not come back";

    RoutineHandle h3 = host_->StartRoutine(host_->Forever());
    // The routine is gone as soon as its host is destroyed, before another frame runs.
    Destroy(obj_);
    EXPECT_FALSE(Routines::Running(h3));
    Engine::Frame(0.016f);
    EXPECT_EQ(Routines::Count(), 0u);
}

TEST_F(RoutineTest, DelayedCallsRunOnceAndCancel) {
    // Static so that the lambdas reach it without a capture, and set to 0 separately because the
    // initial value is not restored if the test runs again.
    static int calls;
    calls = 0;
    host_->Invoke("Tick", 0.05f, [](Component*) { ++calls; });
    EXPECT_TRUE(host_->IsInvoking("Tick"));
    Engine::Frame(0.02f);
    Engine::Frame(0.02f);
    EXPECT_EQ(calls, 0);
    // The frames add up to 0.02, 0.04 and 0.06, so the third is the first to pass the 0.05 delay.
    Engine::Frame(0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(host_->IsInvoking("Tick"));
    host_->Invoke("Tick", 0.01f, [](Component*) { ++calls; });
    // Without the cancel, the next frame of 0.02 would pass the delay of 0.01 and raise the count
    // to 2.
    host_->CancelInvoke("Tick");
    Engine::Frame(0.02f);
    EXPECT_EQ(calls, 1);
}

}  // namespace

// Frames come from the room Reserve set aside, also when a second, larger Reserve finds part of the
// first one's room still unused.
TEST_F(RoutineTest, ReservedFramesTakeNothingFromTheHeap) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizers bring their own allocator";
    std::vector<Routine> made;
    // Room for all 45 routines up front, as a growing vector would allocate while the counter
    // runs.
    made.reserve(64);
    const int before = RoutineFrames::InUse();
    RoutineFrames::Reserve(4096, 20);
    hoptest::AllocationCounter::Start();
    // Calling the coroutine creates its frame even though it is not started, and the Routine kept
    // in the vector holds that frame.
    for (int i = 0; i < 5; ++i) made.push_back(host_->Forever());
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    RoutineFrames::Reserve(4096, 40);
    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 40; ++i) made.push_back(host_->Forever());
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    EXPECT_EQ(RoutineFrames::InUse(), before + 45);
    // Destroying the routines gives back the 45 frames of both rounds.
    made.clear();
    EXPECT_EQ(RoutineFrames::InUse(), before);
}
