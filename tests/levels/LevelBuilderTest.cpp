/*
 * Drives ConfigBuilderManager against a world written to a temporary folder. A test writes
 * templates and level files, starts the world, sets the player's level, puts up a Heard to record
 * events, and then creates the builder and calls Init, which loads the first level. Further levels
 * come from raising Hub::LoadNextLevel, usually after the player's level has been changed. The
 * checks cover the built clones, the choice of level past the authored ones, and whether a level
 * shows its own background or asks for random ones.
 */
#include <gtest/gtest.h>

#include <set>

#include "elements/Mover.h"
#include "elements/Rotator.h"
#include "elements/Shaker.h"
#include "levels/Item.h"
#include "levels/LevelFixture.h"

using namespace leveltest;
using Root::Scripts::Elements::Mover;
using Root::Scripts::Elements::Rotator;
using Root::Scripts::Elements::Shaker;

namespace {

class LevelBuilderTest : public ::testing::Test {
protected:
    // GoogleTest calls this before the fixture's members are destroyed, so the engine is reset
    // while dir_ still exists.
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
};

TEST_F(LevelBuilderTest, BuildsItemsInOrderUnderTheirGroupsWithTheDescribedSettings) {
    WriteWorld(dir_);
    // The prefabType values run 1, 2, 2, 2, 0, and the expected group names further down follow
    // the same order. Leaving out scale, rotation or the data blocks on some items also exercises
    // their defaults.
    WriteLevel(dir_, 1, R"(
        {"prefabType": 1, "uniqueId": "Tramp", "position": [0, -4, 0]},
        {"prefabType": 2, "uniqueId": "Coin", "position": [1, 2, 0], "scale": [2, 2, 1]},
        {"prefabType": 2, "uniqueId": "Coin", "position": [-1, 2, 0]},
        {"prefabType": 2, "uniqueId": "Spinner", "position": [0, 5, 0], "rotation": [0, 0, 0.7071068, 0.7071068],
         "rotatorData": {"Angle": [0, 0, -360], "Duration": 1.5, "Use": true},
         "moverData": {"TargetPos": [2, 5], "Duration": 2.5, "Use": true},
         "shakerData": {"Vector3": [0.3, 0.3, 0], "Duration": 0.4, "Vibration": 7, "Elasticity": 0.6, "Use": true}},
        {"prefabType": 0, "uniqueId": "Coin", "position": [3, 3, 0]})");
    WriteLevel(dir_, 2, R"({"prefabType": 2, "uniqueId": "Coin"})", "backgrounds/Blue");
    // Level 3 is never played. It keeps level 2 from being the last authored level, which would
    // ask for a random background instead of showing Blue.
    WriteLevel(dir_, 3, "");
    StartWorld(dir_);
    PlayerProfile::SetCurrentLevel(1);
    // Has to exist before Init, because the first level is loaded and announced inside that call.
    Heard heard;

    ConfigBuilderManager* b = MakeBuilder();
    ASSERT_NE(b, nullptr);
    b->Init();

    EXPECT_EQ(heard.loaded, std::vector<int32_t>{1});
    EXPECT_EQ(heard.sets, std::vector<std::string>{"Red"});
    EXPECT_EQ(Backgrounds::CurrBackgroundId, "Red");
    const auto& items = b->Items();
    ASSERT_EQ(items.size(), 5u);
    // The type in the level file picks the group, not the one in the template: the last Coin is
    // given type 0 and lands in Default, although the Coin template says 2.
    const char* parents[] = {"Trampolines", "InteractiveElements", "InteractiveElements", "InteractiveElements",
                             "Default"};
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i]->GetTransform().Parent(), Group(b, parents[i])) << "item " << i;
    // Two items of one template are two clones.
    EXPECT_NE(items[1].Get(), items[2].Get());
    EXPECT_EQ(items[1]->GetTransform().Position(), (hop::Vec3{1, 2, 0}));
    EXPECT_EQ(items[1]->GetTransform().LocalScale(), (hop::Vec3{2, 2, 1}));
    // The second coin has no scale in the level file, so it ends up with one on each axis.
    EXPECT_EQ(items[2]->GetTransform().LocalScale(), hop::Vec3::One());

    hop::GameObject* spinner = items[3].Get();
    // The quaternion (0, 0, 0.7071068, 0.7071068) is a quarter turn about z, which takes Right (1,
    // 0, 0) to (0, 1, 0), hence y near 1.
    EXPECT_NEAR((spinner->GetTransform().Rotation() * hop::Vec3::Right()).y, 1, 1e-5f);
    auto* r = spinner->GetComponent<Rotator>();
    // The Spinner template has its own numbers, such as angle 45 and duration 3, so these matches
    // show that the level's values replaced them.
    EXPECT_TRUE(r->Use());
    EXPECT_EQ(r->Angle(), (hop::Vec3{0, 0, -360}));
    EXPECT_FLOAT_EQ(r->Duration(), 1.5f);
    auto* m = spinner->GetComponent<Mover>();
    EXPECT_TRUE(m->Use());
    EXPECT_EQ(m->TargetPos(), (hop::Vec2{2, 5}));
    EXPECT_FLOAT_EQ(m->Duration(), 2.5f);
    auto* s = spinner->GetComponent<Shaker>();
    EXPECT_TRUE(s->Use());
    EXPECT_EQ(s->Vector3(), (hop::Vec3{0.3f, 0.3f, 0}));
    EXPECT_FLOAT_EQ(s->Duration(), 0.4f);
    EXPECT_EQ(s->Vibration(), 7);
    EXPECT_FLOAT_EQ(s->Elasticity(), 0.6f);

    // The next level replaces this one's clones before LevelLoaded is heard.
    std::vector<hop::Ref<hop::GameObject>> old = items;
    // The copy in old is needed because items is a reference to the builder's own list, which
    // changes with the next level.
    PlayerProfile::SetCurrentLevel(2);
    Hub::LoadNextLevel.Raise();
    EXPECT_EQ(heard.loaded, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(heard.sets, (std::vector<std::string>{"Red", "Blue"}));
    // A Ref to a destroyed object yields null, so this shows that the earlier clones are gone and
    // not merely dropped from the list.
    for (const auto& o : old) EXPECT_FALSE(o.Get());
    ASSERT_EQ(b->Items().size(), 1u);
    // Level 1 had put three items in this group. A count of one means they have also left the
    // hierarchy by now.
    EXPECT_EQ(Group(b, "InteractiveElements")->ChildCount(), 1);

    // Once the builder is gone it no longer hears LoadNextLevel.
    hop::Destroy(b->GetGameObject());
    Hub::LoadNextLevel.Raise();
    EXPECT_EQ(heard.loaded.size(), 2u);
}

