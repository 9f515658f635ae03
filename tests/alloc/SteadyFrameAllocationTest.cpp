// Counts heap allocations over steady-state headless frames. The allocator is interposed for this
// test program only (operator new ends in malloc, so C libraries are counted too).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Time.h"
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

using namespace hop;

namespace {

Event<int> g_tick("Test.Tick");

class Worker : public Component {
    HOP_COMPONENT(Worker)
public:
    float sum = 0;
    int heard = 0;
    void OnEnabled() override { g_tick.Subscribe<&Worker::OnTick>(this); }
    void OnDisabled() override { g_tick.Unsubscribe<&Worker::OnTick>(this); }
    void OnFirstFrame() override { StartRoutine(Pulse()); }
    void OnFrame() override { sum += Time::DeltaTime(); }
    void OnPhysicsStep() override { sum -= Time::FixedDeltaTime() * 0.5f; }
    void OnTick(int v) { heard += v; }
    Routine Pulse() {
        while (true) {
            co_await Seconds{0.25f};
            g_tick.Raise(1);
            co_await NextFrame{};
            co_await NextPhysicsStep{};
        }
    }
};

TEST(SteadyFrameAllocationTest, SteadyFramesAllocateNothing) {
#ifdef HOPLINE_SANITIZE
    GTEST_SKIP() << "the sanitizer replaces the allocator";
#endif
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Scene* scene = Engine::ActiveScene();
    std::vector<Worker*> workers;
    for (int i = 0; i < 50; ++i) workers.push_back(scene->CreateObject("W" + std::to_string(i))->AddComponent<Worker>());
    hoptest::RunFrames(60);  // warm up: first frames, routine frames, event lists
    g_counting = true;
    std::string probe(100, 'x');  // the counter sees allocations at all
    g_counting = false;
    ASSERT_GT(g_allocations.load(), 0);
    g_allocations = 0;
    g_counting = true;
    hoptest::RunFrames(600);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_GT(workers[0]->heard * 50, 1000) << "the frames did real work";
    Engine::Reset();
}

}  // namespace
