// Whole games played by the real binary, headless, from committed pointer scripts (tests/play/scripts,
// written by tools/make-pull-script.py and found with tools/search-pulls.py). The game is deterministic
// at fixed frames, so a script that wins once wins every time; when a level or the feel changes, search
// the line again and rewrite the script.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ball/Player.h"
#include "core/GameSettings.h"
#include "platform/engine/Json.h"
#include "support/GameRun.h"
#include "support/LevelPlay.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "scripts";
constexpr double kFrame = 1.0 / 60;

using hoptest::ReadJson;

using Event = hoptest::TraceEvent;
using hoptest::GameRun;

GameRun Play(int level, const std::string& script, int frames) {
    return hoptest::RunGame(
        {.level = level, .frames = frames, .inputFile = (kScripts / script).string(), .flags = "--offline"});
}

// The position of the first item of the level file with this uniqueId, or null.
hop::Json LevelItem(int level, const std::string& uniqueId) {
    hop::Json file = ReadJson(std::string(HOPLINE_ASSETS_DIR) + "/Levels/Level_" + std::to_string(level) + ".json");
    for (const hop::Json& item : file["ItemDataList"])
        if (item["uniqueId"] == uniqueId) return item["position"];
    return hop::Json();
}

float Coord(const hop::Json& v, int i) { return v[i].get<float>(); }

float BallSpeed(const GameRun& run) {
    const hop::Json& v = run.dump["ball"]["velocity"];
    return std::hypot(Coord(v, 0), Coord(v, 1), Coord(v, 2));
}

float Seconds(const Event& from, const Event& to) { return static_cast<float>(to.time - from.time); }

// A won game: started, launched once per scripted pull, reached the goal once and completed after the
// delay, with the ball lying in the basket.
void ExpectWin(const GameRun& run, int level, const std::string& script) {
    ASSERT_EQ(run.rc, 0) << run.log;
    EXPECT_EQ(run.States(), (std::vector<std::string>{"Init", "Start", "Finish", "Complete"})) << run.log;
    const std::optional<Event> start = run.State("Start"), finish = run.State("Finish"),
                               complete = run.State("Complete");
    ASSERT_TRUE(start && finish && complete);

    const std::vector<Event> launches = run.All("ControlPin.Launch");
    const size_t pulls = ReadJson((kScripts / script).string())["pulls"].size();
    EXPECT_EQ(launches.size(), pulls) << "a scripted pull did not launch";
    ASSERT_FALSE(launches.empty());
    EXPECT_GE(launches.front().frame, start->frame);
    EXPECT_LT(launches.back().frame, finish->frame);

    Root::Scripts::GameSettings settings;
    EXPECT_NEAR(Seconds(*finish, *complete), settings.defaults.CompleteLevelDelay, kFrame);
    const std::vector<Event> done = run.All("LevelComplete");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].frame, complete->frame);
    EXPECT_TRUE(run.All("LevelFailed").empty());

    EXPECT_EQ(run.dump["ball"]["state"], "Complete");
    const hop::Json goal = LevelItem(level, "Goal");
    const hop::Json& ball = run.dump["ball"]["position"];
    EXPECT_LT(std::fabs(Coord(ball, 0) - Coord(goal, 0)), 0.8f) << "ball beside the basket";
    EXPECT_GT(Coord(ball, 1), Coord(goal, 1));
    EXPECT_LT(Coord(ball, 1), Coord(goal, 1) + 1.0f) << "ball above the basket";
    EXPECT_LT(BallSpeed(run), 0.05f);
}

TEST(PlayTest, LevelOneIsWonFromTheSecondTrampolineAfterTheHandOver) {
    const std::string script = "level_1_win.json";
    const hop::Json pulls = ReadJson((kScripts / script).string())["pulls"];
    ASSERT_EQ(pulls.size(), 2u);
    const int secondPress = pulls[1][0].get<int>();

    // Just before the second press: the first launch has landed the ball at rest on the second rope.
    const GameRun landed = Play(1, script, secondPress - 1);
    ASSERT_EQ(landed.rc, 0) << landed.log;
    ASSERT_EQ(landed.All("ControlPin.Launch").size(), 1u);
    const int launch = landed.All("ControlPin.Launch")[0].frame;
    bool caught = false;
    for (const Event& e : landed.All("Rope.BodyEntered")) caught = caught || e.frame > launch;
    EXPECT_TRUE(caught) << "no rope took the ball after the launch";
    const hop::Json second = LevelItem(1, "Trampoline");
    const hop::Json& ball = landed.dump["ball"]["position"];
    EXPECT_EQ(landed.dump["ball"]["state"], "Start");
    EXPECT_LT(std::fabs(Coord(ball, 0) - Coord(second, 0)), 1.0f);
    EXPECT_GT(Coord(ball, 1), Coord(second, 1));
    EXPECT_LT(Coord(ball, 1), Coord(second, 1) + 1.0f);
    EXPECT_LT(BallSpeed(landed), 0.05f);

    // The start trampoline's pin is out of reach up there (6 units below), so the second launch comes
    // from the second trampoline's pin: control was handed over.
    const GameRun won = Play(1, script, secondPress + 300);
    ExpectWin(won, 1, script);
    ASSERT_EQ(won.All("ControlPin.Launch").size(), 2u);
    EXPECT_GE(won.All("ControlPin.Launch")[1].frame, secondPress);
}

