// Raising hub lists allocates nothing (trace off), payload records and callbacks included.
#include <gtest/gtest.h>

#include "core/Hub.h"
#include "support/AllocationCounter.h"

using namespace Root::Scripts;

namespace {

// Each handler reads its payload and adds to one sum, so the raises are known to have delivered
// it.
struct Sink {
    long heard = 0;
    void OnAd(const AdWatchedData& d) { heard += static_cast<long>(d.Placement.size()); }
    void OnRewarded(const Action& success, const Action&, const std::string& placement) {
        if (success) success();
        heard += static_cast<long>(placement.size());
    }
    void OnLevel(int32_t n) { heard += n; }
};

TEST(HubAllocationTest, RaisingAllocatesNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    Sink sink;
    Hub::AdWatch.Subscribe<&Sink::OnAd>(&sink);
    Hub::ShowRewarded.Subscribe<&Sink::OnRewarded>(&sink);
    Hub::LevelLoaded.Subscribe<&Sink::OnLevel>(&sink);
    // The names are too long for the buffer inside a std::string, so copying the record during a
    // raise would allocate and be counted. The strings themselves are made before counting starts.
    const AdWatchedData ad{AdType::Rewarded, "a network with a long name", "a placement with a long name", "Watched"};
    const std::string placement = "a placement with a long name";
    long calls = 0;
    const Action success = [&calls] { ++calls; };
    const Action failure;

    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 100; ++i) {
        Hub::AdWatch.Raise(ad);
        Hub::ShowRewarded.Raise(success, failure, placement);
        Hub::LevelLoaded.Raise(i);
    }
    // Counting stops before the checks, so what they allocate is left out.
    const long allocations = hoptest::AllocationCounter::Stop();

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(calls, 100);
    EXPECT_GT(sink.heard, 0);
    // The lists are global and the sink is local, so its handlers must be removed before it goes
    // out of scope.
    Hub::AdWatch.Unsubscribe<&Sink::OnAd>(&sink);
    Hub::ShowRewarded.Unsubscribe<&Sink::OnRewarded>(&sink);
    Hub::LevelLoaded.Unsubscribe<&Sink::OnLevel>(&sink);
}

}  // namespace
