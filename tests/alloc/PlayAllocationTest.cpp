// Every shipped level played along its committed winning line allocates nothing on the heap in any
// frame after the level is built: physics, ropes, effects, tweens, the interface, sound and the
// result screen and the analytics events written to the events file included; offline (see below).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/analytics/AppEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "platform/net/WebRequest.h"
#include "support/AllocationCounter.h"
#include "support/LevelPlay.h"
#include "support/TestSupport.h"

namespace {

TEST(PlayAllocationTest, WinningLinesAllocateNothingAfterTheLevelIsBuilt) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    // Offline, as in airplane mode: the level-complete screen's connection probe is a libcurl transfer,
    // whose own allocations are not play (docs/performance.md).
    hop::WebRequests::SetOffline(true);
    // Every event written as `--events` writes it.
    hoptest::TempDir dir;
    std::string error;
    ASSERT_TRUE(hop::AppEvents::OpenFile(dir.Path() + "/events.jsonl", error)) << error;
    const int levels = hoptest::AuthoredLevelCount();
    ASSERT_GT(levels, 0);
    for (int level = 1; level <= levels; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const std::string script = hoptest::PlayScript("level_" + std::to_string(level) + "_win.json");
        const int frames = hoptest::WinningLineFrames(script);
        ASSERT_GT(frames, 2) << script;
        hoptest::LevelPlay play;
        ASSERT_TRUE(play.Start(level, script, error)) << error;
        // The level is built in the first frame; in the second its objects run their first-frame work
        // and the ropes are laid out at their first step.
        play.Frame();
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
    hop::AppEvents::Close();
    hop::WebRequests::SetOffline(false);
    // The events were written: each level started and finished once.
    std::string events;
    ASSERT_TRUE(hop::ReadTextFile(dir.Path() + "/events.jsonl", events));
    auto count = [&](const std::string& name) {
        size_t n = 0;
        for (size_t at = 0; (at = events.find("\"name\":\"" + name + "\"", at)) != std::string::npos; ++at) ++n;
        return static_cast<int>(n);
    };
    EXPECT_EQ(count("level_start"), levels);
    EXPECT_EQ(count("level_finish"), levels);
}

}  // namespace
