/*
 * Checks the game's own level descriptions, first as data and then by building them. The first
 * test reads each level's configuration, holds its items to the layout rules and gathers the
 * templates and motions seen, which are judged once the last level is read. The second loads the
 * main scene for one level after another and compares what the builder made with the description.
 * Both take the permitted template ids from the builder's template, so an item added there must
 * also appear in some level.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "elements/HitElements.h"
#include "levels/LevelConfig.h"
#include "levels/LevelFixture.h"
#include "platform/engine/Json.h"

using namespace leveltest;
using Root::Scripts::Levels::LevelConfig;
using Root::Scripts::Levels::PrefabType;

namespace {

// A scene left behind at exit would outlive the statics it refers to.
class AuthoredLevelsTest : public ::testing::Test {
protected:
    void TearDown() override { hop::Engine::Reset(); }
};

// The templates descriptions may name, by the builder template's itemList ("templates/items/<Id>").
std::set<std::string> BuilderIds() {
    // The ids are read from the template's JSON tree, without instantiating a builder. An entry
    // must start with "templates/items/", whose 16 characters are cut off: "templates/items/Coin"
    // gives "Coin".
    std::set<std::string> ids;
    auto t = hop::Resources::Load<hop::Template>("templates/LevelBuilder");
    hop::Json root = hop::ToJson(t->Tree().Root());
    for (const auto& c : root["components"])
        if (c["type"] == "ConfigBuilderManager")
            for (const auto& p : c["itemList"])
                ids.insert(p.get<std::string>().substr(std::string("templates/items/").size()));
    return ids;
}

// The forty levels: every template and motion in use, each level's trampolines stacked from the start
// up, the first ten short, and each element met on a level of its own before levels combine it.
TEST_F(AuthoredLevelsTest, TheFortyLevelsUseEveryTemplateAndMotionAndStandInThePlayfield) {
    hoptest::ResetEngine();
    // Opened before the first load, so that a message from any of the levels reaches the check at
    // the end.
    hoptest::LogCapture log;
    // Fatal, because the loop and the range check below are written for 40 levels.
    ASSERT_EQ(ConfigBuilderManager::LevelAmount(), 40);
    // Basic pieces, exempt from the rule that a level brings in one new element at most. Platform
    // is not among them and counts as new the first time.
    const std::set<std::string> plain = {"StartTrampoline", "Trampoline", "Goal", "Coin", "Wall"};
    std::set<std::string> met;
    const std::set<std::string> ids = BuilderIds();
    // An id that is missing here, such as Coin or Goal, is expected to be an InteractiveElement.
    const std::map<std::string, PrefabType> kinds = {{"Trampoline", PrefabType::Trampoline},
                                                     {"StartTrampoline", PrefabType::Trampoline},
                                                     {"Wall", PrefabType::Platform},
                                                     {"Platform", PrefabType::Platform}};

    std::set<std::string> used;
    bool moves = false, spins = false, swings = false, shakes = false;
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        auto level = hop::Resources::Load<LevelConfig>(ConfigBuilderManager::LevelPath(n));
        ASSERT_NE(level, nullptr) << hop::Resources::LastError();
        EXPECT_NE(level->backgroundData, nullptr);
        int starts = 0, goals = 0;
        // Extreme starting values: if either piece is missing, the comparison of goal and start
        // heights fails as well.
        float startY = 1e9f, goalY = -1e9f;
        // Ids first seen in this level. Being a set, it counts three copies of one new element
        // once.
        std::set<std::string> fresh;
        std::vector<float> trampolineYs;
        for (size_t i = 0; i < level->ItemDataList.size(); ++i) {
            const auto& d = level->ItemDataList[i];
            SCOPED_TRACE(testing::Message() << "item " << i << " " << d.UniqueId());
            EXPECT_TRUE(ids.count(d.UniqueId()));
            auto k = kinds.find(d.UniqueId());
            EXPECT_EQ(d.PrefabType(), k == kinds.end() ? PrefabType::InteractiveElement : k->second);
            EXPECT_LE(std::abs(d.Position().x), 3.2f);
            used.insert(d.UniqueId());
            // The comma operator puts both the count and the height under the one condition.
            if (d.UniqueId() == "StartTrampoline") ++starts, startY = d.Position().y;
            if (d.UniqueId() == "Goal") ++goals, goalY = d.Position().y;
            if (d.UniqueId() == "Trampoline" || d.UniqueId() == "StartTrampoline") {
                trampolineYs.push_back(d.Position().y);
                EXPECT_LE(std::abs(d.Position().x), 1.55f);  // its pins reach the side walls at most
            }
            if (!plain.count(d.UniqueId()) && !met.count(d.UniqueId())) fresh.insert(d.UniqueId());
            // A motion counts when its record is present and switched on; a record with Use false
            // does not.
            moves = moves || (d.MoverData().Present() && d.MoverData().Use);
            // A rotation of exactly 360 degrees about z, either way, is a full spin; other angles
            // count as a swing, so 45 swings and -360 spins.
            spins =
                spins || (d.RotatorData().Present() && d.RotatorData().Use && std::abs(d.RotatorData().Angle.z) == 360);
            swings = swings ||
                     (d.RotatorData().Present() && d.RotatorData().Use && std::abs(d.RotatorData().Angle.z) != 360);
            shakes = shakes || (d.ShakerData().Present() && d.ShakerData().Use);
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(goals, 1);
        EXPECT_GE(goalY, startY);
        EXPECT_LE(fresh.size(), 1u) << "a level brings in one new element at most";
        // Merged only after the whole level is read, so the items within it are compared with
        // earlier levels alone.
        met.insert(fresh.begin(), fresh.end());
        if (n <= 10) {
            EXPECT_LE(trampolineYs.size(), 4u) << "the first ten are short";
        }
        // Items may stand in the file in any order; sorting makes neighbours in the list
        // neighbours in height.
        std::sort(trampolineYs.begin(), trampolineYs.end());
        // Exact equality holds because both numbers come from the same stored position.
        EXPECT_EQ(trampolineYs.front(), startY);  // the ball starts at the bottom
        // Heights 0, 8 and 13 pass: the first gap of 8 is within 8.5 and the next, 5, within 3 to
        // 6. A gap of 8 higher up would fail.
        for (size_t i = 1; i < trampolineYs.size(); ++i) {
            EXPECT_GE(trampolineYs[i] - trampolineYs[i - 1], 3.0f);
            EXPECT_LE(trampolineYs[i] - trampolineYs[i - 1], i == 1 ? 8.5f : 6.0f);  // the first clears the lobby
        }
    }
    // Equality works both ways: an id unknown to the builder fails, and so does a template that no
    // level uses.
    EXPECT_EQ(used, ids);
    EXPECT_TRUE(moves && spins && swings && shakes);

    // Past the last level the builder draws from its custom list: authored levels, two at least.
    auto t = hop::Resources::Load<hop::Template>("templates/LevelBuilder");
    hop::Json root = hop::ToJson(t->Tree().Root());
    for (const auto& c : root["components"])
        if (c["type"] == "ConfigBuilderManager") {
            const auto list = c["customLevelList"].get<std::vector<int>>();
            // With a single entry there would be no other level to draw.
            EXPECT_GE(list.size(), 2u);
            for (int n : list) EXPECT_TRUE(n >= 1 && n <= 40) << n;
        }
    // The text after << is evaluated only on failure, so front() is not called on an empty list.
    // Warnings count here too.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// Builds each level in the main scene as the game does; needs the item templates.
TEST_F(AuthoredLevelsTest, EachLevelBuildsInTheMainSceneWithoutAMessage) {
    hoptest::ResetEngine();
    ASSERT_TRUE(hoptest::UseProjectLayers());
    // One absent template skips the whole test, since the counts below need every item to be
    // built.
    for (const std::string& id : BuilderIds())
        if (!hop::Resources::Exists("templates/items/" + id)) GTEST_SKIP() << "no template for " << id << " yet";
    for (int n = 1; n <= ConfigBuilderManager::LevelAmount(); ++n) {
        SCOPED_TRACE(n);
        // Every level starts from a fresh engine, so nothing built for the previous one can add to
        // the counts.
        hoptest::ResetEngine();
        hoptest::LogCapture log;
        // Must exist before the scene loads, or the announcement of the level would be missed.
        Heard heard;
        PlayerProfile::SetCurrentLevel(n);
        hop::Engine::LoadScene("scenes/Main");
        ASSERT_NE(hop::Engine::ActiveScene(), nullptr) << hop::Engine::SceneError();
        hoptest::RunFrames(3);
        // Exactly one announcement, carrying this level's number.
        EXPECT_EQ(heard.loaded, std::vector<int32_t>{n});
        auto* builder = hop::Engine::ActiveScene()->FindFirst<ConfigBuilderManager>();
        ASSERT_NE(builder, nullptr);
        auto level = hop::Resources::Load<LevelConfig>(ConfigBuilderManager::LevelPath(n));
        // An item the builder had to leave out would make this count smaller.
        EXPECT_EQ(builder->Items().size(), level->ItemDataList.size());
        // Looks for "error" at the start of the line only, so warnings and lines that merely
        // contain the word pass.
        for (const std::string& line : log.Lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    }
    hop::Engine::Reset();
}

}  // namespace
