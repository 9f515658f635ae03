// Engine loop costs: an empty frame, a frame of 1,000 components with frame hooks, an event raise.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

using namespace hop;

namespace {

// The hook does a single addition, so the frame benchmark measures mostly the cost of reaching
// 1,000 hooks.
class Ticker : public Component {
public:
    HOP_COMPONENT(Ticker)
    float t = 0;
    void OnFrame() override { t += Time::DeltaTime(); }
};

void LoadEmpty() {
    std::string dir = (std::filesystem::temp_directory_path() / "hopline-bench").string();
    std::filesystem::create_directories(dir + "/scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // LoadScene reads it.
    std::ofstream(dir + "/scenes/Empty.json") << R"({"objects": []})";
    Engine::Reset();
    Resources::SetRoot(dir);
    Engine::LoadScene("scenes/Empty");
}

void BM_EmptyFrame(benchmark::State& state) {
    LoadEmpty();
    for (auto _ : state) Engine::Frame(1.0f / 60.0f);
    Engine::Reset();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWith1000FrameHooks(benchmark::State& state) {
    LoadEmpty();
    Scene* s = Engine::ActiveScene();
    for (int i = 0; i < 1000; ++i) s->CreateObject("T")->AddComponent<Ticker>();
    // One frame outside the timed loop keeps whatever the first frame does for the new components
    // out of the figure.
    Engine::Frame(1.0f / 60.0f);
    for (auto _ : state) Engine::Frame(1.0f / 60.0f);
    // An item is one component in one frame: 500 iterations report 500,000 items.
    state.SetItemsProcessed(state.iterations() * 1000);
    Engine::Reset();
}
BENCHMARK(BM_FrameWith1000FrameHooks);

struct Listener {
    int sum = 0;
    void On(int v) { sum += v; }
};

void BM_EventRaiseSixHandlers(benchmark::State& state) {
    Event<int> e;
    Listener l[6];
    for (auto& x : l) e.Subscribe<&Listener::On>(&x);
    for (auto _ : state) {
        e.Raise(1);
        // Makes the first listener's sum count as used, so that the compiler cannot discard the
        // additions behind it.
        benchmark::DoNotOptimize(l[0].sum);
    }
}
BENCHMARK(BM_EventRaiseSixHandlers);

}  // namespace

BENCHMARK_MAIN();