TEST(PlayTest, SawBreaksTheBallAndTheLevelFailsAfterTheDelay) {
    // Level 7: a full pull straight up from the start into the spinning saw above it.
    const GameRun run = Play(7, "level_7_saw.json", 420);
    ASSERT_EQ(run.rc, 0) << run.log;
    EXPECT_EQ(run.States(), (std::vector<std::string>{"Init", "Start", "Destroy", "Failed"})) << run.log;
    const std::optional<Event> destroy = run.State("Destroy"), failed = run.State("Failed");
    ASSERT_TRUE(destroy && failed);
    ASSERT_EQ(run.All("ControlPin.Launch").size(), 1u);
    EXPECT_LT(run.All("ControlPin.Launch")[0].frame, destroy->frame);

    Root::Scripts::GameSettings settings;
    EXPECT_NEAR(Seconds(*destroy, *failed), settings.defaults.FailedLevelDelay, kFrame);
    const std::vector<Event> lost = run.All("LevelFailed");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].frame, failed->frame);
    EXPECT_TRUE(run.All("LevelComplete").empty());

    // Broken against the saw (radius 0.55, ball 0.3), not by a fall.
    const hop::Json saw = LevelItem(7, "Saw");
    const hop::Json& ball = run.dump["ball"]["position"];
    EXPECT_EQ(run.dump["ball"]["state"], "Failed");
    EXPECT_LT(std::hypot(Coord(ball, 0) - Coord(saw, 0), Coord(ball, 1) - Coord(saw, 1)), 1.0f);
}

// A pull dragged down and back up to just under rest throws the ball weakly sideways: it stays in
// its trampoline's rope (it used to drop through it and fail the level).
TEST(PlayTest, ABarelyPulledThrowKeepsTheBallOnItsTrampoline) {
    const GameRun run = Play(2, "level_2_weak_throw.json", 200);
    ASSERT_EQ(run.rc, 0) << run.log;
    EXPECT_EQ(run.States(), (std::vector<std::string>{"Init", "Start"})) << run.log;
    EXPECT_EQ(run.All("ControlPin.Launch").size(), 1u);
    EXPECT_TRUE(run.All("LevelFailed").empty());
    const hop::Json start = LevelItem(2, "StartTrampoline");
    const hop::Json& ball = run.dump["ball"]["position"];
    EXPECT_LT(std::fabs(Coord(ball, 0) - Coord(start, 0)), 1.25f) << "off its trampoline";
    EXPECT_NEAR(Coord(ball, 1), Coord(start, 1), 0.75f) << "not lying in its rope";
    EXPECT_LT(BallSpeed(run), 0.05f);
}

// A mouse reports many motion events a frame, a finger a few: the same path launches the same way.
TEST(PlayTest, TheSamePullLaunchesTheSameWhateverTheMotionEventRate) {
    constexpr int kPress = 30, kFrames = 20, kRelease = kPress + kFrames + 3;
    std::vector<float> speeds;
    for (int perFrame : {1, 4, 16}) {
        SCOPED_TRACE(std::to_string(perFrame) + " moves a frame");
        hop::Json events = hop::Json::array({{{"frame", kPress}, {"type", "down"}, {"x", 540}, {"y", 700}}});
        for (int f = 1; f <= kFrames; ++f)
            for (int i = 1; i <= perFrame; ++i)  // 20 px a frame, straight down
                events.push_back({{"frame", kPress + f},
                                  {"type", "move"},
                                  {"x", 540},
                                  {"y", 700 - 20.0 * (f - 1) - 20.0 * i / perFrame}});
        events.push_back({{"frame", kRelease}, {"type", "up"}, {"x", 540}, {"y", 300}});
        const GameRun run =
            hoptest::RunGame({.level = 1, .frames = kRelease + 1, .input = {{"events", events}}, .flags = "--offline"});
        ASSERT_EQ(run.rc, 0) << run.log;
        ASSERT_EQ(run.All("ControlPin.Launch").size(), 1u);
        speeds.push_back(BallSpeed(run));
    }
    EXPECT_GT(speeds[0], 20.0f) << "a pull of 400 px reaches the floor";
    EXPECT_EQ(speeds[1], speeds[0]);
    EXPECT_EQ(speeds[2], speeds[0]);
}

// Every authored level is won by its committed line (hopline-solve's output, which says how many
// frames the replay needs to see the level complete).
class LevelWinTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelWinTest, IsWonByItsCommittedLine) {
    const int level = GetParam();
    const std::string script = "level_" + std::to_string(level) + "_win.json";
    ASSERT_TRUE(std::filesystem::exists(kScripts / script)) << "no winning line committed for level " << level;
    ExpectWin(Play(level, script, hoptest::WinningLineFrames((kScripts / script).string())), level, script);
}

