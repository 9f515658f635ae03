// hopline-solve against small level files of its own (tests/solver/levels): it finds a line that the
// game binary replays to the goal, and says so plainly when a level cannot be won.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/GameRun.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kLevels = fs::path(__FILE__).parent_path() / "levels";
const std::string kSolver = (fs::path(HOPLINE_BINARY).parent_path() / "hopline-solve").string();

struct SolveRun {
    int rc = -1;
    std::string log;
};

// A small grid (5 x 5 pulls) on 2 workers, two pulls enough for a win: quick on a small machine.
// `which` chooses the level (a level file of the test's, or a level of the given assets).
SolveRun Solve(const std::string& which, const std::string& extra, const hoptest::TempDir& dir,
               const std::string& assets = HOPLINE_ASSETS_DIR) {
    using hoptest::ShellQuoted;
    const std::string cmd = ShellQuoted(kSolver) + " " + which + " --assets " + ShellQuoted(assets) +
                            " --density 2 --moves 5-9 --robust 2 --jobs 2 --budget 60 " + extra + " --out " +
                            ShellQuoted(dir.File("line.json")) + " 2> " + ShellQuoted(dir.File("log"));
    SolveRun r;
    const int status = std::system(cmd.c_str());
    r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    hop::ReadTextFile(dir.File("log"), r.log);
    return r;
}

std::string LevelFile(const std::string& name) {
    return "--level-file " + hoptest::ShellQuoted((kLevels / name).string());
}

// The real assets with the test's level as level 1.
std::string AssetsWith(const hoptest::TempDir& dir, const std::string& level) {
    const fs::path root = fs::path(dir.Path()) / "assets";
    fs::create_directories(root / "Levels");
    for (const auto& e : fs::directory_iterator(HOPLINE_ASSETS_DIR))
        if (e.path().filename() != "Levels") fs::create_symlink(e.path(), root / e.path().filename());
    fs::copy_file(kLevels / level, root / "Levels" / "Level_1.json");
    return root.string();
}

TEST(SolverTest, FindsAOneLaunchLineThatTheGameReplaysToTheGoal) {
    hoptest::TempDir dir;
    const SolveRun r = Solve(LevelFile("Level_1.json"), "", dir);
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_NE(r.log.find("won in 1 launches"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("launches: 1"), std::string::npos) << r.log;

    std::string text, err;
    hop::Json line;
    ASSERT_TRUE(hop::ReadTextFile(dir.File("line.json"), text));
    ASSERT_TRUE(hop::ParseJson(text, line, err)) << err;
    ASSERT_EQ(line["pulls"].size(), 1u);
    const int frames = line["frames"].get<int>();

    // Replayed by the game itself, from the file, as a player's finger.
    const hoptest::GameRun replay = hoptest::RunGame({.level = 1,
                                                      .frames = frames,
                                                      .inputFile = dir.File("line.json"),
                                                      .assets = AssetsWith(dir, "Level_1.json"),
                                                      .trace = false});
    ASSERT_EQ(replay.rc, 0) << replay.log;
    const hop::Json& dump = replay.dump;
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["ball"]["state"], "Complete");
}

// The replay check hands paths to the game as they are: a quote in the assets folder's name is
// neither a failed replay nor read by a shell.
TEST(SolverTest, TheReplayTakesAnAssetsPathWithAQuoteInIt) {
    hoptest::TempDir dir;
    const fs::path odd = fs::path(dir.Path()) / "it's $(assets)";
    fs::rename(AssetsWith(dir, "Level_1.json"), odd);
    const SolveRun r = Solve("--level 1", "", dir, odd.string());
    ASSERT_EQ(r.rc, 0) << r.log;
    EXPECT_NE(r.log.find("replayed by hopline --headless: Init, Start, Finish, Complete"), std::string::npos) << r.log;
}

TEST(SolverTest, AnUnwinnableLevelIsReportedWithItsBestAttempt) {
    hoptest::TempDir dir;
    const SolveRun r = Solve(LevelFile("Level_2.json"), "--max-launches 2", dir);
    EXPECT_EQ(r.rc, 1) << r.log;
    EXPECT_NE(r.log.find("NOT WON"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("best attempt: the ball at rest at height"), std::string::npos) << r.log;
    // The attempt is still written out, to be looked at.
    EXPECT_TRUE(fs::exists(dir.File("line.json")));
}

}  // namespace
