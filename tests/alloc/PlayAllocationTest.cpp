// Every shipped level played along its committed winning line allocates nothing on the heap in any
// frame after the level is built: physics, ropes, effects, tweens, the interface, sound and the
// result screen included; offline and without analytics (see below).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "monetization/AnalyticsIntegration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Scene.h"
#include "platform/net/WebRequest.h"
#include "support/AllocationCounter.h"
#include "support/LevelPlay.h"

namespace {

TEST(PlayAllocationTest, WinningLinesAllocateNothingAfterTheLevelIsBuilt) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    // Offline, as in airplane mode: the level-complete screen's connection probe is a libcurl transfer,
    // whose own allocations are not play (docs/performance.md).
    hop::WebRequests::SetOffline(true);
    const int levels = hoptest::AuthoredLevelCount();
    ASSERT_GT(levels, 0);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string script = hoptest::PlayScript("level_" + std::to_string(level) + "_win.json");
        const int frames = hoptest::WinningLineFrames(script);
        ASSERT_GT(frames, 2) << script;
        hoptest::LevelPlay play;
        std::string error;
        ASSERT_TRUE(play.Start(level, script, error)) << error;
        // The level is built in the first frame; in the second its objects run their first-frame work
        // and the ropes are laid out at their first step.
        play.Frame();
        // Analytics is left out: its event texts are built per event (docs/performance.md, Open).
        if (auto* analytics =
                hop::Engine::ActiveScene()->FindFirst<Root::Scripts::Monetization::AnalyticsIntegration>())
            hop::Destroy(analytics);
        play.Frame();
        std::vector<std::string> allocating;
        long total = 0;
        for (int frame = 3; frame <= frames; ++frame) {
            hoptest::AllocationCounter::Start();
            play.Frame();
            const long n = hoptest::AllocationCounter::Stop();
            total += n;
            if (n > 0) allocating.push_back(std::to_string(frame) + ": " + std::to_string(n));
        }
        EXPECT_EQ(hoptest::LevelPlay::BallState(), "Complete") << "the line was not won";
        EXPECT_EQ(total, 0) << allocating.size()
                            << " frames allocate (frame: allocations): " << testing::PrintToString(allocating);
        play.Stop();
    }
    hop::WebRequests::SetOffline(false);
}

}  // namespace
