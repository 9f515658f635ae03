/*
 * Checks how a player's level maps to a reward segment and to a fraction of the way through it. An
 * entry's segment runs from its own level number to that of the entry it names as next, so the
 * entries form a chain. The first two tests write small chains to a temporary folder, including a
 * segment of no length and a chain that loops. The last one walks the project's own chain.
 */
#include <gtest/gtest.h>

#include <string>

#include "levels/LevelProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

using Root::Scripts::Levels::LevelProgressData;
using Root::Scripts::Levels::LevelProgressManager;

namespace {

class LevelProgressTest : public ::testing::Test {
protected:
    void TearDown() override { hop::Engine::Reset(); }
    // An empty next leaves the key out altogether, which makes the entry the end of its chain.
    // Every entry refers to progress/Reward, so the test has to write that file as well.
    void Entry(const std::string& name, int level, const std::string& next) {
        dir_.Write("progress/" + name + ".json",
                   R"({"levelNumber": )" + std::to_string(level) + R"(, "progressData": "progress/Reward")" +
                       (next.empty() ? "" : R"(, "nextLevelProgressData": "progress/)" + next + "\"") + "}");
    }
    // Overwrites the same template file on each call, so a second manager can be made with another
    // list.
    LevelProgressManager* Make(const std::string& list) {
        dir_.Write("templates/Progress.json", R"({"name": "P", "components": [{"type": "LevelProgressManager",
            "levelProgressDataList": )" + list + "}]}");
        hop::GameObject* g = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/Progress"));
        return g ? g->GetComponent<LevelProgressManager>() : nullptr;
    }
    hoptest::TempDir dir_;
};

TEST_F(LevelProgressTest, FindsTheFirstSegmentHoldingALevelAndHowFarAlongItLies) {
    dir_.Write("progress/Reward.json", R"({"name": "Hat"})");
    Entry("A", 1, "B");
    Entry("B", 5, "C");
    Entry("C", 10, "");
    // Both entries have level number 7, which gives a segment of length zero.
    Entry("Same", 7, "Same7");
    Entry("Same7", 7, "");
    hoptest::LoadEmptyScene(dir_);
    LevelProgressManager* m = Make(R"(["progress/A", "progress/B", "progress/C"])");
    ASSERT_EQ(LevelProgressManager::Instance(), m);

    struct Case {
        int level;
        int segmentStart;  // 0: none
        float fraction;
    };
    // The fraction is the distance from the segment's start over its length: level 3 in 1 to 5
    // gives 2/4 = 0.5, and level 6 in 5 to 10 gives 1/5 = 0.2. Level 0 lies before the first
    // segment and 11 past the last, so both find nothing.
    const Case cases[] = {
        {1, 1, 0},    {3, 1, 0.5f}, {5, 1, 1},  // a shared boundary belongs to the first segment listed
        {6, 5, 0.2f}, {10, 5, 1},   {11, 0, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const LevelProgressData* e = m->GetLevelProgressDataByLevelNumber(c.level);
        if (c.segmentStart == 0) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->levelNumber, c.segmentStart);
        EXPECT_FLOAT_EQ(e->GetPercentOfComplete(c.level), c.fraction);
    }

    auto a = hop::Resources::Load<LevelProgressData>("progress/A");
    EXPECT_FLOAT_EQ(a->GetPercentOfComplete(-4), 0);  // below the segment
    EXPECT_FLOAT_EQ(a->GetPercentOfComplete(50), 1);  // above it
    EXPECT_FLOAT_EQ(hop::Resources::Load<LevelProgressData>("progress/C")->GetPercentOfComplete(3), 1);  // no next
    auto same = hop::Resources::Load<LevelProgressData>("progress/Same");
    // Below, at and above the shared number the answer is 0, so a segment of no length never leads
    // to a division by zero.
    for (int level : {1, 7, 9}) EXPECT_FLOAT_EQ(same->GetPercentOfComplete(level), 0);

    // A second manager gives way to the first.
    LevelProgressManager* second = Make(R"(["progress/C"])");
    // Make finds no manager on the new object, and Instance still returns the first one.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(LevelProgressManager::Instance(), m);
}

TEST_F(LevelProgressTest, AChainLeadingBackToItselfIsRefusedInsteadOfLoadingForEver) {
    dir_.Write("progress/Reward.json", R"({"name": "Hat"})");
    Entry("A", 1, "B");
    // Closes the loop: A leads to B and B leads back to A. Loading A follows the next links, so
    // the loop has to be noticed during the load; the result is null and a log message.
    Entry("B", 5, "A");
    hoptest::LoadEmptyScene(dir_);
    hoptest::LogCapture log;
    EXPECT_EQ(hop::Resources::Load<LevelProgressData>("progress/A"), nullptr);
    EXPECT_TRUE(log.Contains("leads back"));
}

TEST(LevelProgressAssetsTest, TheRewardChainCoversTheFirstFortyLevels) {
    hoptest::ResetEngine();
    // Walk the chain from level 1: every entry has a named reward with an icon and the levels rise.
    auto first = hop::Resources::Load<LevelProgressData>("progress/Level_1");
    ASSERT_NE(first, nullptr);
    // Starting from 0 means that the first entry's level must be at least 1.
    int last = 0;
    // e is a bare pointer into the chain, so first has to stay alive for the whole walk.
    for (const LevelProgressData* e = first.get(); e; e = e->nextLevelProgressData.get()) {
        EXPECT_GT(e->levelNumber, last);
        last = e->levelNumber;
        // Fatal, unlike the checks after it, because they read through this pointer.
        ASSERT_NE(e->progressData, nullptr) << e->Path();
        EXPECT_FALSE(e->progressData->name.empty()) << e->Path();
        EXPECT_NE(e->progressData->icon, nullptr) << e->Path();
    }
    // After the walk, last holds the level number of the final entry, which is where the chain's
    // coverage ends.
    EXPECT_GE(last, 40);
}

}  // namespace
