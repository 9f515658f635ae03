// The real game, headless, on each authored level: built, the ball placed at the start and resting
// in its trampoline after 600 frames, with nothing failed.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Json.h"
#include "support/GameRun.h"
#include "support/TestSupport.h"

namespace {

using hoptest::ReadJson;

// Each level file that exists gets a headless run of its own; numbers without a file are passed
// over, and the test is skipped only when none of the five is there. The trace shows what happened
// on the way, the dump where things stood at the end.
TEST(GameRunTest, EveryAuthoredLevelStartsWithTheBallAtRestOnItsTrampoline) {
    const std::string levels = std::string(HOPLINE_ASSETS_DIR) + "/Levels";
    int found = 0;
    for (int n = 1; n <= 5; ++n) {
        const std::string levelFile = levels + "/Level_" + std::to_string(n) + ".json";
        if (!std::filesystem::exists(levelFile)) continue;
        ++found;
        SCOPED_TRACE("level " + std::to_string(n));
        const hoptest::GameRun run = hoptest::RunGame({.level = n, .frames = 600});
        // A fatal check leaves the whole test, so the levels after a failing one are not run.
        ASSERT_EQ(run.rc, 0) << run.log;

        const hoptest::TraceEvent* loaded = nullptr;
        const hoptest::TraceEvent* lastState = nullptr;
        for (const hoptest::TraceEvent& e : run.trace) {
            // The first load but the last state change is kept. Both pointers point into
            // run.trace, so run has to outlive them.
            if (e.name == "LevelLoaded" && !loaded) loaded = &e;
            if (e.name == "Player.StateChanged") lastState = &e;
            EXPECT_NE(e.name, "LevelFailed");
            EXPECT_NE(e.name, "ShowLevelFailedScreen");
        }
        ASSERT_NE(loaded, nullptr) << run.log;
        EXPECT_EQ(loaded->args, hop::Json::array({n}));
        ASSERT_NE(lastState, nullptr);
        EXPECT_EQ(lastState->args, hop::Json::array({"Init"}));

        const hop::Json& dump = run.dump;
        ASSERT_TRUE(dump.is_object()) << run.log;
        EXPECT_EQ(dump["frames"], 600);
        EXPECT_EQ(dump["level"], n);
        EXPECT_EQ(dump["player"]["currentLevel"], n);
        EXPECT_EQ(dump["ball"]["state"], "Init");
        const hop::Json& v = dump["ball"]["velocity"];
        float speed = std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        EXPECT_LT(speed, 0.01f);

        // On the start trampoline: between its end pins, just above its root.
        hop::Json level = ReadJson(levelFile);
        // Points into level, which is why the parsed file is kept in a named variable. If the id
        // occurred twice, the last item would win.
        const hop::Json* start = nullptr;
        for (const hop::Json& item : level["ItemDataList"])
            if (item["uniqueId"] == "StartTrampoline") start = &item;
        ASSERT_NE(start, nullptr);
        const hop::Json& at = (*start)["position"];
        const hop::Json& ball = dump["ball"]["position"];
        // For a trampoline at (2, 3) this accepts x from 1.5 to 2.5 and, with the next two checks,
        // y strictly between 3 and 4.
        EXPECT_NEAR(ball[0].get<float>(), at[0].get<float>(), 0.5f);
        EXPECT_GT(ball[1].get<float>(), at[1].get<float>());
        EXPECT_LT(ball[1].get<float>(), at[1].get<float>() + 1.0f);
    }
    if (found == 0) GTEST_SKIP() << "no authored level files under " << levels;
}

}  // namespace
