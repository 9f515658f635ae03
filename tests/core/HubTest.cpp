/*
 * Raises the hub's event lists and checks what comes out at both ends: the line each raise writes
 * to the trace file, and the calls that reach subscribed handlers. The trace test opens a file,
 * raises a table of events in order, closes the file and compares its whole text with lines built
 * from the same table. The handler test subscribes one counter to several lists and adds up the
 * calls. Both use the global lists, so order matters: the trace must be open before the first
 * raise, and handlers are removed before their object dies.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Hub.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Trace.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;

namespace {

// Every list writes one trace line per raise, under its name, with its payload.
TEST(HubTest, EveryListIsTracedWithItsPayload) {
    hoptest::TempDir dir;
    // After the reset the engine stands at frame 0 and time 0, and no frame is run here, so each
    // line can be expected to start with the same stamp.
    hoptest::ResetEngine();
    const std::string file = dir.File("trace.jsonl");
    ASSERT_TRUE(hop::Trace::Open(file));

    AdWatchedData ad{AdType::Rewarded, "Local", "Skip", "Watched"};
    // A callback cannot be written out, so the trace shows only whether there is one: this one
    // appears as true, and the empty Action passed beside it as null.
    Action success = [] {};
    struct Row {
        // Held as a function so that the table can be built first and each event raised only when
        // the loop reaches its row.
        std::function<void()> raise;
        const char* line;  // event and args as written
    };
    // The order of the rows is the order of the lines in the file. To cover another list, add a
    // row with its traced name, which for lists outside Hub carries a prefix such as
    // "ControlPanel.", and its arguments as JSON.
    const Row rows[] = {
        {[] { Hub::LevelLoaded.Raise(3); }, R"("LevelLoaded","args":[3])"},
        {[] { Hub::LevelStarted.Raise(); }, R"("LevelStarted","args":[])"},
        {[] { Hub::LevelFailed.Raise(); }, R"("LevelFailed","args":[])"},
        {[] { Hub::LevelComplete.Raise(); }, R"("LevelComplete","args":[])"},
        {[] { Hub::LevelProgressChanged.Raise(0.25f); }, R"("LevelProgressChanged","args":[0.25])"},
        {[] { Hub::Continue.Raise(); }, R"("Continue","args":[])"},
        {[] { Hub::Restart.Raise(); }, R"("Restart","args":[])"},
        {[] { Hub::LoadNextLevel.Raise(); }, R"("LoadNextLevel","args":[])"},
        {[] { Hub::SoftCurrencyValueChanged.Raise(-12); }, R"("SoftCurrencyValueChanged","args":[-12])"},
        {[] { Hub::AudioValueChanged.Raise(false); }, R"("AudioValueChanged","args":[false])"},
        {[] { Hub::VibrationValueChanged.Raise(true); }, R"("VibrationValueChanged","args":[true])"},
        {[] { Hub::SleepTime.Raise(1.5f); }, R"("SleepTime","args":[1.5])"},
        {[] { Hub::EnableControl.Raise(); }, R"("EnableControl","args":[])"},
        {[] { Hub::DisableControl.Raise(); }, R"("DisableControl","args":[])"},
        {[] { Hub::ToggleBackgroundForUI.Raise(true); }, R"("ToggleBackgroundForUI","args":[true])"},
        {[] { Hub::ShowLevelCompleteScreen.Raise(); }, R"("ShowLevelCompleteScreen","args":[])"},
        {[] { Hub::ShowLevelFailedScreen.Raise(); }, R"("ShowLevelFailedScreen","args":[])"},
        {[] { Hub::ShowBanner.Raise(); }, R"("ShowBanner","args":[])"},
        {[] { Hub::HideBanner.Raise(); }, R"("HideBanner","args":[])"},
        {[] { Hub::ShowInterstitial.Raise(); }, R"("ShowInterstitial","args":[])"},
        {[&] { Hub::ShowRewarded.Raise(success, Action{}, "Multiplier X 3"); },
         R"("ShowRewarded","args":[true,null,"Multiplier X 3"])"},
        {[] { Hub::RewardedLoaded.Raise(); }, R"("RewardedLoaded","args":[])"},
        {[&] { Hub::AdAvailable.Raise(ad); },
         R"("AdAvailable","args":[{"AdType":"Rewarded","Network":"Local","Placement":"Skip","Result":"Watched"}])"},
        {[&] { Hub::AdStarted.Raise(AdWatchedData{}); },
         R"("AdStarted","args":[{"AdType":"Unknown","Network":"","Placement":"","Result":""}])"},
        {[&] {
             // The quotes inside the placement check that text is escaped, as the line would
             // otherwise not be valid JSON.
             Hub::AdWatch.Raise(AdWatchedData{AdType::Banner, "n", "p \"q\"", "r"});
         },
         R"("AdWatch","args":[{"AdType":"Banner","Network":"n","Placement":"p \"q\"","Result":"r"}])"},
        {[] { Hub::TrackFacebookEvent.Raise("level_start"); }, R"("TrackFacebookEvent","args":["level_start"])"},
        {[] { ControlPanelEvents::PointerDown.Raise(); }, R"("ControlPanel.PointerDown","args":[])"},
        {[] {
             // A vector is written as an array of its two numbers, inside the array of arguments.
             ControlPanelEvents::Drag.Raise(hop::Vec2{1.5f, -2});
         },
         R"("ControlPanel.Drag","args":[[1.5,-2]])"},
        {[] { ControlPanelEvents::PointerUp.Raise(); }, R"("ControlPanel.PointerUp","args":[])"},
        {[] { ControlPinEvents::Launch.Raise(2); }, R"("ControlPin.Launch","args":[2])"},
        {[] { FollowPlayerEvents::ChangeSpeed.Raise(0.5f); }, R"("FollowPlayer.ChangeSpeed","args":[0.5])"},
        {[] { PerfectWordsEvents::TryToShow.Raise(); }, R"("PerfectWords.TryToShow","args":[])"},
        {[] { SettingsButtonEvents::Show.Raise(); }, R"("SettingsButton.Show","args":[])"},
        {[] { SettingsButtonEvents::Hide.Raise(); }, R"("SettingsButton.Hide","args":[])"},
        {[] { SkinButtonEvents::Show.Raise(); }, R"("SkinButton.Show","args":[])"},
        {[] { SkinButtonEvents::Hide.Raise(); }, R"("SkinButton.Hide","args":[])"},
    };
    std::string expected;
    for (const Row& r : rows) {
        r.raise();
        // The row's text starts with the quoted event name and ends after the arguments, so only
        // the stamp before it and the closing brace are added.
        expected += std::string(R"({"frame":0,"time":0.000,"event":)") + r.line + "}\n";
    }
    // Closed before reading, so that everything written is in the file.
    hop::Trace::Close();
    std::string text;
    ASSERT_TRUE(hop::ReadTextFile(file, text));
    // Comparing the whole text also catches a missing, doubled or extra line, not just a wrong
    // one.
    EXPECT_EQ(text, expected);
}

// Lists that no part raises still reach their handlers.
TEST(HubTest, ListsNobodyRaisesReachTheirHandlers) {
    struct Counter {
        int calls = 0;
        void On() { ++calls; }
        void OnText(const std::string&) { ++calls; }
    } counter;
    // These lists carry no payload and share the type Event<>, so one array can hold them. The
    // list with a text payload has another type and is handled separately.
    hop::Event<>* lists[] = {&Hub::Continue, &Hub::EnableControl, &Hub::DisableControl, &Hub::ShowBanner,
                             &Hub::HideBanner};
    for (hop::Event<>* e : lists) e->Subscribe<&Counter::On>(&counter);
    Hub::TrackFacebookEvent.Subscribe<&Counter::OnText>(&counter);
    for (hop::Event<>* e : lists) e->Raise();
    Hub::TrackFacebookEvent.Raise("level_finish");
    // Five lists without payload and one with text, each raised once.
    EXPECT_EQ(counter.calls, 6);
    // The counter is local while the lists live on, so a handler left behind would be called on a
    // dead object by a later raise.
    for (hop::Event<>* e : lists) e->Unsubscribe<&Counter::On>(&counter);
    Hub::TrackFacebookEvent.Unsubscribe<&Counter::OnText>(&counter);
}

}  // namespace
