/*
 * Checks routines that wait on game time: a stepping wait that reports a value per step, a plain
 * wait with one callback, and shared wait objects that a component can co_await. The tests start a
 * routine on a Host in a fresh empty scene, drive the loop by hand with RunFrames, then compare
 * what the callbacks recorded. Those callbacks capture test locals by reference, so the frames
 * have to run while the locals are in scope. Some expectations are absolute frame numbers and rely
 * on the count starting over for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/CoroutineUtils.h"
#include "foundation/Wait.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "support/TestSupport.h"

using Utility::CoroutineUtils;

namespace {

class Host : public hop::Component {
public:
    HOP_COMPONENT(Host)
    std::vector<std::string> events;
    hop::Routine Waits() {
        co_await Utility::Wait::HalfSecond;
        events.push_back("half " + std::to_string(hop::Time::FrameCount()));
        co_await Utility::Wait::ForFixedUpdate;
        events.push_back("fixed");
        co_await Utility::Wait::ForEndOfFrame;
        events.push_back("end");
    }
};

class CoroutineUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        host = hop::Engine::ActiveScene()->CreateObject("Host")->AddComponent<Host>();
    }
    // gtest calls TearDown before it destroys the fixture's members, so the engine is reset while
    // dir_ still exists.
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
    Host* host = nullptr;
    std::vector<std::string> log;
};

struct StepCase {
    const char* name;
    float time, increment;
    bool countUp;
    std::vector<float> ticks;
};

TEST_F(CoroutineUtilsTest, SteppingRoutineTicksEachStepThenFinishes) {
    // The last value isn't clamped: counting down from 1 by 0.3 leaves 0.1 after three steps, so a
    // fourth step runs and reports -0.2.
    const StepCase cases[] = {
        {"quarters down", 1.0f, 0.25f, false, {0.75f, 0.5f, 0.25f, 0.0f}},
        {"quarters up", 1.0f, 0.25f, true, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"overshoot down", 1.0f, 0.3f, false, {0.7f, 0.4f, 0.1f, -0.2f}},
        {"overshoot up", 1.0f, 0.3f, true, {0.3f, 0.6f, 0.9f, 1.2f}},
        {"no time", 0.0f, 0.25f, true, {}},
        {"negative time", -1.0f, 0.25f, true, {}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::vector<float> ticks;
        // These starting values can't pass for results: 99 matches no expected tick count, and -1
        // and -2 differ from each other, so a done callback that never ran is noticed.
        size_t ticksAtDone = 99;
        int64_t tickFrame = -1, doneFrame = -2;
        const int64_t startFrame = hop::Time::FrameCount();
        host->StartRoutine(CoroutineUtils::StartWaiting(
            tc.time, [&] { ticksAtDone = ticks.size(), doneFrame = hop::Time::FrameCount(); }, tc.increment,
            [&](float v) { ticks.push_back(v), tickFrame = hop::Time::FrameCount(); }, tc.countUp));
        hoptest::RunFrames(100, 0.05f);
        ASSERT_EQ(ticks.size(), tc.ticks.size());
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], tc.ticks[i], 1e-5f);
        EXPECT_EQ(ticksAtDone, tc.ticks.size()) << "done follows the last tick";
        if (!tc.ticks.empty()) EXPECT_EQ(doneFrame, tickFrame) << "in the same frame";
        else EXPECT_EQ(doneFrame, startFrame) << "on the first step, at start";
    }
}

TEST_F(CoroutineUtilsTest, NonPositiveIncrementNeverFinishes) {
    int ticks = 0;
    bool done = false;
    host->StartRoutine(CoroutineUtils::StartWaiting(
        1.0f, [&] { done = true; }, 0.0f,
        [&](float v) {
            ++ticks;
            EXPECT_EQ(v, 1.0f);  // counting down: remaining never falls
        },
        false));
    hoptest::RunFrames(10, 0.05f);
    EXPECT_FALSE(done);
    EXPECT_EQ(ticks, 10) << "one step per frame";
}

TEST_F(CoroutineUtilsTest, PlainWaitCallsBackOnceAfterGameTime) {
    int calls = 0;
    int64_t frame = 0;
    host->StartRoutine(CoroutineUtils::StartWaiting(0.3f, [&] { ++calls, frame = hop::Time::FrameCount(); }));
    hoptest::RunFrames(10, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_GE(frame, 3);
    EXPECT_LE(frame, 4);  // 0.3 - 3 x 0.1 in float may leave a hair above zero
}

TEST_F(CoroutineUtilsTest, SharedWaitsFollowGameTimeAndTheLoop) {
    // Frames are counted even while game time stands still: 20 frames at scale 0, then 8 x 0.0625
    // = 0.5 s, give the 28 in the first event.
    hop::Time::SetTimeScale(0.0f);
    host->StartRoutine(host->Waits());
    hoptest::RunFrames(20, 0.1f);
    EXPECT_TRUE(host->events.empty()) << "a time scale of 0 holds game-time waits";
    hop::Time::SetTimeScale(1.0f);
    hoptest::RunFrames(10, 0.0625f);  // exact in binary: 0.5 s runs out on the eighth frame
    ASSERT_EQ(host->events.size(), 3u);
    EXPECT_EQ(host->events[0], "half 28");
    EXPECT_EQ(host->events[1], "fixed");
    EXPECT_EQ(host->events[2], "end");
}

}  // namespace
