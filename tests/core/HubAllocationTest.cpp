// Raising hub lists allocates nothing (trace off), payload records and callbacks included. The
// allocator is interposed for this test program (operator new ends in malloc); the sanitizer build
// keeps its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "core/Hub.h"

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

#ifndef HOPLINE_SANITIZE
extern "C" {
void* malloc(size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
}
#endif

using namespace Root::Scripts;

namespace {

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
#ifdef HOPLINE_SANITIZE
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#endif
    Sink sink;
    Hub::AdWatch.Subscribe<&Sink::OnAd>(&sink);
    Hub::ShowRewarded.Subscribe<&Sink::OnRewarded>(&sink);
    Hub::LevelLoaded.Subscribe<&Sink::OnLevel>(&sink);
    const AdWatchedData ad{AdType::Rewarded, "a network with a long name", "a placement with a long name", "Watched"};
    const std::string placement = "a placement with a long name";
    long calls = 0;
    const Action success = [&calls] { ++calls; };
    const Action failure;

    g_counting = true;
    for (int i = 0; i < 100; ++i) {
        Hub::AdWatch.Raise(ad);
        Hub::ShowRewarded.Raise(success, failure, placement);
        Hub::LevelLoaded.Raise(i);
    }
    g_counting = false;

    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(calls, 100);
    EXPECT_GT(sink.heard, 0);
    Hub::AdWatch.Unsubscribe<&Sink::OnAd>(&sink);
    Hub::ShowRewarded.Unsubscribe<&Sink::OnRewarded>(&sink);
    Hub::LevelLoaded.Unsubscribe<&Sink::OnLevel>(&sink);
}

}  // namespace
