// The HUD in the real binary, headless: stored settings applied from the first frame, the settings
// popup worked by taps read from a first run's --dump-state, the tutorial hand on the first levels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Json.h"
#include "support/GameRun.h"
#include "support/LevelPlay.h"

namespace {

using hoptest::GameRun;

// A run at seed 7 with an input script (an empty one when none is given): `frames` frames (60 when
// not given) of level 1, unless another is given or a stored record says which.
GameRun Play(hoptest::GameArgs args) {
    args.seed = 7;
    if (!args.frames) args.frames = 60;
    if (!args.level && args.storeText.empty()) args.level = 1;
    if (args.inputFile.empty() && args.input.is_null()) args.input = {{"events", hop::Json::array()}};
    GameRun run = hoptest::RunGame(args);
    EXPECT_EQ(run.rc, 0) << run.log;
    EXPECT_FALSE(run.dump.is_null()) << run.log;
    return run;
}

const std::string kWin = hoptest::PlayScript("level_1_win.json");

// A store holding a player record with these settings.
std::string Store(bool audio, bool vibration) {
    const std::string record = std::string(R"({"softCurrency":0,"currentLevel":1,"audioEnabled":)") +
                               (audio ? "true" : "false") + R"(,"vibrationEnabled":)" + (vibration ? "true" : "false") +
                               R"(,"sessionCount":0})";
    return hop::Json{{"PlayerDataKey", record}}.dump();
}

TEST(HudPlayTest, StoredSoundAndVibrationOffHoldFromTheFirstFrame) {
    // Level 1's winning line pulses the haptics (goal, basket hits) when vibration is on.
    const GameRun on = Play({.frames = 420, .inputFile = kWin, .storeText = Store(true, true)});
    ASSERT_GT(on.CountStartingWith("Haptics."), 0) << "the line gives pulses to drop";
    EXPECT_EQ(on.dump["audio"]["masterVolume"], 1.0);
    ASSERT_FALSE(on.Sounds().empty());
    for (const auto& [name, volume] : on.Sounds()) EXPECT_GT(volume, 0) << name;

    const GameRun off = Play({.frames = 420, .inputFile = kWin, .storeText = Store(false, false)});
    EXPECT_EQ(off.CountStartingWith("Haptics."), 0) << "no pulse with vibration stored off";
    EXPECT_EQ(off.dump["audio"]["masterVolume"], 0.0);
    EXPECT_EQ(off.dump["haptics"]["enabled"], false);
    // The same sounds are played, none of them heard.
    EXPECT_EQ(off.Sounds().size(), on.Sounds().size());
    for (const auto& [name, volume] : off.Sounds()) EXPECT_EQ(volume, 0) << name;
    ASSERT_FALSE(off.trace.empty());
    // The first raises of the run apply the record, before the first level is built.
    EXPECT_EQ(off.trace[0].name, "AudioValueChanged");
    EXPECT_EQ(off.trace[0].args, hop::Json::array({false}));
    EXPECT_EQ(off.trace[0].frame, 0);
    EXPECT_EQ(off.trace[1].name, "VibrationValueChanged");
    EXPECT_EQ(off.trace[1].args, hop::Json::array({false}));
}

TEST(HudPlayTest, SettingsPopUpIsWorkedByTapsAndSwallowsTheRest) {
    constexpr int kLobby = 40;  // the side buttons have slid in
    const GameRun lobby = Play({.frames = kLobby});
    ASSERT_EQ(lobby.dump["screen"], "Lobby");
    EXPECT_EQ(lobby.dump["popup"], nullptr);
    const hop::Json settings = lobby.TapPoint("settingsBtn");
    ASSERT_FALSE(settings.is_null()) << lobby.dump["buttons"].dump();
    EXPECT_FALSE(lobby.TapPoint("skinBtn").is_null());
    EXPECT_EQ(lobby.Text("coinCounterText"), "0");
    EXPECT_EQ(lobby.Text("levelCounterText"), "1");

    const GameRun open = Play({.frames = kLobby + 10, .taps = {{kLobby + 1, settings}}});
    EXPECT_EQ(open.dump["popup"], "SettingsPopUp");
    EXPECT_EQ(open.Text("audioText"), "on");
    EXPECT_EQ(open.Text("vibrationText"), "on");
    EXPECT_TRUE(open.TapPoint("settingsBtn").is_null()) << "covered by the popup";
    const hop::Json audio = open.TapPoint("audioBtn"), vibration = open.TapPoint("vibrationBtn"),
                    close = open.TapPoint("closeBtn");
    ASSERT_FALSE(audio.is_null() || vibration.is_null() || close.is_null()) << open.dump["buttons"].dump();

    const int t = kLobby + 1;
    const GameRun toggled = Play(
        {.frames = t + 40,
         .taps = {{t, settings}, {t + 5, audio}, {t + 10, vibration}, {t + 15, {540, 500}}, {t + 20, {540, 1700}}}});
    EXPECT_EQ(toggled.dump["popup"], "SettingsPopUp");
    EXPECT_EQ(toggled.Text("audioText"), "off");
    EXPECT_EQ(toggled.Text("vibrationText"), "off");
    EXPECT_EQ(toggled.dump["audio"]["masterVolume"], 0.0);
    EXPECT_EQ(toggled.dump["haptics"]["enabled"], false);
    EXPECT_EQ(toggled.dump["player"]["audioEnabled"], false);
    EXPECT_EQ(toggled.dump["player"]["vibrationEnabled"], false);
    EXPECT_EQ(toggled.dump["screen"], "Lobby") << "taps beside the buttons do not start the level";
    EXPECT_EQ(toggled.dump["ball"]["state"], "Init");
    EXPECT_EQ(toggled.CountStartingWith("ControlPanel."), 0) << "nothing reached the control panel";
    // Each tapped button clicks; the sound button's own click is still heard, the ones after it are not.
    const auto clicks = toggled.Sounds();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("Click"), 0.7f));
    EXPECT_EQ(clicks[1], std::make_pair(std::string("Click"), 0.7f));
    EXPECT_EQ(clicks[2], std::make_pair(std::string("Click"), 0.0f));

    const GameRun closed = Play({.frames = t + 20, .taps = {{t, settings}, {t + 5, audio}, {t + 10, close}}});
    EXPECT_EQ(closed.dump["popup"], nullptr);
    EXPECT_EQ(closed.dump["audio"]["masterVolume"], 0.0) << "closing keeps the setting";
    EXPECT_FALSE(closed.TapPoint("settingsBtn").is_null());
}