TEST_F(LevelBuilderTest, PastTheLastLevelDrawsFromTheCustomListNeverTheSameTwiceInARow) {
    WriteWorld(dir_, "[7]");
    for (int n = 1; n <= 9; ++n) WriteLevel(dir_, n, "");
    // Lies beside the level files to show that LevelAmount still answers 9 and does not count
    // every JSON file in the folder.
    dir_.Write("Levels/Notes.json", "{}");  // not a level
    std::set<int32_t> drawn;
    // Each seed gets a fresh world and builder, so a draw depends on the seed and not on the round
    // before. Many seeds are needed to see both possible results.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        StartWorld(dir_);
        hop::Random::InitState(seed);
        EXPECT_EQ(ConfigBuilderManager::LevelAmount(), 9);
        PlayerProfile::SetCurrentLevel(10);
        Heard heard;
        ConfigBuilderManager* b = MakeBuilder();
        b->Init();
        // The first draw removes nothing (no level drawn yet): 7 is the only choice.
        EXPECT_EQ(heard.loaded, std::vector<int32_t>{7});
        EXPECT_EQ(b->customLevelList, std::vector<int32_t>{7});

        // Puts the level just played, 7, in the middle of the list, so that its removal and its
        // return at the end can both be seen.
        b->customLevelList = {4, 7, 9};
        PlayerProfile::SetCurrentLevel(11);
        Hub::LoadNextLevel.Raise();
        ASSERT_EQ(heard.loaded.size(), 2u);
        int32_t p = heard.loaded[1];
        EXPECT_TRUE(p == 4 || p == 9) << p;
        // The draw leaves out 7 and then appends it: {4, 7, 9} becomes {4, 9, 7}. The level drawn
        // now stays where it is.
        EXPECT_EQ(b->customLevelList, (std::vector<int32_t>{4, 9, 7}));
        // CurrentLevel gives the number of the level drawn, 4 or 9, not the player's level 11.
        EXPECT_EQ(b->CurrentLevel(), p);
        drawn.insert(p);
        hop::Engine::Reset();
    }
    // Over all seeds both candidates must turn up. A draw that always took the same slot would
    // pass each round but fail here.
    EXPECT_EQ(drawn, (std::set<int32_t>{4, 9}));
}

