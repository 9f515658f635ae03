#include <gtest/gtest.h>

#include <sstream>

#include "core/Hub.h"
#include "core/TimeManager.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;

namespace {

struct Announcements {
    std::vector<float> heard;
    void On(float t) { heard.push_back(t); }
    Announcements() { Hub::SleepTime.Subscribe<&Announcements::On>(this); }
    ~Announcements() { Hub::SleepTime.Unsubscribe<&Announcements::On>(this); }
};

// Raises one frame's pointer and level events where input arrives: at the start of the frame.
struct ScriptedInput : hop::EngineSystem {
    std::string frame;
    void BeginFrame() override {
        for (char ch : frame) {
            if (ch == 'd') ControlPanelEvents::PointerDown.Raise();
            if (ch == 'u') ControlPanelEvents::PointerUp.Raise();
            if (ch == 's') Hub::LevelStarted.Raise();
            if (ch == 'w') Hub::LevelComplete.Raise();
            if (ch == 'f') Hub::LevelFailed.Raise();
        }
    }
};

// Frames of 0.25 s (exact in binary) so that the announced sums compare exactly.
TEST(TimeManagerTest, AnnouncesIdleTimeFromTheLastRelease) {
    struct Case {
        // per frame: "." nothing, "d" press, "u" release, "s" level start, "w" won, "f" failed; split by spaces
        const char* script;
        std::vector<float> heard;
    };
    const Case cases[] = {
        {". . .", {}},                              // before the first release nothing is announced
        {"d . .", {}},                              // a press alone starts nothing
        {"u . .", {0.25f, 0.5f, 0.75f}},            // from the release's own frame upward
        {"u . d . .", {0.25f, 0.5f}},               // a press stops the announcements at once
        {"u . d u .", {0.25f, 0.5f, 0.25f, 0.5f}},  // ... and the release after it counts from zero
        {"u . u .", {0.25f, 0.5f, 0.75f, 1.0f}},    // a second release continues the count
        {"u . s .", {0.25f, 0.5f, 0.25f, 0.5f}},    // a level start clears the count, which goes on
        {"s . u", {0.25f}},                         // a level start does not start the count
        {"u du .", {0.25f, 0.25f, 0.5f}},           // press and release in one frame
        {"u . w . .", {0.25f, 0.5f}},               // a won level stops the count at once
        {"u f . .", {0.25f}},                       // ... and so does a failed one
        {"u w u .", {0.25f, 0.5f, 0.75f}},          // the next release counts on, as after a second release
    };
    hoptest::TempDir dir;
    for (const Case& c : cases) {
        hoptest::LoadEmptyScene(dir);
        auto* tm = hop::Engine::ActiveScene()->CreateObject("Timer")->AddComponent<TimeManager>();
        Announcements a;
        std::istringstream in(c.script);
        ScriptedInput input;
        hop::Engine::AddSystem(&input);
        for (std::string frame; in >> frame;) {
            input.frame = frame == "." ? "" : frame;
            hoptest::RunFrames(1, 0.25f);
        }
        hop::Engine::RemoveSystem(&input);
        EXPECT_EQ(a.heard, c.heard) << c.script;
        tm->GetGameObject()->SetActive(false);
        EXPECT_EQ(ControlPanelEvents::PointerDown.Count() + ControlPanelEvents::PointerUp.Count() +
                      Hub::LevelStarted.Count() + Hub::LevelComplete.Count() + Hub::LevelFailed.Count(),
                  0u)
            << "disabled, it hears nothing";
        hop::Engine::Reset();
    }
}

// Hours of idling at 60 frames a second: the announced time is the sum of the frame times, to the
// float's own precision (a float running sum was 9.5 s short after 200,000 frames).
TEST(TimeManagerTest, LongIdleTimeDoesNotDrift) {
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    hop::Engine::ActiveScene()->CreateObject("Timer")->AddComponent<TimeManager>();
    Announcements a;
    ScriptedInput input;
    hop::Engine::AddSystem(&input);
    constexpr int kFrames = 200'000;
    const float frame = 1.0f / 60;
    input.frame = "u";
    hoptest::RunFrames(1, frame);
    input.frame = "";
    hoptest::RunFrames(kFrames - 1, frame);
    hop::Engine::RemoveSystem(&input);
    ASSERT_EQ(a.heard.size(), static_cast<size_t>(kFrames));
    const double expected = kFrames * static_cast<double>(frame);
    EXPECT_NEAR(a.heard.back(), expected, 1e-3);
    hop::Engine::Reset();
}

}  // namespace
