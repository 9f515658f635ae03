/*
 * Runs CheckBuiltLevel on levels built by the real main scene with the project's own assets. One
 * test demands that no authored level has a problem. The other adds a single fault at a time to a
 * copy of level 1, rebuilds it and demands exactly one matching problem. The checker needs both
 * the level's description and the builder that has just built it, so the two must always be of the
 * same level.
 */
#include <gtest/gtest.h>

#include <functional>

#include "levels/LevelCheck.h"
#include "levels/LevelFixture.h"

using namespace leveltest;
using Root::Scripts::Levels::CheckBuiltLevel;
using Root::Scripts::Levels::ItemData;
using Root::Scripts::Levels::LevelConfig;
using Root::Scripts::Levels::LevelProblem;
using Root::Scripts::Levels::PrefabType;

namespace {

class LevelCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::ResetEngine();
        ASSERT_TRUE(hoptest::UseProjectLayers());
    }
    void TearDown() override { hop::Engine::Reset(); }

    // Loads the main scene on level n; the builder has built it when this returns.
    ConfigBuilderManager* Start(int n) {
        // The player's level is set before the scene loads because the builder picks its level
        // from it while the scene starts up.
        PlayerProfile::SetCurrentLevel(n);
        hop::Engine::LoadScene("scenes/Main");
        // Null tells the caller that the scene did not load; the callers then print SceneError.
        if (!hop::Engine::ActiveScene()) return nullptr;
        hoptest::RunFrames(2);
        return hop::Engine::ActiveScene()->FindFirst<ConfigBuilderManager>();
    }
};

// Starts each problem on its own line, and gives an empty string for an empty list.
std::string Describe(const std::vector<LevelProblem>& problems) {
    std::string s;
    for (const auto& p : problems) s += "\n  item " + std::to_string(p.item) + ": " + p.message;
    return s;
}

TEST_F(LevelCheckTest, EveryShippedLevelKeepsTheLayoutRules) {
    const int amount = ConfigBuilderManager::LevelAmount();
    // Without this an empty level folder would skip the loop and let the test pass with nothing
    // checked.
    ASSERT_GE(amount, 1);
    for (int n = 1; n <= amount; ++n) {
        SCOPED_TRACE(n);
        // Each level starts from a freshly reset engine, so nothing from the scene of the level
        // before is left when this one is checked.
        hoptest::ResetEngine();
        ConfigBuilderManager* builder = Start(n);
        ASSERT_NE(builder, nullptr) << hop::Engine::SceneError();
        auto level = hop::Resources::Load<LevelConfig>(ConfigBuilderManager::LevelPath(n));
        ASSERT_NE(level, nullptr);
        auto problems = CheckBuiltLevel(*level, *builder);
        EXPECT_TRUE(problems.empty()) << "Level " << n << ":" << Describe(problems);
    }
}

// An item with no turn, unit scale and default mover, rotator and shaker data, so that its
// template and position alone decide what the checker sees.
ItemData Place(const char* id, PrefabType type, float x, float y) {
    return ItemData(type, id, {x, y, 0}, hop::Quat::Identity(), hop::Vec3::One(), {}, {}, {});
}

// Where the first item of this template lies in the list.
hop::Vec3 Where(const std::vector<ItemData>& list, const std::string& id) {
    for (const ItemData& d : list)
        if (d.UniqueId() == id) return d.Position();
    // Records a failure without stopping the test; the caller goes on with the zero vector.
    ADD_FAILURE() << "level 1 has no " << id;
    return {};
}

// Each fault, added to level 1, is found and pinned to the item that has it.
TEST_F(LevelCheckTest, EachLayoutFaultIsFoundOnTheItemThatHasIt) {
    struct Case {
        const char* name;
        std::function<void(std::vector<ItemData>&)> change;
        const char* expected;
        bool onAddedItem;  // the problem names the last item of the list
    };
    // Each expected text is a fragment of the message. onAddedItem is false where the fault
    // belongs to the whole level or to another item, such as a missing goal or a goal covered by a
    // new platform.
    const Case cases[] = {
        {"unknown id", [](auto& l) { l.push_back(Place("Bogus", PrefabType::InteractiveElement, 0, 3)); },
         "unknown item id \"Bogus\"", true},
        {"second start", [](auto& l) { l.push_back(Place("StartTrampoline", PrefabType::Trampoline, 0, 5.5f)); },
         "2 start trampolines", false},
        {"no goal", [](auto& l) { std::erase_if(l, [](const ItemData& d) { return d.UniqueId() == "Goal"; }); },
         "no goal", false},
        {"past the view", [](auto& l) { l.push_back(Place("Coin", PrefabType::InteractiveElement, 3.6f, 0)); },
         "reaches past the camera's width", true},
        {"inside a wall", [](auto& l) { l.push_back(Place("Cube", PrefabType::InteractiveElement, -2.7f, 0.5f)); },
         "overlaps item", true},
        {"on a coin",
         [](auto& l) {
             // Held by value, so the push_back below may move the list's storage without harm to
             // the position.
             const hop::Vec3 c = Where(l, "Coin");
             l.push_back(Place("Cube", PrefabType::InteractiveElement, c.x, c.y));
         },
         "overlaps item", true},
        {"lid on the goal",
         [](auto& l) {
             const hop::Vec3 g = Where(l, "Goal");
             l.push_back(Place("Platform", PrefabType::Platform, g.x - 0.2f, g.y + 3.0f));
         },
         "the goal is covered from above", false},
        {"pin near a wall",
         [](auto& l) {
             const hop::Vec3 g = Where(l, "Goal");
             l.push_back(Place("Trampoline", PrefabType::Trampoline, 1.0f, g.y + 5));
         },
         "from the wall", true},
    };
    // One scene serves all cases; BuildConfig replaces the level built for the case before.
    ConfigBuilderManager* builder = Start(1);
    ASSERT_NE(builder, nullptr) << hop::Engine::SceneError();
    auto level1 = hop::Resources::Load<LevelConfig>(ConfigBuilderManager::LevelPath(1));
    ASSERT_NE(level1, nullptr);
    hoptest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a fresh copy of the list, so a fault stays in its own case and the loaded level
        // 1 is left as it was. The background is not a constructor argument here and is copied
        // separately.
        LevelConfig level(level1->Id, level1->ItemDataList);
        level.backgroundData = level1->backgroundData;
        c.change(level.ItemDataList);
        builder->BuildConfig(level, "fixture");
        auto problems = CheckBuiltLevel(level, *builder);
        bool found = false;
        for (const auto& p : problems) {
            if (p.message.find(c.expected) == std::string::npos) continue;
            found = true;
            if (c.onAddedItem) {
                // The faults are appended with push_back, so the added item has the last index:
                // size minus one.
                EXPECT_EQ(p.item, static_cast<int32_t>(level.ItemDataList.size()) - 1);
            }
        }
        EXPECT_TRUE(found) << "wanted \"" << c.expected << "\", got:" << Describe(problems);
        // Exactly one problem in all. A fault that also set off a second rule would fail here, as
        // would a problem that level 1 already had.
        EXPECT_EQ(problems.size(), 1u) << Describe(problems);
    }
}

}  // namespace
