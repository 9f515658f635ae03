// The result screens played through the real binary, headless: a level is won or lost by its committed
// script, then the screens' buttons are tapped where a first run's --dump-state says they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Json.h"
#include "support/GameRun.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "scripts";

using hoptest::ReadJson;

using ScreenRun = hoptest::GameRun;
using Taps = std::vector<hoptest::Tap>;

// Plays the level's script plus taps (each a press and, a frame later, a release at the button's
// centre), for frames frames, with a fresh profile; no network unless flags say otherwise.
ScreenRun PlayInput(int level, const hop::Json& input, const Taps& taps, int frames, const std::string& flags) {
    ScreenRun run =
        hoptest::RunGame({.level = level, .frames = frames, .seed = 7, .input = input, .taps = taps, .flags = flags});
    EXPECT_EQ(run.rc, 0) << run.log;
    return run;
}

ScreenRun Play(int level, const std::string& script, const Taps& taps, int frames,
               const std::string& flags = "--offline") {
    return PlayInput(level, ReadJson((kScripts / script).string()), taps, frames, flags);
}

// Level 1's winning line completes at about frame 383; the screen is up and its bar filled by 530.
constexpr int kCollectFrame = 530;

TEST(ResultScreensTest, CollectingLevelOnePaysTheRewardOnceAndLoadsLevelTwo) {
    const ScreenRun before = Play(1, "level_1_win.json", {}, kCollectFrame - 1);
    ASSERT_EQ(before.dump["screen"], "LevelComplete") << before.log;
    const hop::Json* collect = before.Button("collectBtn");
    ASSERT_TRUE(collect);
    EXPECT_FALSE((*collect)["blocked"].get<bool>());
    const int coins = before.dump["coinCollectedAtLevel"].get<int>();
    EXPECT_GT(coins, 0) << "the winning line picks up coins";
    EXPECT_EQ(before.dump["player"]["softCurrency"], 0);
    // Segment 1 -> 5: level 1 stands at 0 and the bar fills to level 2's quarter.
    bool labelled = false;
    for (const hop::Json& t : before.dump["texts"])
        labelled = labelled || (t["name"] == "progressBarText" && t["text"] == "25%");
    EXPECT_TRUE(labelled) << before.dump["texts"].dump();

    const hop::Json at = before.Centre("collectBtn");
    struct Case {
        const char* what;
        Taps taps;
    };
    const Case cases[] = {
        {"one tap", {{kCollectFrame, at}}},
        {"two quick taps", {{kCollectFrame, at}, {kCollectFrame + 3, at}}},
    };
    for (const Case& c : cases) {
        const ScreenRun run = Play(1, "level_1_win.json", c.taps, kCollectFrame + 120);
        EXPECT_EQ(run.dump["player"]["softCurrency"], coins + 100) << c.what;
        EXPECT_EQ(run.dump["player"]["currentLevel"], 2) << c.what;
        EXPECT_EQ(run.Count("LoadNextLevel"), 1) << c.what;
        const int next = run.FrameOf("LoadNextLevel"), loaded = run.FrameOf("LevelLoaded", {2});
        EXPECT_GT(next, kCollectFrame) << c.what;
        EXPECT_GE(loaded, next) << c.what << ": LevelLoaded [2] after LoadNextLevel";
        EXPECT_EQ(run.dump["level"], 2) << c.what;
        EXPECT_EQ(run.dump["screen"], "Lobby") << c.what;
        EXPECT_EQ(run.dump["coinCollectedAtLevel"], 0) << c.what;
    }
}

