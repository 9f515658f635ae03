// The real game, headless, on each authored level: built, the ball placed at the start and resting
// in its trampoline after 600 frames, with nothing failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

namespace {

using hoptest::ReadJson;

std::vector<hop::Json> ReadLines(const std::string& file) {
    std::string text;
    hop::ReadTextFile(file, text);
    std::vector<hop::Json> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        hop::Json j;
        std::string err;
        if (hop::ParseJson(line, j, err)) out.push_back(std::move(j));
    }
    return out;
}

TEST(GameRunTest, EveryAuthoredLevelStartsWithTheBallAtRestOnItsTrampoline) {
    const std::string levels = std::string(HOPLINE_ASSETS_DIR) + "/Levels";
    int found = 0;
    for (int n = 1; n <= 5; ++n) {
        const std::string levelFile = levels + "/Level_" + std::to_string(n) + ".json";
        if (!std::filesystem::exists(levelFile)) continue;
        ++found;
        SCOPED_TRACE("level " + std::to_string(n));
        hoptest::TempDir dir;
        std::string cmd = std::string("'") + HOPLINE_BINARY + "' --headless --level " + std::to_string(n) +
                          " --frames 600 --assets '" + HOPLINE_ASSETS_DIR + "' --save '" + dir.File("store") +
                          "' --trace '" + dir.File("trace") + "' --dump-state '" + dir.File("dump") + "' 2> '" +
                          dir.File("log") + "'";
        std::string log;
        int rc = std::system(cmd.c_str());
        hop::ReadTextFile(dir.File("log"), log);
        ASSERT_EQ(rc, 0) << log;

        std::vector<hop::Json> trace = ReadLines(dir.File("trace"));
        const hop::Json* loaded = nullptr;
        const hop::Json* lastState = nullptr;
        for (const hop::Json& l : trace) {
            if (l["event"] == "LevelLoaded" && !loaded) loaded = &l;
            if (l["event"] == "Player.StateChanged") lastState = &l;
            EXPECT_NE(l["event"], "LevelFailed");
            EXPECT_NE(l["event"], "ShowLevelFailedScreen");
        }
        ASSERT_NE(loaded, nullptr) << log;
        EXPECT_EQ((*loaded)["args"], hop::Json::array({n}));
        ASSERT_NE(lastState, nullptr);
        EXPECT_EQ((*lastState)["args"], hop::Json::array({"Init"}));

        hop::Json dump = ReadJson(dir.File("dump"));
        EXPECT_EQ(dump["frames"], 600);
        EXPECT_EQ(dump["level"], n);
        EXPECT_EQ(dump["player"]["currentLevel"], n);
        EXPECT_EQ(dump["ball"]["state"], "Init");
        const hop::Json& v = dump["ball"]["velocity"];
        float speed = std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        EXPECT_LT(speed, 0.01f);

        // On the start trampoline: between its end pins, just above its root.
        hop::Json level = ReadJson(levelFile);
        const hop::Json* start = nullptr;
        for (const hop::Json& item : level["ItemDataList"])
            if (item["uniqueId"] == "StartTrampoline") start = &item;
        ASSERT_NE(start, nullptr);
        const hop::Json& at = (*start)["position"];
        const hop::Json& ball = dump["ball"]["position"];
        EXPECT_NEAR(ball[0].get<float>(), at[0].get<float>(), 0.5f);
        EXPECT_GT(ball[1].get<float>(), at[1].get<float>());
        EXPECT_LT(ball[1].get<float>(), at[1].get<float>() + 1.0f);
    }
    if (found == 0) GTEST_SKIP() << "no authored level files under " << levels;
}

}  // namespace