TEST_F(LevelBuilderTest, ACustomListTooShortToDrawFromStillGivesALevel) {
    struct Case {
        const char* list;
        std::vector<int32_t> expectFirst;  // allowed first draws
        std::vector<int32_t> expectSecond;
    };
    const Case cases[] = {
        {"[2]", {2}, {2}},             // the one entry is played again
        {"[]", {1, 2, 3}, {1, 2, 3}},  // any authored level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        hoptest::TempDir dir;
        WriteWorld(dir, c.list);
        for (int n = 1; n <= 3; ++n) WriteLevel(dir, n, "");
        StartWorld(dir);
        hoptest::LogCapture log;
        // Three levels are written, so 4 is the first player level past the end and both loads
        // have to draw.
        PlayerProfile::SetCurrentLevel(4);
        Heard heard;
        ConfigBuilderManager* b = MakeBuilder();
        b->Init();
        Hub::LoadNextLevel.Raise();
        ASSERT_EQ(heard.loaded.size(), 2u);
        auto has = [](const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); };
        EXPECT_TRUE(has(c.expectFirst, heard.loaded[0])) << heard.loaded[0];
        EXPECT_TRUE(has(c.expectSecond, heard.loaded[1])) << heard.loaded[1];
        if (c.list == std::string("[]")) {
            // With an empty list the draw falls back on levels 1 to 3 and still avoids a repeat.
            // With "[2]" there is no other entry, so the same level comes twice.
            EXPECT_NE(heard.loaded[0], heard.loaded[1]);
        }
        EXPECT_TRUE(log.Contains("customLevelList has fewer than two entries"));
        hop::Engine::Reset();
    }
}

TEST_F(LevelBuilderTest, TheLastAuthoredLevelAndDrawsOfItTakeARandomBackground) {
    struct Case {
        int amount;
        int playerLevel;
        const char* customList;
        std::vector<std::string> sets;
        int randoms;
    };
    // An empty sets means that Backgrounds::Set was not raised at all: a level either shows its
    // own background or asks for random ones. In the 5, 5 case both counts fall on one load, so
    // randoms is 2.
    const Case cases[] = {
        {3, 2, "[]", {"Red"}, 0},  // an authored level shows its own background
        {3, 3, "[]", {}, 1},       // the last authored level draws one
        {3, 4, "[3]", {}, 1},      // and so does a draw of it from the custom list
        {5, 5, "[]", {}, 2},       // the first random one on a level divisible by 5 draws twice
        {5, 4, "[]", {"Red"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << ", level " << c.playerLevel);
        // A new folder for each case, since level files left from a case with a larger amount
        // would change which level is the last.
        hoptest::TempDir dir;
        WriteWorld(dir, c.customList);
        for (int n = 1; n <= c.amount; ++n) WriteLevel(dir, n, "");
        StartWorld(dir);
        PlayerProfile::SetCurrentLevel(c.playerLevel);
        Heard heard;
        MakeBuilder()->Init();
        ASSERT_EQ(heard.loaded.size(), 1u);
        EXPECT_EQ(heard.sets, c.sets);
        EXPECT_EQ(heard.randoms, c.randoms);
        hop::Engine::Reset();
    }
}

TEST_F(LevelBuilderTest, AfterTheFirstRandomBackgroundOnlyLevelsDivisibleByFiveDrawAgain) {
    WriteWorld(dir_, "[4, 5]");
    for (int n = 1; n <= 5; ++n) WriteLevel(dir_, n, "");
    StartWorld(dir_);
    PlayerProfile::SetCurrentLevel(5);
    Heard heard;
    ConfigBuilderManager* b = MakeBuilder();
    b->Init();
    EXPECT_EQ(heard.randoms, 2);
    // Past the end the draws alternate between 4 (its own background) and 5 (one more random draw).
    for (int32_t level = 6; level < 10; ++level) {
        PlayerProfile::SetCurrentLevel(level);
        int before = heard.randoms;
        size_t sets = heard.sets.size();
        Hub::LoadNextLevel.Raise();
        // Which of the two comes up first is left to chance, so the expectation follows the level
        // that was actually loaded.
        if (heard.loaded.back() == 5) {
            // The same level 5 asked for two random backgrounds on the first load; now that one
            // has been drawn, it asks for just one.
            EXPECT_EQ(heard.randoms, before + 1);
            EXPECT_EQ(heard.sets.size(), sets);
        } else {
            EXPECT_EQ(heard.randoms, before);
            EXPECT_EQ(heard.sets.size(), sets + 1);
        }
    }
}

}  // namespace
