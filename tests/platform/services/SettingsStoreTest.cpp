#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

    std::mt19937 rng(7);
    int old = 0, sawNew = 0, sawOld = 0;
    for (int i = 1; i <= 40; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetEnabled(false);
            SettingsStore::Open(file);
            SettingsStore::SetString("k", valueFor(i));
            SettingsStore::Save();
            _exit(0);
        }
        usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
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
