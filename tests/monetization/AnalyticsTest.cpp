// Analytics: what each hub event becomes in the events file, the fill-ins and their warnings, and the
// start-up path (level events only once the service is ready, ad events always).
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "monetization/AnalyticsIntegration.h"
#include "platform/analytics/AppEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;
using Monetization::AnalyticsIntegration;

namespace {

// Drives AnalyticsIntegration through Hub events and compares the JSON lines it leaves in a
// temporary file. Start has to come before anything is raised: it opens the file, initialises the
// service and loads a scene holding the component. ReadEvents then turns the file back into
// name-and-parameter strings and sequence numbers. The service, the Hub and the player profile are
// reached through static calls and shared between cases, so Start clears what the service
// remembered and TearDown resets the engine and closes the file.
AdWatchedData Ad(AdType type, std::string network, std::string placement, std::string result) {
    AdWatchedData d;
    d.AdType = type;
    d.Network = std::move(network);
    d.Placement = std::move(placement);
    d.Result = std::move(result);
    return d;
}

// The two vectors run in parallel: events[i] and seqs[i] come from the same line of the file.
struct Sent {
    std::vector<std::string> events;  // "name {params}" per line
    std::vector<int64_t> seqs;
};

// An empty file gives two empty vectors, which a comparison with the expected events then reports.
Sent ReadEvents(const std::string& file) {
    Sent out;
    std::string text;
    hop::ReadTextFile(file, text);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        hop::Json j = hop::Json::parse(line);
        out.seqs.push_back(j["seq"].get<int64_t>());
        // Parameters in the order the line carries them.
        const size_t at = line.find("\"params\":");
        // Skips the 9 characters of "params": and drops the line's last brace, so params must be
        // the final member. A line ending in "params":{"level":"1"}} yields {"level":"1"}. Cutting
        // the raw text keeps the written order, which the expected strings depend on.
        out.events.push_back(j["name"].get<std::string>() + " " + line.substr(at + 9, line.size() - at - 10));
    }
    return out;
}

class AnalyticsTest : public ::testing::Test {
protected:
    // Loads a scene with the component, the service initialised (or failing to), events to a file.
    void Start(bool initFails = false) {
        // Start runs once per table case, so the file of the previous case is closed before a new
        // one is opened.
        hop::AppEvents::Close();
        // Without this, InitFB would meet the state left by an earlier Start and the initFails
        // choice could go untested.
        AnalyticsIntegration::ForgetInit();
        std::string err;
        // A failed ASSERT returns from Start alone; the calling test carries on.
        ASSERT_TRUE(hop::AppEvents::OpenFile(dir.File("events.jsonl"), err)) << err;
        // Must precede InitFB, which is the call it makes fail.
        hop::AppEvents::SetInitFails(initFails);
        AnalyticsIntegration::InitFB();
        dir.Write("scenes/S.json", R"({"objects": [{"name": "Analytics",
            "components": [{"type": "AnalyticsIntegration", "_enableDebug": true}]}]})");
        // The temporary directory becomes the engine's root, so "scenes/S" below finds the file
        // just written.
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene("scenes/S");
    }
    void TearDown() override {
        hoptest::ResetEngine();
        hop::AppEvents::Close();
    }
    hoptest::TempDir dir;
};

