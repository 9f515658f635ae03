// The ads controller's pacing, rewarded requests, records and retry schedule, with the default
// provider (nothing loads or shows) and with a scripted one that lets the test send the network's
// notifications.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Hub.h"
#include "core/MonetizationSettings.h"
#include "core/PlayerProfile.h"
#include "monetization/AdsController.h"
#include "platform/ads/AdProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/net/WebRequest.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;
using Monetization::AdsController;

namespace {

// Every record raised on the three ad events, as "Event Type placement result network".
struct Records {
    std::vector<std::string> lines;
    // Add appends here once for each line, so the two lists match by index until a test clears
    // lines alone.
    std::vector<std::string> networks;
    // Leaves the network out of the text, so the expected lines read the same online and offline;
    // an example is "AdStarted Rewarded Skip start".
    void Add(const char* event, const AdWatchedData& d) {
        lines.push_back(std::string(event) + " " + AdTypeName(d.AdType) + " " + d.Placement + " " + d.Result);
        networks.push_back(d.Network);
    }
    void Available(const AdWatchedData& d) { Add("AdAvailable", d); }
    void Started(const AdWatchedData& d) { Add("AdStarted", d); }
    void Watch(const AdWatchedData& d) { Add("AdWatch", d); }
    Records() {
        Hub::AdAvailable.Subscribe<&Records::Available>(this);
        Hub::AdStarted.Subscribe<&Records::Started>(this);
        Hub::AdWatch.Subscribe<&Records::Watch>(this);
    }
    // The subscriptions hold this object's address, so each one has to be taken back before the
    // object goes.
    ~Records() {
        Hub::AdAvailable.Unsubscribe<&Records::Available>(this);
        Hub::AdStarted.Unsubscribe<&Records::Started>(this);
        Hub::AdWatch.Unsubscribe<&Records::Watch>(this);
    }
};

// A provider the test drives: it remembers what it was asked and hands out its listener.
struct ScriptedProvider final : hop::AdProvider {
    hop::AdListener* listener = nullptr;
    // Belongs to the test, which can go on reading and clearing it after the provider itself has
    // been handed to hop::Ads.
    std::vector<std::string>* asked;
    explicit ScriptedProvider(std::vector<std::string>* a) : asked(a) {}
    const char* Name() const override { return "scripted"; }
    bool Connected() const override { return true; }
    void SetListener(hop::AdListener* l) override { listener = l; }
    void Initialize(const std::string&) override {}
    void Load(hop::AdFormat f, const std::string&) override {
        asked->push_back(std::string("load ") + hop::AdFormatName(f));
    }
    // Never ready, yet the last test still expects a rewarded request to reach Show.
    bool IsReady(hop::AdFormat, const std::string&) const override { return false; }
    void Show(hop::AdFormat f, const std::string&) override {
        asked->push_back(std::string("show ") + hop::AdFormatName(f));
    }
    void HideBanner(const std::string&) override {}
    bool Showing(hop::AdFormat&) const override { return false; }
};

class AdsControllerTest : public ::testing::Test {
protected:
    void Load() {
        // Sets the limits the tests count on: 40 seconds between interstitials and none below
        // level 5. The ad unit ids "b", "i" and "r" are the ones the scripted notifications carry.
        dir.Write("scenes/S.json", R"({"objects": [
            {"name": "Settings", "components": [{"type": "MonetizationSettings",
                "defaultInterstitialInterval": 40, "defaultLevelsWithoutInterstitial": 5}]},
            {"name": "Ads", "components": [{"type": "AdsController", "debugEnabled": false,
                "adsIdsAndroid": {"bannerAdUnitId": "b", "interstitialAdUnitId": "i", "rewardedAdUnitId": "r"}}]}]})");
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene("scenes/S");
        // A single frame of zero length lets the components start without moving the interstitial
        // timer off 0.
        hoptest::RunFrames(1, 0);
        ads = hop::Engine::ActiveScene()->FindFirst<AdsController>();
        ASSERT_NE(ads, nullptr);
    }
    void TearDown() override {
        // The engine is reset first, so the scene with the controller is gone before its provider
        // is taken away. The provider and the offline switch outlast an engine reset and must be
        // put back by hand, or they would leak into the next test.
        hoptest::ResetEngine();
        hop::Ads::SetProvider(nullptr);
        hop::WebRequests::SetOffline(false);
    }
    // Runs frames of a quarter second, so Wait(10) is 40 frames. 0.25 is exact in binary, so the
    // sums have no rounding error and a test can land exactly on a limit. Other lengths are
    // rounded to the nearest quarter.
    void Wait(float seconds) { hoptest::RunFrames(static_cast<int>(std::lround(seconds * 4)), 0.25f); }

    hoptest::TempDir dir;
    AdsController* ads = nullptr;
    // Built along with the fixture, so it is already listening when Load starts the controller.
    Records records;
};

