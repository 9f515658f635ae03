/*
 * Feeds faulty level files to the loader and the builder and checks both what is logged and what
 * still gets built. Most tests write a small world and its levels to a temporary directory, start
 * the engine on it, choose a level in the player profile and let a builder load it. A file that
 * cannot be read leaves the previous level standing, a faulty item affects that item, and a broken
 * level rule is only a warning. Messages are judged from a log capture, which has to be opened
 * before the load in question.
 */
#include <gtest/gtest.h>

#include "elements/Rotator.h"
#include "levels/LevelFixture.h"

using namespace leveltest;

namespace {

// A scene left behind at exit would outlive the statics it refers to.
class BadLevelFilesTest : public ::testing::Test {
protected:
    // Also runs after a failed ASSERT, which leaves a test before the Reset at the end of its
    // loop.
    void TearDown() override { hop::Engine::Reset(); }
};

TEST_F(BadLevelFilesTest, EachFaultIsNamedWithItsFileAndItemAndNothingBreaks) {
    struct Case {
        const char* name;
        const char* file;  // written as Levels/<file>; level 2 is loaded
        const char* text;
        // Fragments instead of the whole line, because the full path of the temporary directory is
        // not known here.
        std::vector<std::string> message;  // parts of one logged line
        // For an unreadable level 2 this is 2, the clones of level 1 left in place. Otherwise it
        // counts what level 2 itself built, which is also 2 for the missing settings record, whose
        // items are both made.
        size_t built;                      // clones after the load (level 1 has 2)
    };
    // The numeric rows each pass a different limit: 1e400 exceeds a double (about 1.8e308) and
    // fails in the parser, 3.5e38 fits a double but not a float (about 3.4e38), and 3e9 exceeds a
    // 32-bit integer (2147483647). An unknown template id drops its item, so 1 of 2 is built,
    // while prefabType 7 and a misspelt key are reported and the item is built all the same.
    const Case cases[] = {
        {"malformed JSON",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin",, }]})",
         {"Level_2.json", "line 1"},
         2},
        {"a value of the wrong kind",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin"}, {"uniqueId": "Coin", "position": "up"}]})",
         {"Level_2.json", "/ItemDataList/1/position"},
         2},
        {"a missing background asset",
         "Level_2.json",
         R"({"backgroundData": "backgrounds/Nope", "ItemDataList": []})",
         {"Level_2.json", "backgrounds/Nope"},
         2},
        {"an unknown template id",
         "Level_2.json",
         R"({"ItemDataList": [{"prefabType": 2, "uniqueId": "Coin"}, {"prefabType": 2, "uniqueId": "coin"}]})",
         {"Level_2.json: item 1 (\"coin\")", "no template"},
         1},
        {"a kind out of range",
         "Level_2.json",
         R"({"ItemDataList": [{"prefabType": 7, "uniqueId": "Coin"}]})",
         {"Level_2.json: item 0 (\"Coin\")", "prefabType 7"},
         1},
        {"a missing settings record",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin"}, {"uniqueId": "Spinner", "moverData": {}, "shakerData": {}}]})",
         {"Level_2.json: item 1 (\"Spinner\")", "no rotatorData"},
         2},
        {"a misspelt key",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin", "positon": [1, 2, 0]}]})",
         {"Level_2.json", "/ItemDataList/0", "\"positon\""},
         1},
        {"a number too large for a double",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin", "position": [1e400, 0]}]})",
         {"Level_2.json", "line 1", "number overflow parsing '1e400'"},
         2},
        {"a number too large for a float",
         "Level_2.json",
         R"({"ItemDataList": [{"uniqueId": "Coin", "scale": [3.5e38, 1, 1]}]})",
         {"Level_2.json", "/ItemDataList/0/scale: number out of range"},
         2},
        {"an unknown prefabType name",
         "Level_2.json",
         R"({"ItemDataList": [{"prefabType": "Trampolin", "uniqueId": "Coin"}]})",
         {"Level_2.json",
          "/ItemDataList/0/prefabType: unknown name \"Trampolin\"; expected one of Undefined, "
          "Trampoline, InteractiveElement, Platform"},
         2},
        {"a whole number out of range",
         "Level_2.json",
         R"({"ItemDataList": [{"prefabType": 3e9, "uniqueId": "Coin"}]})",
         {"Level_2.json", "/ItemDataList/0/prefabType: number out of range"},
         2},
        {"a missing level", "Level_3.json", R"({"ItemDataList": []})", {"Level = 2 does not exist..."}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hoptest::TempDir dir;
        WriteWorld(dir);
        // A good level with two items, so that there is something to be left standing when level 2
        // fails.
        WriteLevel(dir, 1, R"({"prefabType": 2, "uniqueId": "Coin"}, {"prefabType": 2, "uniqueId": "Coin"})");
        // In the last case the file is Level_3.json, so level 2, which is asked for, does not
        // exist.
        dir.Write(std::string("Levels/") + c.file, c.text);
        StartWorld(dir);
        PlayerProfile::SetCurrentLevel(1);
        Heard heard;
        ConfigBuilderManager* b = MakeBuilder();
        b->Init();
        // Fatal, since the counts after the second load mean nothing without this starting point.
        ASSERT_EQ(b->Items().size(), 2u);

        // Opened after level 1 is built, so that only lines from loading level 2 are searched.
        hoptest::LogCapture log;
        PlayerProfile::SetCurrentLevel(2);
        // The load finishes inside this call; the results are read below without running a frame.
        Hub::LoadNextLevel.Raise();
        bool found = false;
        for (const std::string& line : log.Lines()) {
            bool all = true;
            // All parts must occur in the same line: a file name in one message and the item in
            // another do not count as naming the fault.
            for (const std::string& part : c.message) all = all && line.find(part) != std::string::npos;
            found = found || all;
        }
        EXPECT_TRUE(found) << (log.Lines().empty() ? std::string("no log line") : log.Lines().back());
        // The level is announced either way; a level that cannot be read leaves the previous one standing.
        EXPECT_EQ(heard.loaded, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(b->Items().size(), c.built);
        // The handles must still point to living objects, whether the old level stayed or a new
        // one replaced it.
        for (const auto& item : b->Items()) EXPECT_TRUE(item.Get());
        hop::Engine::Reset();
    }
}

// Every object of the description is checked, in file order; a file full of typos gets 20 lines and a count.
TEST_F(BadLevelFilesTest, UnknownKeysAreNamedWithTheirPlaceAtEveryDepth) {
    hoptest::TempDir dir;
    dir.Write("One.json", R"({"Idd": "x", "ItemDataList": [
        {"uniqueId": "Coin", "positon": [1, 2, 0], "rotatorData": {"Angel": [0, 0, 90]}},
        {"uniqueId": "Saw", "moverData": {"Use": true, "Speed": 2}, "shakerData": {"Elasticity": 1, "Vibrato": 3}}]})");
    // Adds 25 unknown keys, k10 to k34, to a single item. Starting at 10 gives them all two
    // digits, so their order by name is the same as in the file.
    std::string many = R"({"ItemDataList": [{"uniqueId": "Coin")";
    for (int i = 0; i < 25; ++i) many += ", \"k" + std::to_string(10 + i) + "\": 0";
    dir.Write("Many.json", many + "}]}");
    const std::string one = dir.File("One.json"), more = dir.File("Many.json");
    std::vector<std::string> manyLines;
    // The first 20 keys, k10 to k29, get a line each; the remaining 25 - 20 = 5 are only counted.
    for (int i = 10; i < 30; ++i)
        manyLines.push_back("warning: " + more + ": /ItemDataList/0: unknown key \"k" + std::to_string(i) +
                            "\" ignored");
    manyLines.push_back("warning: " + more + ": 5 more unknown keys ignored");
    struct Case {
        std::string file;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {one,
         {"warning: " + one + ": /: unknown key \"Idd\" ignored",
          "warning: " + one + ": /ItemDataList/0: unknown key \"positon\" ignored",
          "warning: " + one + ": /ItemDataList/0/rotatorData: unknown key \"Angel\" ignored",
          "warning: " + one + ": /ItemDataList/1/moverData: unknown key \"Speed\" ignored",
          "warning: " + one + ": /ItemDataList/1/shakerData: unknown key \"Vibrato\" ignored"}},
        {more, manyLines},
    };
    for (const Case& c : cases) {
        hoptest::LogCapture log;
        // The file is loaded straight into a configuration, without a builder, so the item ids
        // need no templates.
        Root::Scripts::Levels::LevelConfig config;
        std::string error;
        // Unknown keys are ignored, not fatal: the load must still succeed.
        ASSERT_TRUE(config.LoadFile(c.file, error)) << error;
        // Compares the whole log, so an extra line, a missing one or another order fails.
        EXPECT_EQ(log.Lines(), c.lines);
    }
}

// The level rules: each broken one is a warning naming the file (and the item); the level is built anyway.
TEST_F(BadLevelFilesTest, EachBrokenLevelRuleIsWarnedAbout) {
    const std::string start = R"({"uniqueId": "Start"})", goal = R"({"uniqueId": "Goal"})";
    struct Case {
        std::string text;                   // the whole file
        // Each entry is a part of its line, not the full text; an empty list means the file must
        // give no warning.
        std::vector<std::string> warnings;  // one line each, in this order
    };
    auto level = [](const std::string& items) { return R"({"ItemDataList": [)" + items + "]}"; };
    // An empty object and a null item list are treated alike and break three rules at once. A
    // scale of 0 fails as a negative one does, since every axis must be above 0. Durations are
    // checked only for motions in use: in the last case the shaker's 0 passes because its Use is
    // false.
    const Case cases[] = {
        {level(start + ", " + goal), {}},
        {"{}", {"Level_1.json: the level has no items", "Level_1.json: no start trampoline", "Level_1.json: no goal"}},
        {R"({"ItemDataList": null})", {"the level has no items", "no start trampoline", "no goal"}},
        {level(goal), {"Level_1.json: no start trampoline"}},
        {level(start), {"Level_1.json: no goal"}},
        {level(start + ", " + start + ", " + start + ", " + goal + ", " + goal),
         {"3 start trampolines (one is needed)", "2 goals (one is needed)"}},
        {level(start + ", " + goal + R"(, {"uniqueId": "Coin", "scale": [1, 0, 1]})"),
         {"Level_1.json: item 2 (\"Coin\"): scale [1.00, 0.00, 1.00] is not above 0 on every axis"}},
        {level(start + ", " + goal + R"(, {"uniqueId": "Coin", "scale": [-1, 1, 1]})"), {"item 2 (\"Coin\"): scale"}},
        {level(start + ", " + goal +
               R"(, {"uniqueId": "Spinner", "rotatorData": {"Duration": 0, "Use": true},
                     "moverData": {"Duration": -2, "Use": true}, "shakerData": {"Duration": 0, "Use": false}})"),
         {"item 2 (\"Spinner\"): rotatorData Duration 0.00 is not above 0 s",
          "item 2 (\"Spinner\"): moverData Duration -2.00 is not above 0 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hoptest::TempDir dir;
        WriteWorld(dir);
        dir.Write("Levels/Level_1.json", c.text);
        StartWorld(dir);
        PlayerProfile::SetCurrentLevel(1);
        // Opened before the builder exists, because the rules are checked while Init loads the
        // level.
        hoptest::LogCapture log;
        ConfigBuilderManager* b = MakeBuilder();
        b->Init();
        std::vector<std::string> warnings;
        // Keeps lines that begin with "warning: "; other messages do not enter the comparison.
        for (const std::string& line : log.Lines())
            if (line.rfind("warning: ", 0) == 0) warnings.push_back(line);
        // Fatal, because the loop below uses one index for both lists.
        ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings.back());
        for (size_t i = 0; i < warnings.size(); ++i)
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
        hop::Engine::Reset();
    }
}

TEST_F(BadLevelFilesTest, AMissingSettingsRecordLeavesTheTemplatesOwnSettings) {
    hoptest::TempDir dir;
    WriteWorld(dir);
    // The item carries none of the three settings records.
    WriteLevel(dir, 1, R"({"prefabType": 2, "uniqueId": "Spinner"})");
    StartWorld(dir);
    PlayerProfile::SetCurrentLevel(1);
    hoptest::LogCapture log;
    ConfigBuilderManager* b = MakeBuilder();
    b->Init();
    ASSERT_EQ(b->Items().size(), 1u);
    auto* r = b->Items()[0]->GetComponent<Root::Scripts::Elements::Rotator>();
    // The level file gives no rotation, so the angle of 45 and the duration of 3 can only be the
    // template's; defaults written over them would show here.
    EXPECT_EQ(r->Angle(), (hop::Vec3{0, 0, 45}));
    EXPECT_FLOAT_EQ(r->Duration(), 3);
    // The records are reported separately, so a gap in one does not hide the others.
    EXPECT_TRUE(log.Contains("no moverData"));
    EXPECT_TRUE(log.Contains("no shakerData"));
    hop::Engine::Reset();
}

}  // namespace