// Each case gets its own Start, and so a new component and a sequence that begins at 1 again.
TEST_F(AnalyticsTest, HubEventsBecomeTheseAppEvents) {
    struct Case {
        const char* name;
        std::function<void()> play;
        std::vector<std::string> sent;
    };
    const auto frames = [](int n, float dt) { hoptest::RunFrames(n, dt); };
    const Case cases[] = {
        {"level 0 reports level 1",
         [&] {
             // The profile counts levels from 0 and the event from 1, so index 0 is sent as "1".
             PlayerProfile::SetCurrentLevel(0);
             Hub::LevelStarted.Raise();
         },
         {R"(level_start {"level":"1"})"}},
        {"12.0 s is 12",
         [&] {
             PlayerProfile::SetCurrentLevel(1);
             Hub::LevelStarted.Raise();
             // 48 frames of 0.25 s make exactly 12.0 s, and 0.25 has no binary rounding error, so
             // rounding up leaves 12.
             frames(48, 0.25f);
             Hub::LevelComplete.Raise();
         },
         {R"(level_start {"level":"2"})", R"(level_finish {"level":"2","result":"Win","time":"12"})"}},
        {"12.2 s is 13, and a failure is Lose",
         [&] {
             PlayerProfile::SetCurrentLevel(4);
             Hub::LevelStarted.Raise();
             // 61 frames of 0.2 s make 12.2 s, which rounds up to 13; rounding to nearest would
             // give 12.
             frames(61, 0.2f);
             Hub::LevelFailed.Raise();
         },
         {R"(level_start {"level":"5"})", R"(level_finish {"level":"5","result":"Lose","time":"13"})"}},
        {"no start since the process began: measured from the clock's 0",
         [&] {
             PlayerProfile::SetCurrentLevel(2);
             // 10 frames of 0.25 s make 2.5 s, sent as 3. Cases before this one did raise
             // LevelStarted, so the result also shows that no old start time or clock value
             // survives Start.
             frames(10, 0.25f);
             Hub::LevelComplete.Raise();
         },
         {R"(level_finish {"level":"3","result":"Win","time":"3"})"}},
        {"ad steps, each with only its own parameters",
         [&] {
             Hub::AdAvailable.Raise(Ad(AdType::Banner, "1", "undefined", "success"));
             Hub::AdStarted.Raise(Ad(AdType::Rewarded, "0", "Multiplier X 3", "start"));
             Hub::AdWatch.Raise(Ad(AdType::Interstitial, "1", "undefined", "clicked"));
             // No level is set in this case: the expected "3" comes from index 2, set by the case
             // before it. Reordering the table would change it.
             Hub::LevelStarted.Raise();
         },
         {R"(video_ads_available {"placement":"undefined","result":"success","network":"1","ad_type":"Banner"})",
          R"(video_ads_started {"placement":"Multiplier X 3","result":"start","network":"0","ad_type":"Rewarded"})",
          R"(video_ads_watch {"placement":"undefined","result":"clicked","network":"1","ad_type":"Interstitial"})",
          R"(level_start {"level":"3"})"}},
        {"missing ad fields are undefined",
         [&] { Hub::AdWatch.Raise(Ad(AdType::Unknown, "", "", "")); },
         {R"(video_ads_watch {"placement":"undefined","result":"undefined","network":"undefined","ad_type":"Unknown"})"}},
    };
    for (const Case& c : cases) {
        Start();
        c.play();
        // The events file is still open here, so an event has to be readable from it as soon as it
        // has been raised.
        Sent s = ReadEvents(dir.File("events.jsonl"));
        EXPECT_EQ(s.events, c.sent) << c.name;
        for (size_t i = 0; i < s.seqs.size(); ++i) EXPECT_EQ(s.seqs[i], static_cast<int64_t>(i + 1)) << c.name;
    }
}

TEST_F(AnalyticsTest, AnEmptyPlacementWarnsOnceWithThePrefix) {
    Start();
    // Created after Start, so the start-up messages stay out of the capture.
    hoptest::LogCapture log;
    Hub::AdStarted.Raise(Ad(AdType::Rewarded, "1", "", "start"));
    std::vector<std::string> warnings;
    for (const std::string& l : log.Lines())
        if (l.rfind("warning: ", 0) == 0) warnings.push_back(l);
    // Comparing the whole list also proves that the network and result, which are filled in, cause
    // no warning.
    EXPECT_EQ(warnings, std::vector<std::string>{
                            "warning: AnalyticsIntegration:: (Analytics) Placement not defined for Rewarded"});
    EXPECT_TRUE(log.Contains("info: AnalyticsIntegration:: (Analytics) Ad Started Rewarded: 1 undefined start"));
    EXPECT_EQ(
        ReadEvents(dir.File("events.jsonl")).events,
        std::vector<std::string>{
            R"(video_ads_started {"placement":"undefined","result":"start","network":"1","ad_type":"Rewarded"})"});
}

TEST_F(AnalyticsTest, BeforeTheServiceIsReadyLevelEventsAreOnlyLoggedButAdEventsGo) {
    hoptest::LogCapture log;
    // The capture above is already running because the failure message is logged during Start.
    Start(/*initFails=*/true);
    EXPECT_TRUE(log.Contains("info: AnalyticsIntegration:: Failed to initialized Facebook SDK"));
    EXPECT_FALSE(AnalyticsIntegration::Ready());
    PlayerProfile::SetCurrentLevel(0);
    Hub::LevelStarted.Raise();
    Hub::AdStarted.Raise(Ad(AdType::Rewarded, "1", "Skip", "start"));
    // No frame has run since LevelStarted, hence the time of 0 in the log line checked below.
    Hub::LevelComplete.Raise();
    EXPECT_TRUE(log.Contains("Level Started 1"));
    EXPECT_TRUE(log.Contains("Level Finish: 1; Result: Win;  Time: 0;"));
    EXPECT_EQ(ReadEvents(dir.File("events.jsonl")).events,
              std::vector<std::string>{
                  R"(video_ads_started {"placement":"Skip","result":"start","network":"1","ad_type":"Rewarded"})"});
    EXPECT_EQ(hop::AppEvents::Activations(), 0);

    // A second Start in the same process succeeds because it forgets the failed attempt first.
    Start();
    EXPECT_TRUE(AnalyticsIntegration::Ready());
    EXPECT_EQ(hop::AppEvents::Activations(), 1);
}

}  // namespace
