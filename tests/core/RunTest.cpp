// Runs of the real binary against a store file: what a player's device would hold afterwards.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/GameRun.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kFailedLine = "PlayerProfile:: Failed to load player prefs, creating a new instance";

std::string Record(int32_t level) {
    return R"({"softCurrency":0,"currentLevel":)" + std::to_string(level) +
           R"(,"audioEnabled":true,"vibrationEnabled":true,"sessionCount":0})";
}

class RunTest : public ::testing::Test {
protected:
    // Runs five headless frames on `save`; returns the exit code, keeps the log in `log`.
    int Run(const std::string& extra = "", const std::string& save = "") {
        const hoptest::GameRun run = hoptest::RunGame(
            {.frames = 5, .save = save.empty() ? store : save, .flags = extra, .trace = false, .dump = false});
        log = run.log;
        return run.rc;
    }
    hop::Json Stored() {
        std::string text;
        EXPECT_TRUE(hop::ReadTextFile(store, text));
        hop::Json j;
        std::string err;
        EXPECT_TRUE(hop::ParseJson(text, j, err)) << err;
        return j;
    }
    std::string StoredRecord() {
        hop::Json j = Stored();
        return j.contains("PlayerDataKey") ? j["PlayerDataKey"].get<std::string>() : "";
    }
    hoptest::TempDir dir;
    std::string store = dir.File("S");
    std::string log;
};

TEST_F(RunTest, FirstRunLeavesTheNewRecord) {
    ASSERT_EQ(Run(), 0) << log;
    EXPECT_EQ(StoredRecord(), Record(1));
    EXPECT_NE(log.find(kFailedLine), std::string::npos) << log;
}

TEST_F(RunTest, StartLevelIsStoredAndKept) {
    ASSERT_EQ(Run("--level 7"), 0) << log;
    EXPECT_EQ(StoredRecord(), Record(7));
    ASSERT_EQ(Run(), 0) << log;
    EXPECT_EQ(StoredRecord(), Record(7));
    EXPECT_EQ(log.find(kFailedLine), std::string::npos) << log;
}

TEST_F(RunTest, CorruptStoreIsKeptAsideAndReplacedByANewRecord) {
    struct Case {
        const char* name;
        std::string fileText;
        const char* keptKey;   // side copy inside the store, or null
        const char* keptFile;  // side copy beside the store, or null
        std::string keptText;
    };
    const Case cases[] = {
        {"broken record", R"({"PlayerDataKey": "{\"softCurrency\":12,"})", "PlayerDataKey.unreadable", nullptr,
         R"({"softCurrency":12,)"},
        {"broken store file", "{\"PlayerDataKey\": \"{", nullptr, ".unreadable", "{\"PlayerDataKey\": \"{"},
    };
    for (const Case& c : cases) {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << c.fileText;
        ASSERT_EQ(Run(), 0) << log;
        EXPECT_NE(log.find(kFailedLine), std::string::npos) << c.name << ": " << log;
        EXPECT_EQ(StoredRecord(), Record(1)) << c.name;
        if (c.keptKey) {
            hop::Json j = Stored();
            EXPECT_EQ(j.value(c.keptKey, std::string()), c.keptText) << c.name;
        }
        if (c.keptFile) {
            std::string kept;
            EXPECT_TRUE(hop::ReadTextFile(store + c.keptFile, kept)) << c.name;
            EXPECT_EQ(kept, c.keptText) << c.name;
        }
    }
}

