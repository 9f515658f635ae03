// Passes of the update dispatcher in which nothing fails allocate nothing. The allocator is interposed
// for this test program (operator new ends in malloc); it only counts while g_counting is set.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "foundation/UpdateManager.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
}  // namespace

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
void free(void* p) { __libc_free(p); }
}
#endif

namespace {

using namespace UpdateSys;

struct Counter : UpdateSystem::IUpdatable, UpdateSystem::IFixedUpdatable, UpdateSystem::ISecondFixedUpdatable {
    long calls = 0;
    void OnSystemUpdate(float) override { ++calls; }
    void OnSystemFixedUpdate(float) override { ++calls; }
    void OnSystemSecondFixedUpdate(float) override { ++calls; }
};

TEST(UpdateManagerAllocationTest, PassesWithoutFailureAllocateNothing) {
#ifdef HOPLINE_SANITIZE
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#endif
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Counter counters[20];
    for (Counter& c : counters) {
        UpdateManager::StartUpdate(&c);
        UpdateManager::StartFixedUpdate(&c);
        UpdateManager::StartSecondFixedUpdate(&c);
    }
    hoptest::RunFrames(10, 0.02f);
    g_counting = true;
    std::string probe(100, 'x');  // the counter sees allocations at all
    g_counting = false;
    ASSERT_GT(g_allocations.load(), 0);
    g_allocations = 0;
    const long before = counters[0].calls;
    g_counting = true;
    hoptest::RunFrames(200, 0.02f);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(counters[0].calls - before, 600);
    for (Counter& c : counters) {
        UpdateManager::StopUpdate(&c);
        UpdateManager::StopFixedUpdate(&c);
        UpdateManager::StopSecondFixedUpdate(&c);
    }
    hoptest::RunFrames(1, 0.02f);
    hop::Engine::Reset();
}

}  // namespace
