// The HUD in the real binary, headless: stored settings applied from the first frame, the settings
// popup worked by taps read from a first run's --dump-state, the tutorial hand on the first levels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/Json.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "scripts";

struct HudRun {
    std::string log;
    std::vector<hop::Json> trace;
    hop::Json dump;

    // The volumes of the sounds played, in order ("Audio.Play": name, volume heard, pitch).
    std::vector<std::pair<std::string, float>> Sounds() const {
        std::vector<std::pair<std::string, float>> out;
        for (const hop::Json& e : trace)
            if (e["event"] == "Audio.Play")
                out.emplace_back(e["args"][0].get<std::string>(), e["args"][1].get<float>());
        return out;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const hop::Json& e : trace) n += e["event"].get<std::string>().rfind(prefix, 0) == 0;
        return n;
    }
    std::string Text(const std::string& name) const {
        for (const hop::Json& t : dump["texts"])
            if (t["name"] == name) return t["text"].get<std::string>();
        return "(not shown)";
    }
    // The centre of the named button, or null when it cannot be tapped.
    hop::Json Centre(const std::string& name) const {
        for (const hop::Json& b : dump["buttons"])
            if (b["name"] == name && !b["blocked"].get<bool>()) {
                const hop::Json& r = b["rect"];
                return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
            }
        return nullptr;
    }
};

struct Options {
    int level = 1;
    int frames = 60;
    std::string script;                           // a committed pull script, or none
    std::vector<std::pair<int, hop::Json>> taps;  // (frame, [x, y]): press there, release a frame later
    std::string record;                           // the stored player record, or a fresh profile
};

HudRun Play(const Options& o) {
    hoptest::TempDir dir;
    hop::Json input = {{"events", hop::Json::array()}};
    if (!o.script.empty()) {
        std::string text, err;
        EXPECT_TRUE(hop::ReadTextFile((kScripts / o.script).string(), text));
        EXPECT_TRUE(hop::ParseJson(text, input, err)) << err;
    }
    for (const auto& [frame, at] : o.taps) {
        input["events"].push_back({{"frame", frame}, {"type", "down"}, {"x", at[0]}, {"y", at[1]}});
        input["events"].push_back({{"frame", frame + 1}, {"type", "up"}, {"x", at[0]}, {"y", at[1]}});
    }
    std::ofstream(dir.File("input")) << input.dump();
    if (!o.record.empty()) std::ofstream(dir.File("store")) << hop::Json{{"PlayerDataKey", o.record}}.dump();
    const std::string cmd = std::string("'") + HOPLINE_BINARY + "' --headless --seed 7 --frames " +
                            std::to_string(o.frames) + (o.record.empty() ? " --level " + std::to_string(o.level) : "") +
                            " --assets '" + HOPLINE_ASSETS_DIR + "' --save '" + dir.File("store") + "' --input '" +
                            dir.File("input") + "' --trace '" + dir.File("trace") + "' --dump-state '" +
                            dir.File("dump") + "' 2> '" + dir.File("log") + "'";
    HudRun run;
    const int rc = std::system(cmd.c_str());
    hop::ReadTextFile(dir.File("log"), run.log);
    EXPECT_EQ(rc, 0) << run.log;
    std::string text, err;
    hop::ReadTextFile(dir.File("trace"), text);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        hop::Json j;
        if (hop::ParseJson(line, j, err)) run.trace.push_back(j);
    }
    hop::ReadTextFile(dir.File("dump"), text);
    EXPECT_TRUE(hop::ParseJson(text, run.dump, err)) << err << run.log;
    return run;
}

std::string Record(bool audio, bool vibration) {
    return std::string(R"({"softCurrency":0,"currentLevel":1,"audioEnabled":)") + (audio ? "true" : "false") +
           R"(,"vibrationEnabled":)" + (vibration ? "true" : "false") + R"(,"sessionCount":0})";
}