TEST(ResultScreensTest, RestartAfterTheSawReturnsToTheSameLevelWithNothingPaid) {
    // Level 7's saw line fails at about frame 180.
    constexpr int kRestartFrame = 400;
    const ScreenRun before = Play(7, "level_7_saw.json", {}, kRestartFrame - 1);
    ASSERT_EQ(before.dump["screen"], "LevelFailed") << before.log;
    ASSERT_TRUE(before.Button("restartBtn"));
    EXPECT_FALSE(before.Button("skipBtn")) << "no rewarded ad is loaded";
    EXPECT_FALSE(before.Button("inGameSkipBtn"));

    const ScreenRun run =
        Play(7, "level_7_saw.json", {{kRestartFrame, before.Centre("restartBtn")}}, kRestartFrame + 60);
    EXPECT_EQ(run.Count("Restart"), 1);
    EXPECT_EQ(run.Count("LoadNextLevel"), 0);
    EXPECT_EQ(run.Count("LevelLoaded"), 1) << "a restart rebuilds nothing";
    EXPECT_EQ(run.dump["screen"], "Lobby");
    EXPECT_EQ(run.dump["level"], 7);
    EXPECT_EQ(run.dump["player"]["currentLevel"], 7);
    EXPECT_EQ(run.dump["player"]["softCurrency"], 0);
    EXPECT_EQ(run.dump["coinCollectedAtLevel"], 0);
    EXPECT_EQ(run.dump["ball"]["state"], "Init");
}

TEST(ResultScreensTest, TapsOnAResultScreenReachNothingBeneath) {
    // Two taps on the failed screen's empty area: nothing reaches the control panel (nor, through it, the
    // idle timer).
    constexpr int kFrame = 400;
    ScreenRun run =
        Play(7, "level_7_saw.json",
             {{kFrame, hop::Json::array({540, 1500})}, {kFrame + 5, hop::Json::array({200, 300})}}, kFrame + 20);
    EXPECT_EQ(run.dump["screen"], "LevelFailed");
    for (int f : run.Frames("ControlPanel.PointerDown")) EXPECT_LT(f, kFrame);
    for (int f : run.Frames("ControlPanel.PointerUp")) EXPECT_LT(f, kFrame);
}

// With the house ads and a probe answered on the loopback: the buttons that lead to a rewarded ad show,
// and an ad watched to its end (closed after its countdown) pays or skips once.
class HouseAdsTest : public ::testing::Test {
protected:
    std::string Flags() const { return "--ads house --probe-url " + server_.Url("/"); }
    // The run continued to frame, with the taps so far.
    ScreenRun At(int level, const std::string& script, const Taps& taps, int frame) {
        return Play(level, script, taps, frame, Flags());
    }
    ScreenRun AtInput(int level, const hop::Json& input, const Taps& taps, int frame) {
        return PlayInput(level, input, taps, frame, Flags());
    }
    hoptest::HttpServer server_{[](const hoptest::HttpRequest&) { return hoptest::HttpReply{}; }};
};

// The house rewarded ad counts down 5 s; its close button then ends it with the reward.
constexpr int kWatched = 330;

TEST_F(HouseAdsTest, TheMultiplierPaysThreeTimesTheRewardOnce) {
    const ScreenRun before = At(1, "level_1_win.json", {}, kCollectFrame - 1);
    ASSERT_EQ(before.dump["screen"], "LevelComplete") << before.log;
    ASSERT_TRUE(before.Button("collectMultiplierBtn")) << before.dump["buttons"].dump();
    const int coins = before.dump["coinCollectedAtLevel"].get<int>();
    bool label = false;
    for (const hop::Json& t : before.dump["texts"])
        label = label ||
                (t["name"] == "collectMultiplierBtnText" && t["text"] == "GET " + std::to_string(3 * (coins + 100)));
    EXPECT_TRUE(label) << before.dump["texts"].dump();

    Taps taps{{kCollectFrame, before.Centre("collectMultiplierBtn")}};
    const ScreenRun watching = At(1, "level_1_win.json", taps, kCollectFrame + kWatched);
    ASSERT_EQ(watching.dump["ad"], "Rewarded") << watching.log;
    ASSERT_TRUE(watching.Button("adCloseBtn")) << watching.dump["buttons"].dump();
    EXPECT_TRUE(watching.Button("collectBtn") == nullptr || (*watching.Button("collectBtn"))["blocked"].get<bool>())
        << "the ad covers the screen";
    taps.push_back({kCollectFrame + kWatched + 1, watching.Centre("adCloseBtn")});
    // A second tap where the multiplier was, during the hide delay, pays nothing more.
    taps.push_back({kCollectFrame + kWatched + 6, before.Centre("collectMultiplierBtn")});
    const ScreenRun run = At(1, "level_1_win.json", taps, kCollectFrame + kWatched + 120);
    EXPECT_EQ(run.dump["ad"], nullptr);
    EXPECT_EQ(run.dump["player"]["softCurrency"], 3 * (coins + 100));
    EXPECT_EQ(run.dump["player"]["currentLevel"], 2);
    EXPECT_EQ(run.Count("LoadNextLevel"), 1);
    EXPECT_GE(run.FrameOf("LevelLoaded", {2}), run.FrameOf("LoadNextLevel"));
    EXPECT_EQ(run.dump["screen"], "Lobby");
}