TEST(HudPlayTest, CollectingClicksAndTheCoinCounterTicksAsItCounts) {
    const int complete = 420;  // level 1's line has completed the level
    const GameRun shown = Play({.frames = complete, .inputFile = kWin});
    const hop::Json collect = shown.TapPoint("collectBtn");
    ASSERT_FALSE(collect.is_null()) << shown.dump["buttons"].dump();
    const GameRun paid = Play({.frames = complete + 90, .inputFile = kWin, .taps = {{complete + 1, collect}}});
    std::vector<int> ticks;
    int click = -1;
    for (const hoptest::TraceEvent& e : paid.All("Audio.Play")) {
        if (e.args[0] == "Click") click = e.frame;
        if (e.args[0] == "Tick") ticks.push_back(e.frame);
    }
    EXPECT_EQ(click, complete + 2) << "the release clicks";
    // The count runs for the counter's second: a tick every 0.06 s at most, so 14 to 16 of them.
    ASSERT_GE(ticks.size(), 14u);
    EXPECT_LE(ticks.size(), 16u);
    EXPECT_GE(ticks.front(), click);
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_GE(ticks[i] - ticks[i - 1], 4) << "0.06 s apart";
}

TEST(HudPlayTest, TutorialHandOnTheFirstThreeLevelsAndLaterOnlyAfterIdling) {
    for (int level : {1, 3}) EXPECT_TRUE(Play({.level = level, .frames = 30}).dump["tutorialHand"]) << level;
    EXPECT_FALSE(Play({.level = 4, .frames = 30}).dump["tutorialHand"]);

    // A tap starts level 4 and puts a hand away; 10 s without a touch after the release bring it back.
    const hop::Json tap = {540, 700};
    EXPECT_FALSE(Play({.level = 1, .frames = 30, .taps = {{20, tap}}}).dump["tutorialHand"]) << "the press";
    const int release = 21, idle = 10 * 60;
    EXPECT_FALSE(Play({.level = 4, .frames = release + idle - 5, .taps = {{20, tap}}}).dump["tutorialHand"]);
    const GameRun later = Play({.level = 4, .frames = release + idle + 5, .taps = {{20, tap}}});
    EXPECT_TRUE(later.dump["tutorialHand"]);
    EXPECT_EQ(later.dump["screen"], "InGame");
}

}  // namespace