// Output files that would destroy an input, or files that are not plain files: refused before
// anything is written.
TEST_F(RunTest, BadFileArgumentsTouchNothing) {
    std::string script = dir.File("in.json");
    const std::string scriptText = R"({"events": [{"frame": 3, "type": "down", "x": 540, "y": 700}]})";
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    dir.Write("plain", "x");
    struct Case {
        std::string args;
        int rc;
        std::string message;
    };
    const Case cases[] = {
        {"--input '" + script + "' --trace '" + script + "'", 2, "--trace " + script + " is the same file as --input"},
        {"--dump-state '" + store + "'", 2, "--dump-state " + store + " is the same file as --save"},
        {"--screenshot '" + dir.Path() + "/./S'", 2, "is the same file as --save"},
        {"--trace '" + dir.File("t") + "' --dump-state '" + dir.File("t") + "'", 2, "is the same file as --dump-state"},
        {"--input /dev/zero", 2, "/dev/zero: cannot be read (not a regular file)"},
        {"--input '" + fifo + "'", 2, "cannot be read (not a regular file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        dir.Write("in.json", scriptText);
        dir.Write("S", R"({"PlayerDataKey": "{\"softCurrency\":77}"})");
        EXPECT_EQ(Run(c.args), c.rc) << log;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        std::string text;
        hop::ReadTextFile(script, text);
        EXPECT_EQ(text, scriptText);
        hop::ReadTextFile(store, text);
        EXPECT_EQ(text, R"({"PlayerDataKey": "{\"softCurrency\":77}"})");
    }
    struct Store {
        std::string file;
        int rc;
        const char* message;
    };
    for (const Store& c :
         {Store{"/dev/null", 1, "--save /dev/null is not a regular file"}, Store{fifo, 1, "is not a regular file"},
          Store{dir.File("plain/S"), 1, "the player record could not be saved"}}) {
        EXPECT_EQ(Run("", c.file), c.rc) << c.file;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A recording is replayed with its own frame times and seed: as many frames as it holds, the game
// clock their sum, and the same trace every time.
TEST_F(RunTest, ARecordingReplaysWithItsFrameTimes) {
    std::string times;
    double sum = 0;
    for (int i = 0; i < 90; ++i) {
        float t = i % 3 == 0 ? 0.05f : 0.01f;
        sum += t;
        times += (i ? "," : "") + std::to_string(t);
    }
    dir.Write("rec.json", R"({"seed": 12345, "frameTimes": [)" + times +
                              R"(], "events": [{"frame": 20, "type": "down", "x": 540, "y": 900},
                              {"frame": 30, "type": "up", "x": 540, "y": 900}]})");
    std::string traces[2];
    for (std::string& trace : traces) {
        std::remove(store.c_str());
        const hoptest::GameRun run = hoptest::RunGame({.inputFile = dir.File("rec.json"), .save = store});
        ASSERT_EQ(run.rc, 0) << run.log;
        trace = run.traceText;
        ASSERT_TRUE(run.dump.is_object());
        EXPECT_EQ(run.dump["frames"], 90);
        EXPECT_NEAR(run.dump["time"].get<double>(), sum, 1e-4);
    }
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

// The real binary killed at random moments, from start-up through the level load to the save at the
// end, 200 times: the store always holds the record before the run or the one it saves, never a
// broken one. Four stores are worked on at once to keep the test short.
TEST_F(RunTest, KilledRunsNeverBreakTheRecord) {
    constexpr int kKills = 200, kLanes = 4;
    auto start = [&](const std::string& file, int level) {
        pid_t pid = fork();
        if (pid == 0) {
            if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
            std::string assets = HOPLINE_ASSETS_DIR, lv = std::to_string(level);
            execl(HOPLINE_BINARY, HOPLINE_BINARY, "--headless", "--offline", "--frames", "3", "--assets",
                  assets.c_str(), "--save", file.c_str(), "--level", lv.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    };
    auto levelIn = [](const std::string& file) {
        std::string text;
        if (!hop::ReadTextFile(file, text)) return 0;  // not saved yet
        hop::Json j;
        std::string err;
        if (!hop::ParseJson(text, j, err) || !j.contains("PlayerDataKey")) return -1;
        hop::Json record;
        if (!hop::ParseJson(j["PlayerDataKey"].get<std::string>(), record, err)) return -1;
        return record.value("currentLevel", -1);
    };
    // How long one run takes here, so that the kills spread over all of it.
    auto t0 = std::chrono::steady_clock::now();
    pid_t first = start(dir.File("probe"), 2);
    ASSERT_GT(first, 0);
    waitpid(first, nullptr, 0);
    const int spanUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());

    std::mt19937 rng(16);
    std::vector<std::string> files;
    std::vector<int> stored(kLanes, 0);
    for (int l = 0; l < kLanes; ++l) files.push_back(dir.File("lane" + std::to_string(l)));
    int killed = 0, finished = 0;
    for (int round = 0; round < kKills / kLanes; ++round) {
        std::vector<pid_t> pids;
        for (int l = 0; l < kLanes; ++l) pids.push_back(start(files[l], stored[l] + 2));
        usleep(std::uniform_int_distribution<int>(0, spanUs * 11 / 10)(rng));
        for (int l = 0; l < kLanes; ++l) {
            kill(pids[l], SIGKILL);
            int status = 0;
            waitpid(pids[l], &status, 0);
            (WIFSIGNALED(status) ? killed : finished) += 1;
            const int now = levelIn(files[l]);
            ASSERT_TRUE(now == stored[l] || now == stored[l] + 2)
                << "lane " << l << " round " << round << ": level " << now << ", expected " << stored[l] << " or "
                << stored[l] + 2;
            stored[l] = now;
        }
    }
    RecordProperty("killed", killed);
    RecordProperty("finished_before_the_kill", finished);
    EXPECT_GT(killed, kKills / 4) << "the kills should mostly land inside the run";
}

// Ended by a signal, a run saves the record as it does when its window is closed.
TEST_F(RunTest, TermAndHangUpSaveTheRecord) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        std::remove(store.c_str());
        std::string trace = dir.File("trace");
        std::remove(trace.c_str());
        pid_t pid = fork();
        if (pid == 0) {
            std::string assets = HOPLINE_ASSETS_DIR;
            if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
            execl(HOPLINE_BINARY, HOPLINE_BINARY, "--headless", "--frames", "100000000", "--assets", assets.c_str(),
                  "--save", store.c_str(), "--level", "4", "--trace", trace.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        // The first level announced means start-up, and the signal handlers, are done.
        std::string text;
        for (int i = 0; i < 500 && text.find("LevelLoaded") == std::string::npos; ++i) {
            usleep(10000);
            hop::ReadTextFile(trace, text);
        }
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(StoredRecord(), Record(4));
    }
}

// The editor's window (SDL's dummy video driver here) ends on a stop signal too, and writes no level on
// the way out; before, the first signal was swallowed and only a second one ended it, by force.
TEST_F(RunTest, TermEndsTheEditor) {
    const std::string trace = dir.File("editor-trace");
    const std::string assets = HOPLINE_ASSETS_DIR;
    const std::string level = assets + "/Levels/Level_999.json";  // not authored: a new level
    ASSERT_FALSE(std::filesystem::exists(level));
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(HOPLINE_BINARY, HOPLINE_BINARY, "--edit", "999", "--frames", "100000000", "--assets", assets.c_str(),
              "--save", store.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    std::string text;
    for (int i = 0; i < 1000 && text.find("LevelLoaded") == std::string::npos; ++i) {
        usleep(10000);
        hop::ReadTextFile(trace, text);
    }
    kill(pid, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 1000 && ended == 0; ++i) {
        ended = waitpid(pid, &status, WNOHANG);
        if (ended == 0) usleep(10000);
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_NE(text.find("LevelLoaded"), std::string::npos) << "the editor did not start";
    EXPECT_NE(ended, 0) << "the editor went on after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(level));
}

}  // namespace