TEST_F(AdsControllerTest, InterstitialsArePacedByTimeAndLevel) {
    Load();
    // 50 seconds is past the 40 second interval, so the refusal that follows can only come from
    // level 4 being below 5.
    Wait(50);
    PlayerProfile::SetCurrentLevel(4);
    Hub::ShowInterstitial.Raise();
    EXPECT_TRUE(records.lines.empty()) << "below LevelsWithoutInterstitial";
    // A refused request leaves the timer alone; only one that goes through sets it back to 0.
    EXPECT_FLOAT_EQ(ads->TimeElapsed(), 50) << "the timer runs on";

    // The level limit is inclusive: 5 itself is enough.
    PlayerProfile::SetCurrentLevel(5);
    Hub::ShowInterstitial.Raise();
    EXPECT_EQ(records.lines, std::vector<std::string>{"AdStarted Interstitial undefined start"});
    EXPECT_FLOAT_EQ(ads->TimeElapsed(), 0);

    Wait(10);
    Hub::ShowInterstitial.Raise();
    EXPECT_EQ(records.lines.size(), 1u) << "10 s after the last one";

    // 10 + 30 makes exactly 40, as the refused request in between did not restart the count.
    Wait(30);  // exactly the interval: passes
    Hub::ShowInterstitial.Raise();
    EXPECT_EQ(records.lines.size(), 2u);
}

TEST_F(AdsControllerTest, RewardedRequestsAreReportedAndTheNewestPairIsKept) {
    Load();
    Wait(5);
    int firstCalls = 0, secondCalls = 0;
    // Success and failure add to the same counter, so a call to either one would show up in the
    // final sum.
    Hub::ShowRewarded.Raise([&] { ++firstCalls; }, [&] { ++firstCalls; }, "Multiplier X 3");
    EXPECT_FLOAT_EQ(ads->TimeElapsed(), 0) << "a rewarded request resets the interstitial timer";
    Hub::ShowRewarded.Raise([&] { ++secondCalls; }, [&] { ++secondCalls; }, "Skip");
    Wait(30);
    EXPECT_EQ(records.lines,
              (std::vector<std::string>{"AdStarted Rewarded Multiplier X 3 start", "AdStarted Rewarded Skip start"}));
    EXPECT_EQ(firstCalls + secondCalls, 0) << "no network: neither callback runs";
    EXPECT_FALSE(AdsController::IsRewardedLoaded());
}

TEST_F(AdsControllerTest, OfflineRecordsCarryNetworkZeroAndADisabledControllerHearsNothing) {
    // Switched off before Load, so the controller starts up offline as well.
    hop::WebRequests::SetOffline(true);
    Load();
    Hub::ShowRewarded.Raise(nullptr, nullptr, "Skip");
    ASSERT_EQ(records.networks, std::vector<std::string>{"0"});

    ads->SetEnabled(false);
    // 100 seconds and level 9 satisfy both interstitial limits, so the silence that follows is due
    // to the controller being disabled.
    Wait(100);
    PlayerProfile::SetCurrentLevel(9);
    Hub::ShowInterstitial.Raise();
    Hub::ShowRewarded.Raise(nullptr, nullptr, "Skip");
    EXPECT_EQ(records.lines.size(), 1u);
    EXPECT_FLOAT_EQ(ads->TimeElapsed(), 0) << "the timer stands still while disabled";
}

