// Golden replays: each committed winning line, played headless with a fixed seed, must give the very
// trace and final play state whose hash is committed in tests/play/golden.json. Any change of behaviour
// shows here; when it is meant, tools/rebless-golden writes the new hashes (commit the file).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/GameRun.h"
#include "support/LevelPlay.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kPlay = std::filesystem::path(HOPLINE_ASSETS_DIR).parent_path() / "tests" / "play";
const std::string kGolden = (kPlay / "golden.json").string();

// FNV-1a, 64 bits, as 16 hex digits.
std::string Hash(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
    return b;
}

hop::Json ReadGolden() {
    std::string text, err;
    hop::Json j = hop::Json::object();
    if (hop::ReadTextFile(kGolden, text) && !hop::ParseJson(text, j, err)) ADD_FAILURE() << kGolden << ": " << err;
    return j.is_object() ? j : hop::Json::object();
}

class GoldenReplayTest : public ::testing::TestWithParam<int> {};

TEST_P(GoldenReplayTest, TraceAndFinalStateAreTheCommittedOnes) {
    const int level = GetParam();
    const std::string script = "level_" + std::to_string(level) + "_win.json";
    const std::string path = (kPlay / "scripts" / script).string();
    const int frames = hoptest::WinningLineFrames(path);
    ASSERT_GT(frames, 0) << "no readable winning line committed for level " << level;

    const hoptest::GameRun run =
        hoptest::RunGame({.level = level, .frames = frames, .seed = 1, .inputFile = path, .flags = "--offline"});
    ASSERT_EQ(run.rc, 0) << run.log;
    ASSERT_FALSE(run.traceText.empty()) << run.log;
    ASSERT_TRUE(run.dump.is_object()) << run.log;
    // The play state of the dump; its UI part differs between build types (debug builds show the
    // frame rate) and the trace already carries what the screens do.
    hop::Json play;
    for (const char* key : {"frames", "time", "level", "ball", "player", "coinCollectedAtLevel"})
        play[key] = run.dump.value(key, hop::Json());
    const std::string hash = Hash(run.traceText + "\n--\n" + play.dump());

    hop::Json golden = ReadGolden();
    if (std::getenv("HOPLINE_BLESS")) {
        golden[script] = hash;
        std::ofstream(kGolden, std::ios::binary | std::ios::trunc) << golden.dump(2) << "\n";
        return;
    }
    const std::string want = golden.value(script, std::string("(none)"));
    EXPECT_EQ(hash, want)
        << script << ": the replay's trace and final state are not the committed ones. If the "
        << "change of behaviour is meant, run tools/rebless-golden and commit tests/play/golden.json.";
}

INSTANTIATE_TEST_SUITE_P(Authored, GoldenReplayTest, ::testing::Range(1, hoptest::AuthoredLevelCount() + 1),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

}  // namespace
