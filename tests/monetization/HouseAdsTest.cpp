// House ads through the ads controller, on the real ad templates: fills on game time, what the player
// sees and can press while an ad shows, the rewarded contract, the retry path, muted sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "monetization/AdsController.h"
#include "platform/ads/HouseAdProvider.h"
#include "platform/analytics/EventUploader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Time.h"
#include "platform/net/WebRequest.h"
#include "platform/render/FrameCapture.h"
#include "platform/services/Audio.h"
#include "platform/ui/Button.h"
#include "support/AllocationCounter.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"
#include "ui/ConnectionProbe.h"
#include "ui/UiStateDump.h"

using namespace Root::Scripts;
using Monetization::AdsController;

namespace {

// Plays house ads through a loaded scene: tests raise Hub requests, run frames and tap at
// positions read from the UI dump. SetUp installs the provider before the scene with the
// AdsController loads, and TearDown resets the engine before removing it. Records listens to the
// Hub for the fixture's lifetime and keeps the ad events as text, for comparison with the expected
// order. Fills and countdowns advance with the frames that are run; the allocation test also
// sleeps, since it talks to a real local server.
struct Records {
    std::vector<std::string> lines;
    // Gives lines such as "AdStarted Rewarded Skip start"; the network is left out.
    void Add(const char* event, const AdWatchedData& d) {
        lines.push_back(std::string(event) + " " + AdTypeName(d.AdType) + " " + d.Placement + " " + d.Result);
    }
    void Started(const AdWatchedData& d) { Add("AdStarted", d); }
    void Watch(const AdWatchedData& d) { Add("AdWatch", d); }
    // The subscriptions hold this object's address, so it must stay where it was built until the
    // destructor runs.
    Records() {
        Hub::AdStarted.Subscribe<&Records::Started>(this);
        Hub::AdWatch.Subscribe<&Records::Watch>(this);
    }
    // Names the same members and instance as the constructor, so the Hub keeps no pointer to a
    // fixture that is gone.
    ~Records() {
        Hub::AdStarted.Unsubscribe<&Records::Started>(this);
        Hub::AdWatch.Unsubscribe<&Records::Watch>(this);
    }
};

// The provider belongs to hop::Ads once SetUp has handed it over; house is a borrowed pointer for
// changing its settings and is not to be used after TearDown.
class HouseAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = std::make_unique<hop::HouseAdProvider>();
        // Taken before the move below, which leaves p empty.
        house = p.get();
        hop::Ads::SetProvider(std::move(p));
        // The real ad templates, a game button beneath them, the controller.
        dir.Write("scenes/S.json", R"({"objects": [
            {"name": "Settings", "components": [{"type": "MonetizationSettings",
                "defaultInterstitialInterval": 0, "defaultLevelsWithoutInterstitial": 0}]},
            {"name": "Game", "components": [{"type": "Canvas"}], "children": [
                {"name": "gameBtn", "components": [{"type": "RectTransform", "sizeDelta": [1080, 1920]},
                    {"type": "Image"}, {"type": "Button"}]}]},
            {"name": "Ads", "components": [{"type": "AdsController", "debugEnabled": false,
                "adsIdsAndroid": {"bannerAdUnitId": "b", "interstitialAdUnitId": "i", "rewardedAdUnitId": "r"}}]}]})");
        dir.Write("project.json", "{}");
        // The copy that follows creates "ads" but not its parent directory, so "templates" has to
        // exist first.
        std::filesystem::create_directories(dir.File("templates"));
        std::filesystem::copy(std::string(HOPLINE_ASSETS_DIR) + "/templates/ads", dir.File("templates/ads"));
        std::filesystem::copy(std::string(HOPLINE_ASSETS_DIR) + "/textures", dir.File("textures"),
                              std::filesystem::copy_options::recursive);
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene("scenes/S");
        // The counter is static because the click handler captures nothing, so its value would
        // otherwise carry over from the test before.
        gameClicks = 0;
        hop::Engine::ActiveScene()->Find("Game/gameBtn")->GetComponent<hop::Button>()->OnClick.Subscribe([](void*) {
            ++gameClicks;
        });
        // A known starting volume, so that 0 during an ad and 1 after it can only come from muting
        // and unmuting.
        hop::Audio::SetVolume(1);
    }
    void TearDown() override {
        // The scene goes first, while the provider its controller works with is still installed.
        hoptest::ResetEngine();
        hop::Ads::SetProvider(nullptr);
    }
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame: 1.9f * 60 may come
    // out just under 114, and a plain cast would then lose a frame.
    static void Frames(float seconds) { hoptest::RunFrames(static_cast<int>(seconds * 60 + 0.5f)); }
    // A press and release at p, a frame apart.
    static void Tap(hop::Vec2 p) {
        // Down and up are each followed by a frame, so a tap moves game time on by two frames.
        hop::Input::Push({hop::PointerType::Down, p});
        hoptest::RunFrames(1);
        hop::Input::Push({hop::PointerType::Up, p});
        hoptest::RunFrames(1);
    }
    // The dump's button of that name: its centre, and whether a press there would reach it.
    static bool Button(const std::string& name, hop::Vec2* centre = nullptr, bool* blocked = nullptr) {
        // Takes a new dump on each call, so the answer matches the current screen. The first
        // button of that name wins, and the outputs are left untouched when there is none.
        for (const auto& b : UI::UiStateDump::Dump().buttons) {
            if (b.name != name) continue;
            if (centre) *centre = {b.rect.min.x + b.rect.Width() / 2, b.rect.min.y + b.rect.Height() / 2};
            if (blocked) *blocked = b.blocked;
            return true;
        }
        return false;
    }
    // The ad on screen, or "" when none is.
    static std::string ShownAd() {
        // The dump gives a null pointer when no ad shows, which a std::string cannot be built
        // from.
        const char* ad = UI::UiStateDump::Dump().ad;
        return ad ? ad : "";
    }

    hoptest::TempDir dir;
    hop::HouseAdProvider* house = nullptr;
    Records records;
    static inline int gameClicks = 0;
};

