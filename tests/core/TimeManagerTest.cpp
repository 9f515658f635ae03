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
        }
    }
};

// Frames of 0.25 s (exact in binary) so that the announced sums compare exactly.
TEST(TimeManagerTest, AnnouncesIdleTimeFromTheLastRelease) {
    struct Case {
        const char* script;  // per frame: "." nothing, "d" press, "u" release, "s" level start; frames split by spaces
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
        EXPECT_EQ(
            ControlPanelEvents::PointerDown.Count() + ControlPanelEvents::PointerUp.Count() + Hub::LevelStarted.Count(),
            0u)
            << "disabled, it hears nothing";
        hop::Engine::Reset();
    }
}

}  // namespace