TEST(HudPlayTest, StoredSoundAndVibrationOffHoldFromTheFirstFrame) {
    // Level 1's winning line pulses the haptics (goal, basket hits) when vibration is on.
    const HudRun on = Play({.frames = 420, .script = "level_1_win.json", .record = Record(true, true)});
    ASSERT_GT(on.Count("Haptics."), 0) << "the line gives pulses to drop";
    EXPECT_EQ(on.dump["audio"]["masterVolume"], 1.0);
    ASSERT_FALSE(on.Sounds().empty());
    for (const auto& [name, volume] : on.Sounds()) EXPECT_GT(volume, 0) << name;

    const HudRun off = Play({.frames = 420, .script = "level_1_win.json", .record = Record(false, false)});
    EXPECT_EQ(off.Count("Haptics."), 0) << "no pulse with vibration stored off";
    EXPECT_EQ(off.dump["audio"]["masterVolume"], 0.0);
    EXPECT_EQ(off.dump["haptics"]["enabled"], false);
    // The same sounds are played, none of them heard.
    EXPECT_EQ(off.Sounds().size(), on.Sounds().size());
    for (const auto& [name, volume] : off.Sounds()) EXPECT_EQ(volume, 0) << name;
    ASSERT_FALSE(off.trace.empty());
    // The first raises of the run apply the record, before the first level is built.
    EXPECT_EQ(off.trace[0]["event"], "AudioValueChanged");
    EXPECT_EQ(off.trace[0]["args"], hop::Json::array({false}));
    EXPECT_EQ(off.trace[0]["frame"], 0);
    EXPECT_EQ(off.trace[1]["event"], "VibrationValueChanged");
    EXPECT_EQ(off.trace[1]["args"], hop::Json::array({false}));
}

TEST(HudPlayTest, SettingsPopUpIsWorkedByTapsAndSwallowsTheRest) {
    constexpr int kLobby = 40;  // the side buttons have slid in
    const HudRun lobby = Play({.frames = kLobby});
    ASSERT_EQ(lobby.dump["screen"], "Lobby");
    EXPECT_EQ(lobby.dump["popup"], nullptr);
    const hop::Json settings = lobby.Centre("settingsBtn");
    ASSERT_FALSE(settings.is_null()) << lobby.dump["buttons"].dump();
    EXPECT_FALSE(lobby.Centre("skinBtn").is_null());
    EXPECT_EQ(lobby.Text("coinCounterText"), "0");
    EXPECT_EQ(lobby.Text("levelCounterText"), "1");

    const HudRun open = Play({.frames = kLobby + 10, .taps = {{kLobby + 1, settings}}});
    EXPECT_EQ(open.dump["popup"], "SettingsPopUp");
    EXPECT_EQ(open.Text("audioText"), "on");
    EXPECT_EQ(open.Text("vibrationText"), "on");
    EXPECT_TRUE(open.Centre("settingsBtn").is_null()) << "covered by the popup";
    const hop::Json audio = open.Centre("audioBtn"), vibration = open.Centre("vibrationBtn"),
                    close = open.Centre("closeBtn");
    ASSERT_FALSE(audio.is_null() || vibration.is_null() || close.is_null()) << open.dump["buttons"].dump();

    const int t = kLobby + 1;
    const HudRun toggled = Play(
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
    EXPECT_EQ(toggled.Count("ControlPanel."), 0) << "nothing reached the control panel";
    // Each tapped button clicks; the sound button's own click is still heard, the ones after it are not.
    const auto clicks = toggled.Sounds();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[0], std::make_pair(std::string("Click"), 0.7f));
    EXPECT_EQ(clicks[1], std::make_pair(std::string("Click"), 0.7f));
    EXPECT_EQ(clicks[2], std::make_pair(std::string("Click"), 0.0f));

    const HudRun closed = Play({.frames = t + 20, .taps = {{t, settings}, {t + 5, audio}, {t + 10, close}}});
    EXPECT_EQ(closed.dump["popup"], nullptr);
    EXPECT_EQ(closed.dump["audio"]["masterVolume"], 0.0) << "closing keeps the setting";
    EXPECT_FALSE(closed.Centre("settingsBtn").is_null());
}

TEST(HudPlayTest, CollectingClicksAndTheCoinCounterTicksAsItCounts) {
    const int complete = 420;  // level 1's line has completed the level
    const HudRun shown = Play({.frames = complete, .script = "level_1_win.json"});
    const hop::Json collect = shown.Centre("collectBtn");
    ASSERT_FALSE(collect.is_null()) << shown.dump["buttons"].dump();
    const HudRun paid =
        Play({.frames = complete + 90, .script = "level_1_win.json", .taps = {{complete + 1, collect}}});
    std::vector<int> ticks;
    int click = -1;
    for (const hop::Json& e : paid.trace) {
        if (e["event"] != "Audio.Play") continue;
        if (e["args"][0] == "Click") click = e["frame"].get<int>();
        if (e["args"][0] == "Tick") ticks.push_back(e["frame"].get<int>());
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
    const HudRun later = Play({.level = 4, .frames = release + idle + 5, .taps = {{20, tap}}});
    EXPECT_TRUE(later.dump["tutorialHand"]);
    EXPECT_EQ(later.dump["screen"], "InGame");
}

}  // namespace