TEST_F(AdsControllerTest, NetworkNotificationsDriveRecordsCallbacksAndRetries) {
    std::vector<std::string> asked;
    auto owned = std::make_unique<ScriptedProvider>(&asked);
    // Kept because ownership moves to hop::Ads on the next line; the pointer is good for as long
    // as that provider stays installed.
    ScriptedProvider* net = owned.get();
    // Has to come before Load, since the controller hands over its listener and asks for its first
    // ads while it starts.
    hop::Ads::SetProvider(std::move(owned));
    Load();
    ASSERT_NE(net->listener, nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"load Interstitial", "load Rewarded"})) << "first ads asked at start";

    // A banner loaded twice without a hide: available once, started and watched each time.
    net->listener->OnAdLoaded(hop::AdFormat::Banner, "b");
    net->listener->OnAdLoaded(hop::AdFormat::Banner, "b");
    EXPECT_EQ(records.lines,
              (std::vector<std::string>{"AdAvailable Banner undefined success", "AdStarted Banner undefined start",
                                        "AdWatch Banner undefined watched", "AdStarted Banner undefined start",
                                        "AdWatch Banner undefined watched"}));
    records.lines.clear();

    // Three interstitial load failures: reloads after 2, 4 and 8 s; a load resets the count.
    asked.clear();
    std::vector<float> reloadTimes;
    for (int failure = 0; failure < 3; ++failure) {
        net->listener->OnAdLoadFailed(hop::AdFormat::Interstitial, "i", hop::kAdErrorNoFill);
        const size_t before = asked.size();
        float waited = 0;
        // The 20 second cap ends the loop if no reload ever comes; the longest wait expected is 8.
        // Quarter-second steps add up exactly, so the times can be compared with == afterwards.
        while (asked.size() == before && waited < 20) {
            hoptest::RunFrames(1, 0.25f);
            waited += 0.25f;
        }
        reloadTimes.push_back(waited);
    }
    EXPECT_EQ(reloadTimes, (std::vector<float>{2, 4, 8}));
    net->listener->OnAdLoaded(hop::AdFormat::Interstitial, "i");
    // This is the fourth failure in all but the first since a successful load, so the wait is 2
    // seconds again and does not go on doubling.
    net->listener->OnAdLoadFailed(hop::AdFormat::Interstitial, "i", hop::kAdErrorNoFill);
    // Cleared after the failure, so the one load expected below must have been asked for during
    // the wait.
    asked.clear();
    Wait(2);
    EXPECT_EQ(asked, std::vector<std::string>{"load Interstitial"}) << "back to 2 s after a successful load";

    // Rewarded: watched -> success once and "watched"; hidden early -> failure and "canceled";
    // clicked -> neither and "clicked"; failing to display -> failure and a reload at once.
    struct Case {
        std::vector<const char*> steps;
        int successes, failures;
        std::vector<std::string> lines;
    };
    // In the last case the ad never appears and is never hidden, so there is a start record but no
    // AdWatch line.
    const Case cases[] = {
        {{"displayed", "reward", "hidden"}, 1, 0, {"AdStarted Rewarded Skip start", "AdWatch Rewarded Skip watched"}},
        {{"displayed", "hidden"}, 0, 1, {"AdStarted Rewarded Skip start", "AdWatch Rewarded Skip canceled"}},
        {{"displayed", "clicked", "hidden"}, 0, 0, {"AdStarted Rewarded Skip start", "AdWatch Rewarded Skip clicked"}},
        {{"display failed"}, 0, 1, {"AdStarted Rewarded Skip start"}},
    };
    for (const Case& c : cases) {
        records.lines.clear();
        asked.clear();
        int successes = 0, failures = 0;
        Hub::ShowRewarded.Raise([&] { ++successes; }, [&] { ++failures; }, "Skip");
        // Plays the steps in order as the network's notifications; an ad that was clicked or
        // rewarded is still closed by a hide.
        for (const char* step : c.steps) {
            const std::string s = step;
            if (s == "displayed") net->listener->OnAdDisplayed(hop::AdFormat::Rewarded, "r");
            if (s == "reward") net->listener->OnAdRewardReceived("r");
            if (s == "clicked") net->listener->OnAdClicked(hop::AdFormat::Rewarded, "r");
            if (s == "hidden") net->listener->OnAdHidden(hop::AdFormat::Rewarded, "r");
            if (s == "display failed")
                net->listener->OnAdDisplayFailed(hop::AdFormat::Rewarded, "r", hop::kAdErrorNotReady);
        }
        EXPECT_EQ(records.lines, c.lines) << c.steps.size();
        // The request asks for the ad to be shown first, and however it ends, the last thing asked
        // for is a new load.
        EXPECT_EQ(asked.front(), "show Rewarded");
        EXPECT_EQ(asked.back(), "load Rewarded") << "the next rewarded ad is asked for";
        // Another hide of the same ad reaches no callback: each runs at most once per request.
        net->listener->OnAdHidden(hop::AdFormat::Rewarded, "r");
        EXPECT_EQ(successes, c.successes) << c.steps.size();
        EXPECT_EQ(failures, c.failures) << c.steps.size();
    }
}

}  // namespace