TEST_F(HouseAdsTest, TheFailedScreensSkipAdvancesWithoutCoins) {
    constexpr int kSkipFrame = 400;
    const ScreenRun before = At(7, "level_7_saw.json", {}, kSkipFrame - 1);
    ASSERT_EQ(before.dump["screen"], "LevelFailed") << before.log;
    ASSERT_TRUE(before.Button("skipBtn")) << before.dump["buttons"].dump();
    Taps taps{{kSkipFrame, before.Centre("skipBtn")}};
    const ScreenRun watching = At(7, "level_7_saw.json", taps, kSkipFrame + kWatched);
    ASSERT_EQ(watching.dump["ad"], "Rewarded") << watching.log;
    taps.push_back({kSkipFrame + kWatched + 1, watching.Centre("adCloseBtn")});
    const ScreenRun run = At(7, "level_7_saw.json", taps, kSkipFrame + kWatched + 60);
    EXPECT_EQ(run.dump["player"]["softCurrency"], 0);
    EXPECT_EQ(run.dump["player"]["currentLevel"], 8);
    EXPECT_EQ(run.Count("LoadNextLevel"), 1);
    EXPECT_EQ(run.Count("LevelComplete"), 1);
    EXPECT_LE(run.FrameOf("LevelComplete"), run.FrameOf("LoadNextLevel"));
    EXPECT_EQ(run.dump["level"], 8);
    EXPECT_EQ(run.dump["screen"], "Lobby");
}

TEST_F(HouseAdsTest, TheInLevelSkipIsOfferedAfterTooManyLaunchesAndSkipsTheLevel) {
    // Level 1 (two shots ideally): six short pulls that keep the ball on the start trampoline.
    hop::Json weak = {{"events", hop::Json::array()}};
    for (int pull = 0; pull < 6; ++pull) {
        const int f = 30 + 90 * pull;
        float y = 700;
        weak["events"].push_back({{"frame", f}, {"type", "down"}, {"x", 540}, {"y", y}});
        for (int m = 1; m <= 5; ++m)
            weak["events"].push_back({{"frame", f + m}, {"type", "move"}, {"x", 540}, {"y", y -= 30}});
        weak["events"].push_back({{"frame", f + 8}, {"type", "up"}, {"x", 540}, {"y", y}});
    }
    const ScreenRun four = AtInput(1, weak, {}, 380);
    ASSERT_EQ(four.Count("ControlPin.Launch"), 4) << four.log;
    EXPECT_FALSE(four.Button("inGameSkipBtn")) << "four launches are not more than 2 + 2";
    constexpr int kTap = 470;
    const ScreenRun five = AtInput(1, weak, {}, kTap - 1);
    ASSERT_EQ(five.Count("ControlPin.Launch"), 5);
    ASSERT_TRUE(five.Button("inGameSkipBtn")) << five.dump["buttons"].dump();

    Taps taps{{kTap, five.Centre("inGameSkipBtn")}};
    const ScreenRun watching = AtInput(1, weak, taps, kTap + kWatched);
    ASSERT_EQ(watching.dump["ad"], "Rewarded") << watching.log;
    taps.push_back({kTap + kWatched + 1, watching.Centre("adCloseBtn")});
    const ScreenRun run = AtInput(1, weak, taps, kTap + kWatched + 30);
    EXPECT_EQ(run.Count("LevelComplete"), 1);
    EXPECT_EQ(run.Count("LoadNextLevel"), 1);
    EXPECT_EQ(run.dump["level"], 2);
    EXPECT_EQ(run.dump["player"]["currentLevel"], 2);
    EXPECT_EQ(run.dump["player"]["softCurrency"], 0);
    EXPECT_FALSE(run.Button("inGameSkipBtn")) << "the new level hides the offer";
}

}  // namespace
