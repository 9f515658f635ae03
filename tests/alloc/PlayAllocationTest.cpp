// Every shipped level played along its winning line allocates nothing on the heap in any frame after
// the level is built: physics, ropes, effects, tweens, the interface and destruction included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/WebRequest.h"
#include "support/AllocationCounter.h"
#include "support/LevelPlay.h"

namespace {

struct Line {
    int level;
    int frames;  // to the level-complete screen and a little beyond
};

TEST(PlayAllocationTest, WinningLinesAllocateNothingAfterTheLevelIsBuilt) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    // Offline, as in airplane mode: the level-complete screen's connection probe is a libcurl transfer,
    // whose own allocations are not play (docs/performance.md).
    hop::WebRequests::SetOffline(true);
    for (const Line& l : {Line{1, 520}, Line{2, 720}, Line{3, 700}, Line{4, 850}, Line{5, 1300}}) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        hoptest::LevelPlay play;
        std::string error;
        ASSERT_TRUE(play.Start(l.level, hoptest::PlayScript("level_" + std::to_string(l.level) + "_win.json"), error))
            << error;
        // The level is built in the first frame; in the second its objects run their first-frame work
        // and the ropes are laid out at their first step.
        play.Frame();
        play.Frame();
        std::vector<std::string> allocating;
        long total = 0;
        for (int frame = 3; frame <= l.frames; ++frame) {
            hoptest::AllocationCounter::Start();
            play.Frame();
            const long n = hoptest::AllocationCounter::Stop();
            total += n;
            if (n > 0) allocating.push_back(std::to_string(frame) + ": " + std::to_string(n));
        }
        EXPECT_EQ(hoptest::LevelPlay::BallState(), "Complete") << "the line was not won";
        EXPECT_EQ(total, 0) << allocating.size() << " frames allocate (frame: allocations): "
                            << testing::PrintToString(allocating);
        play.Stop();
    }
    hop::WebRequests::SetOffline(false);
}

}  // namespace
