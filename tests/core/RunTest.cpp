// Runs of the real binary against a store file: what a player's device would hold afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kFailedLine = "PlayerProfile:: Failed to load player prefs, creating a new instance";

std::string Record(int32_t level) {
    return R"({"softCurrency":0,"currentLevel":)" + std::to_string(level) +
           R"(,"audioEnabled":true,"vibrationEnabled":true,"sessionCount":0})";
}

class RunTest : public ::testing::Test {
protected:
    // Runs five headless frames; returns the exit code, keeps the log in `log`.
    int Run(const std::string& extra = "") {
        std::string cmd = std::string("'") + HOPLINE_BINARY + "' --headless --frames 5 --assets '" +
                          HOPLINE_ASSETS_DIR + "' --save '" + store + "' " + extra + " 2> '" + dir.File("log") + "'";
        int rc = std::system(cmd.c_str());
        log.clear();
        hop::ReadTextFile(dir.File("log"), log);
        return rc;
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
        const char* keptKey;      // side copy inside the store, or null
        const char* keptFile;     // side copy beside the store, or null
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

}  // namespace
