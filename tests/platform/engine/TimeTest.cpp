#include "platform/engine/Time.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Counts the physics steps of each frame and what the clock says inside them.
struct StepCounter : EngineSystem {
    int steps = 0;
    std::vector<float> deltasInStep;
    void PhysicsStep(float) override {
        ++steps;
        EXPECT_TRUE(Time::InFixedStep());
        deltasInStep.push_back(Time::DeltaTime());
    }
};

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::ResetEngine();
        Engine::AddSystem(&counter_);
    }
    void TearDown() override {
        Engine::RemoveSystem(&counter_);
        Time::SetTimeScale(1);
        hoptest::ResetEngine();
    }
    // Runs frames of the given durations; returns the physics steps each one took.
    std::vector<int> Run(const std::vector<float>& frames) {
        std::vector<int> steps;
        for (float dt : frames) {
            counter_.steps = 0;
            Engine::Frame(dt);
            steps.push_back(counter_.steps);
        }
        return steps;
    }
    StepCounter counter_;
};

// Physics steps of 0.02 s come from an accumulator of scaled time; a long frame is cut to a third of
// a second and at most five steps, and what is left over does not pile up into the next frames.
TEST_F(TimeTest, PhysicsStepsFollowTheScaledClock) {
    struct Case {
        const char* name;
        float timeScale;
        std::vector<float> frames;
        std::vector<int> steps;
        double gameTime;
    };
    const float f60 = 1.0f / 60;
    const Case cases[] = {
        {"60 Hz", 1, {f60, f60, f60, f60, f60, f60}, {0, 1, 1, 1, 1, 1}, 0.1},
        {"50 Hz", 1, {0.02f, 0.02f, 0.02f}, {1, 1, 1}, 0.06},
        {"a stall is cut", 1, {5.0f, 0, 0}, {5, 1, 0}, 1.0 / 3},
        {"a negative frame is no time", 1, {-1.0f, 0.02f}, {0, 1}, 0.02},
        {"paused", 0, {0.1f, 0.1f}, {0, 0}, 0},
        {"double speed", 2, {f60, f60, f60}, {1, 2, 2}, 0.1},
    };
    for (const Case& c : cases) {
        hoptest::ResetEngine();
        Time::SetTimeScale(c.timeScale);
        EXPECT_EQ(Run(c.frames), c.steps) << c.name;
        EXPECT_NEAR(Time::GameTimeD(), c.gameTime, 1e-5) << c.name;
        EXPECT_EQ(Time::FrameCount(), static_cast<int64_t>(c.frames.size())) << c.name;
    }
    for (float d : counter_.deltasInStep) EXPECT_EQ(d, Time::FixedDeltaTime()) << "inside a step";
    EXPECT_FALSE(Time::InFixedStep());
}

TEST_F(TimeTest, UnscaledTimeRunsWhilePaused) {
    Time::SetTimeScale(-3);
    EXPECT_EQ(Time::TimeScale(), 0) << "a negative scale is a pause";
    Run({0.1f, 0.1f});
    EXPECT_EQ(Time::DeltaTime(), 0);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
    EXPECT_NEAR(Time::UnscaledTime(), 0.2f, 1e-6f);
    EXPECT_EQ(Time::GameTime(), 0);
    Time::SetTimeScale(1);
    Run({0.03f});
    EXPECT_NEAR(Time::StepFraction(), 0.5f, 1e-4f) << "0.01 s into the next 0.02 s step";
}

}  // namespace