TEST_F(HouseAdsTest, RewardedAdFillsOnGameTimeAndPaysOnlyWhenWatchedToTheEnd) {
    int loadedNotices = 0;
    Hub::RewardedLoaded.Subscribe([](void* n) { ++*static_cast<int*>(n); }, &loadedNotices);
    Frames(0.4f);
    EXPECT_FALSE(AdsController::IsRewardedLoaded()) << "the fill takes 0.5 s";
    int early = 0;
    Hub::ShowRewarded.Raise(
        nullptr, [&] { ++early; }, "Skip");
    EXPECT_EQ(early, 1) << "nothing to display yet: the failure callback at once";
    EXPECT_TRUE(ShownAd().empty());
    // 0.4 s and 0.2 s make 0.6 s, past the 0.5 s fill.
    Frames(0.2f);
    EXPECT_TRUE(AdsController::IsRewardedLoaded());
    EXPECT_EQ(loadedNotices, 1);

    // The first round watches to the end, the second closes early. The wait at the top of the loop
    // also shows that another ad is filled after the first was dismissed.
    for (bool watch : {true, false}) {
        while (!AdsController::IsRewardedLoaded()) hoptest::RunFrames(1);
        records.lines.clear();
        int successes = 0, failures = 0;
        Hub::ShowRewarded.Raise([&] { ++successes; }, [&] { ++failures; }, "Skip");
        EXPECT_EQ(ShownAd(), "Rewarded");
        EXPECT_EQ(hop::Audio::EffectiveVolume(), 0) << "muted while it shows";
        EXPECT_EQ(hop::Audio::Volume(), 1) << "the player's volume is left as it is";
        // Showing an ad uses it up, so none counts as loaded while it is on screen.
        EXPECT_FALSE(AdsController::IsRewardedLoaded());
        hop::Vec2 close;
        // Starts as the opposite of what is expected, as gameBlocked does below, so an output that
        // was never written fails the check.
        bool blocked = true;
        hoptest::RunFrames(1);
        ASSERT_TRUE(Button("adCloseBtn", &close, &blocked)) << "always there on a rewarded ad";
        EXPECT_FALSE(blocked);
        bool gameBlocked = false;
        ASSERT_TRUE(Button("gameBtn", nullptr, &gameBlocked));
        EXPECT_TRUE(gameBlocked) << "the ad takes every touch";
        Tap({540, 300});  // on the shade, not a button: reaches nothing beneath
        EXPECT_EQ(gameClicks, 0);

        // The two waits lie on either side of the viewing time the reward needs: 5 s earns it, 2 s
        // does not.
        Frames(watch ? 5.0f : 2.0f);
        Tap(close);
        // Exactly one of the two callbacks runs, and once, whichever way the ad ends.
        EXPECT_EQ(successes, watch ? 1 : 0);
        EXPECT_EQ(failures, watch ? 0 : 1);
        EXPECT_EQ(records.lines, (std::vector<std::string>{
                                     "AdStarted Rewarded Skip start",
                                     watch ? "AdWatch Rewarded Skip watched" : "AdWatch Rewarded Skip canceled"}));
        EXPECT_TRUE(ShownAd().empty());
        EXPECT_FALSE(hop::Audio::Muted());
        EXPECT_EQ(hop::Audio::EffectiveVolume(), 1);
        EXPECT_FALSE(Button("adCloseBtn"));
        Tap({540, 960});
        EXPECT_EQ(gameClicks, 1) << "touches reach the game again";
        gameClicks = 0;
    }
    Hub::RewardedLoaded.Unsubscribe([](void* n) { ++*static_cast<int*>(n); }, &loadedNotices);
}

