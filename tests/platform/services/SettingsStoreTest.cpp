#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/services/SettingsStore.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

TEST(SettingsStoreTest, SavesAndReadsBackStrings) {
    hoptest::TempDir dir;
    std::string file = dir.File("sub/settings.json");
    SettingsStore::Open(file);
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    SettingsStore::SetString("a", "x \"quoted\"\n");
    SettingsStore::SetInt("n", -3);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    SettingsStore::Open(file);
    EXPECT_EQ(SettingsStore::GetString("a"), "x \"quoted\"\n");
    EXPECT_EQ(SettingsStore::GetInt("n"), -3);
    EXPECT_EQ(SettingsStore::GetString("missing", "fallback"), "fallback");
    SettingsStore::Close();
}

TEST(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    hoptest::TempDir dir;
    std::string file = dir.File("settings.json");
    std::ofstream(file) << "{\"a\": \"1\"";
    hoptest::LogCapture log;
    std::string msg = SettingsStore::Open(file);
    EXPECT_NE(msg.find("unreadable"), std::string::npos);
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    std::string aside;
    ASSERT_TRUE(ReadTextFile(file + ".unreadable", aside));
    EXPECT_EQ(aside, "{\"a\": \"1\"");
    SettingsStore::Close();
}

// A process killed at any moment while saving leaves the old record or the new one.
TEST(SettingsStoreTest, KillDuringSaveLeavesOldOrNewRecord) {
    hoptest::TempDir dir;
    std::string file = dir.File("settings.json");
    auto valueFor = [](int i) { return std::to_string(i) + std::string(300000, 'a' + i % 26); };
    SettingsStore::Open(file);
    SettingsStore::SetString("k", valueFor(0));
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();

    // How long one saving process takes here, so kills land before, during and after its save.
    auto runChild = [&](int i) {
        pid_t pid = fork();
        if (pid == 0) {
            Log::SetEnabled(false);
            SettingsStore::Open(file);
            SettingsStore::SetString("k", valueFor(i));
            SettingsStore::Save();
            _exit(0);
        }
        return pid;
    };
    auto t0 = std::chrono::steady_clock::now();
    pid_t first = runChild(1);
    ASSERT_GE(first, 0);
    waitpid(first, nullptr, 0);
    int spanUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());

    std::mt19937 rng(7);
    int old = 1, sawNew = 0, sawOld = 0;
    for (int i = 2; i <= 41; ++i) {
        pid_t pid = runChild(i);
        ASSERT_GE(pid, 0);
        usleep(std::uniform_int_distribution<int>(0, spanUs * 3 / 2)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        hoptest::LogCapture quiet;
        EXPECT_EQ(SettingsStore::Open(file), "") << "record broken after kill " << i;
        std::string v = SettingsStore::GetString("k");
        if (v == valueFor(i)) {
            old = i;
            ++sawNew;
        } else {
            EXPECT_EQ(v, valueFor(old)) << "neither old nor new after kill " << i;
            ++sawOld;
        }
        SettingsStore::Close();
    }
    RecordProperty("kept_old", sawOld);
    RecordProperty("got_new", sawNew);
}

}  // namespace