INSTANTIATE_TEST_SUITE_P(Authored, LevelWinTest, ::testing::Range(1, hoptest::AuthoredLevelCount() + 1),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

// The ball's place in every frame of a line played in this process, and its state at the end.
struct BallPath {
    std::vector<hop::Vec3> at;
    std::string state;
};

BallPath PlayHere(int level, const std::string& script) {
    const std::string file = (kScripts / script).string();
    hoptest::LevelPlay play;
    std::string error;
    EXPECT_TRUE(play.Start(level, file, error)) << error;
    BallPath path;
    for (int frame = hoptest::WinningLineFrames(file); frame > 0; --frame) {
        play.Frame();
        const auto* ball = Root::Scripts::Character::Player::Instance();
        path.at.push_back(ball ? ball->GetTransform().Position() : hop::Vec3{});
    }
    path.state = hoptest::LevelPlay::BallState();
    play.Stop();
    return path;
}

// A level plays the same whatever the process played before (the solver, the golden replay and the
// win tests rely on it). This line's ball bounces off the right wall where a broadphase left as the
// last level's play left it once made it land elsewhere.
TEST(PlayTest, ALevelPlaysTheSameAfterOtherLevelsInTheSameProcess) {
    const BallPath first = PlayHere(33, "level_33_wall_bounce.json");
    ASSERT_EQ(first.state, "Complete");
    const struct {
        int level;
        const char* script;
    } before[] = {{1, "level_1_win.json"}, {33, "level_33_wall_bounce.json"}, {7, "level_7_win.json"}};
    for (const auto& b : before) {
        SCOPED_TRACE("after level " + std::to_string(b.level));
        PlayHere(b.level, b.script);
        const BallPath again = PlayHere(33, "level_33_wall_bounce.json");
        EXPECT_EQ(again.state, first.state);
        ASSERT_EQ(again.at.size(), first.at.size());
        size_t differ = 0;
        while (differ < first.at.size() && again.at[differ] == first.at[differ]) ++differ;
        EXPECT_EQ(differ, first.at.size()) << "the ball's path left the first play's at frame " << differ + 1;
    }
}

std::vector<Event> Sounds(const GameRun& run, const std::string& name) {
    std::vector<Event> out;
    for (const Event& e : run.All("Audio.Play"))
        if (e.args[0] == name) out.push_back(e);
    return out;
}

TEST(PlayTest, LevelOnesWinningLineSoundsItsLaunchesCoinsAndGoalInOrder) {
    const GameRun run = Play(1, "level_1_win.json", 480);
    ASSERT_EQ(run.rc, 0) << run.log;
    const std::optional<Event> finish = run.State("Finish");
    ASSERT_TRUE(finish);
    const std::vector<Event> launches = run.All("ControlPin.Launch"), twangs = Sounds(run, "Launch"),
                             coins = Sounds(run, "Coin"), goals = Sounds(run, "Goal");
    ASSERT_EQ(twangs.size(), launches.size());
    for (size_t i = 0; i < launches.size(); ++i) EXPECT_EQ(twangs[i].frame, launches[i].frame);
    ASSERT_FALSE(coins.empty());
    EXPECT_GT(coins.front().frame, twangs.front().frame);
    ASSERT_EQ(goals.size(), 1u);
    EXPECT_EQ(goals[0].frame, finish->frame);
    EXPECT_GT(goals[0].frame, coins.back().frame);
    // Sound is on in a new record: everything is heard; coins picked in a row climb in pitch.
    for (const Event& e : run.All("Audio.Play")) EXPECT_GT(e.args[1].get<float>(), 0) << e.args;
    ASSERT_GE(coins.size(), 2u);
    EXPECT_GT(coins[1].args[2].get<float>(), coins[0].args[2].get<float>());
    const std::vector<Event> music = run.All("Audio.Music");
    ASSERT_EQ(music.size(), 1u);
    EXPECT_EQ(music[0].frame, 1);
}

TEST(PlayTest, AReachedRewardSoundsItsUnlockWithTheBurst) {
    // Completing level 4 fills the reward track's first segment.
    const GameRun run = Play(4, "level_4_win.json", 600);
    ASSERT_EQ(run.rc, 0) << run.log;
    const std::optional<Event> complete = run.State("Complete");
    ASSERT_TRUE(complete);
    const std::vector<Event> unlocks = Sounds(run, "Unlock");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_GT(unlocks[0].frame, complete->frame);
    EXPECT_LT(Seconds(*complete, unlocks[0]), 1.0f);
}

TEST(PlayTest, TheSawLineSoundsTheBreakAndTheFailure) {
    const GameRun run = Play(7, "level_7_saw.json", 420);
    ASSERT_EQ(run.rc, 0) << run.log;
    const std::optional<Event> destroyed = run.State("Destroy"), failed = run.State("Failed");
    ASSERT_TRUE(destroyed && failed);
    const std::vector<Event> breaks = Sounds(run, "SawBreak"), fails = Sounds(run, "Fail");
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].frame, destroyed->frame);
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].frame, failed->frame);
}

}  // namespace
