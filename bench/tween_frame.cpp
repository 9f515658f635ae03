// Cost of one frame of running tweens and particle systems, and the heap allocations made per frame
// (which must be zero in a steady state).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Tweens.h"

namespace {
std::atomic<long> g_allocations{0};
}
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The replaced pair is malloc/free on both sides; GCC cannot see that through the replacement.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace hop;

namespace {

void FreshScene() {
    Log::SetEnabled(false);  // the scene path does not exist: an empty scene is all we need
    Engine::Reset();
    Resources::SetRoot("/nonexistent");
    Engine::LoadScene("bench/Empty");
}

// Tweens of every common kind on n objects: a move, a spin, and a looping sequence with a path.
void BM_TweenFrame(benchmark::State& state) {
    FreshScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        Transform& t = Engine::ActiveScene()->CreateObject("O")->GetTransform();
        Tweens::MoveLocal(t, {1, 2, 0}, 0.7f).SetLoops(-1, LoopType::Yoyo);
        Tweens::RotateLocal(t, {0, 0, 360}, 2, RotateMode::LocalAxisAdd).SetEase(Ease::Linear).SetLoops(-1);
        Sequence s = Sequence::Create();
        s.Append(Tweens::PunchScale(t, {0.2f, 0.2f, 0}, 0.3f, 8, 0.5f))
            .Append(Tweens::Path(t, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0.5f, PathType::CatmullRom))
            .SetLoops(-1);
    }
    for (int i = 0; i < 60; ++i) Engine::Frame(1.0f / 60);  // every tween has started
    const long before = g_allocations.load();
    for (auto _ : state) Engine::Frame(1.0f / 60);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["tweens"] = Tweens::ActiveCount();
    Engine::Reset();
}
BENCHMARK(BM_TweenFrame)->Arg(10)->Arg(100)->Arg(1000);

// Starting and finishing short fades every frame, as the trajectory preview does while pulling.
void BM_TweenChurn(benchmark::State& state) {
    FreshScene();
    static float alpha[30];
    for (int i = 0; i < 30; ++i) Engine::Frame(1.0f / 60);
    const long before = g_allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i)
            Tweens::Fade([i] { return alpha[i]; }, [i](float a) { alpha[i] = a; }, i % 2 ? 1.0f : 0.0f, 0.25f);
        Engine::Frame(1.0f / 60);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["tweens"] = Tweens::ActiveCount();
    Engine::Reset();
}
BENCHMARK(BM_TweenChurn);

void BM_ParticleFrame(benchmark::State& state) {
    FreshScene();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto* ps = Engine::ActiveScene()->CreateObject("P")->AddComponent<ParticleSystem>();
        ps->Stop(ParticleStop::StopEmittingAndClear);
        ps->looping = true;
        ps->rateOverTime = 120;
        ps->lifetime = {0.5f, 1.0f};
        ps->gravity = {0, -9.8f, 0};
        ps->sizeOverLife = {{0, 1}, {1, 0}};
        ps->colorOverLife = {{0, Color::White()}, {1, Color::Clear()}};
        ps->Play();
    }
    for (int i = 0; i < 90; ++i) Engine::Frame(1.0f / 60);  // fill up to the steady state
    const long before = g_allocations.load();
    for (auto _ : state) Engine::Frame(1.0f / 60);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["particles"] =
        static_cast<double>(Engine::ActiveScene()->FindFirst<ParticleSystem>()->ParticleCount()) * n;
    Engine::Reset();
}
BENCHMARK(BM_ParticleFrame)->Arg(1)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