TEST_F(HouseAdsTest, InterstitialCloseButtonComesAfterTwoSeconds) {
    Frames(1);
    PlayerProfile::SetCurrentLevel(3);
    Hub::ShowInterstitial.Raise();
    EXPECT_EQ(ShownAd(), "Interstitial");
    // 1.9 s is 114 frames and the later 0.2 s adds 12, so the two checks stand on either side of
    // the 120 frames that make 2 s.
    Frames(1.9f);
    EXPECT_FALSE(Button("adCloseBtn"));
    hop::Vec2 cta;
    ASSERT_TRUE(Button("adCtaBtn", &cta));
    Frames(0.2f);
    hop::Vec2 close;
    ASSERT_TRUE(Button("adCloseBtn", &close));
    // An optional picture for a person to look at, written when the variable names a file; no
    // check depends on it.
    if (const char* shot = std::getenv("HOPLINE_AD_SHOT")) hop::FrameCapture::RenderOffscreenPng(540, 960, shot);
    // The call to action leaves the ad open. Closing it afterwards adds no second AdWatch line, so
    // the outcome stays "clicked".
    Tap(cta);
    Tap(close);
    EXPECT_EQ(records.lines, (std::vector<std::string>{"AdStarted Interstitial undefined start",
                                                       "AdWatch Interstitial undefined clicked"}));
    EXPECT_TRUE(ShownAd().empty());
    // Dismissed: the next interstitial is asked for and shows once filled.
    Frames(0.6f);
    // The scene sets the interstitial interval to 0, so a second one may follow this soon.
    Hub::ShowInterstitial.Raise();
    EXPECT_EQ(ShownAd(), "Interstitial");
}

TEST_F(HouseAdsTest, FailedFillsAreRetriedAfterTwoFourEightSeconds) {
    // A rate of 1 makes every fill fail. It is set before any frame runs, so the first load fails
    // too.
    house->Settings().failureRate = 1;
    // The scene turns debug output off, but the loads are recognised by their log line.
    hop::Engine::ActiveScene()->FindFirst<AdsController>()->debugEnabled = true;
    hoptest::LogCapture log;
    std::vector<double> loads;
    // The loads come 2.5, 4.5 and 8.5 s apart, so the fourth is about 15.5 s after the first. It
    // fails near 16 s, and a fifth within the 17 s would need a wait of about 1 s.
    for (int frame = 0; frame < 17 * 60; ++frame) {
        // Cleared before each frame, so a match belongs to the frame just run and its time can be
        // recorded.
        log.Clear();
        hoptest::RunFrames(1);
        if (log.Contains("Load Rewarded")) loads.push_back(hop::Time::GameTimeD());
    }
    // Stops the test here on a wrong count, because the loop below reads loads[0] to loads[3].
    ASSERT_EQ(loads.size(), 4u);
    // Each load fails 0.5 s later; the next follows 2, 4, 8 s after the failure.
    const double expected[] = {2.5, 4.5, 8.5};
    // Loads happen on frame boundaries, so a gap may be off by up to a frame and a half, 0.025 s.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(loads[i + 1] - loads[i], expected[i], 1.5 / 60) << i;
    EXPECT_FALSE(AdsController::IsRewardedLoaded());
}

TEST_F(HouseAdsTest, WithNothingInFlightTheNetworkServicesAllocateNothingPerFrame) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    hoptest::HttpServer server([](const hoptest::HttpRequest&) { return hoptest::HttpReply{}; });
    std::string err;
    ASSERT_TRUE(hop::EventUploader::Start(server.Url("/collect"), dir.File("data"), err)) << err;
    // Gives the uploader one post to finish, so the idle state measured later is the one after
    // real work.
    hop::EventUploader::Enqueue(R"({"seq":1,"time":0,"name":"level_start","params":{}})");
    UI::ConnectionProbe::address = server.Url("/");
    bool answered = false;
    // The controller merely lends itself as the object that the probe's coroutine runs on.
    auto* host = hop::Engine::ActiveScene()->FindFirst<AdsController>();
    host->StartRoutine(UI::CheckInternetConnection([&](bool) { answered = true; }));
    // Fills, the probe and the post all done; a house ad then shows its countdown.
    for (int i = 0; i < 300 && (!answered || hop::EventUploader::Pending() > 0 || !AdsController::IsRewardedLoaded());
         ++i) {
        hoptest::RunFrames(1);
        // The server answers in real time, not game time, so the loop has to let some pass.
        usleep(1000);
    }
    ASSERT_TRUE(answered);
    ASSERT_EQ(hop::EventUploader::Pending(), 0u);
    Hub::ShowRewarded.Raise(nullptr, nullptr, "Skip");
    // 1.1 s is 66 frames and the measured 50 bring it to 116, short of the 120 at which the next
    // countdown second begins.
    Frames(1.1f);
    // Nothing but the frames stands between Start and Stop, so allocations by the test's own
    // checks are not counted.
    hoptest::AllocationCounter::Start();
    hoptest::RunFrames(50);  // under one countdown second: its label does not change
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    // This fixture's TearDown does not stop the uploader, so the test does it while its server
    // still exists.
    hop::EventUploader::Stop(0);
}

}  // namespace
