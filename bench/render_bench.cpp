// Drawing cost of a level-sized scene (100 or 300 shapes, 20 smooth lines, 10 texts) through SDL's
// software renderer at 540 x 960, as headless screenshots draw it.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/graphics/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/TextRenderer.h"

using namespace hop;

namespace {

// Replaces the current scene with one of the given number of shapes plus fixed lines and texts,
// and leaves it active for RenderSystem::Draw.
void BuildScene(int shapes) {
    std::string dir = (std::filesystem::temp_directory_path() / "hopline-render-bench").string();
    std::filesystem::create_directories(dir + "/scenes");
    std::filesystem::create_directories(dir + "/fonts");
    std::ofstream(dir + "/scenes/Empty.json") << R"({"objects": []})";
    // The folder's name is fixed, so the font may be there from an earlier run; without
    // overwrite_existing the copy would throw.
    std::filesystem::copy_file(std::string(HOPLINE_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                               dir + "/fonts/DejaVuSans-Bold.ttf", std::filesystem::copy_options::overwrite_existing);
    Engine::Reset();
    Resources::SetRoot(dir);
    Engine::LoadScene("scenes/Empty");
    Scene* s = Engine::ActiveScene();
    GameObject* cam = s->CreateObject("Cam");
    cam->GetTransform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>()->SetOrthographicSize(5.69f);
    // The fixed seed repeats the same layout on every call. The shapes draw from it first, so the
    // first 100 of 300 are placed as in the run with 100.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-3, 3), y(-5.5f, 5.5f), a(0, 90);
    for (int i = 0; i < shapes; ++i) {
        GameObject* o = s->CreateObject("Shape");
        o->GetTransform().SetPosition({x(rng), y(rng), 0});
        o->GetTransform().SetEulerAngles({0, 0, a(rng)});
        auto* r = o->AddComponent<ShapeRenderer>();
        // Every third shape is a box, starting with the first: 34 boxes and 66 circles out of 100.
        r->shape = i % 3 == 0 ? ShapeKind::RoundedBox : ShapeKind::Circle;
        r->size = i % 3 == 0 ? Vec2{0.8f, 0.3f} : Vec2{0.4f, 0.4f};
        r->gradient = true;
        r->outlineWidth = 0.03f;
    }
    for (int i = 0; i < 20; ++i) {
        auto* l = s->CreateObject("Line")->AddComponent<LineRenderer>();
        l->smooth = true;
        float base = y(rng);
        // 21 points run from x = -3 to 3 in steps of 0.3, their heights going -0.3, 0, +0.3 around
        // the base, so that smoothing has corners to work on.
        for (int k = 0; k < 21; ++k)
            l->points.push_back({-3 + static_cast<float>(k) * 0.3f, base + 0.3f * static_cast<float>(k % 3 - 1), 0});
    }
    for (int i = 0; i < 10; ++i) {
        GameObject* o = s->CreateObject("Text");
        o->GetTransform().SetPosition({0, -5.0f + static_cast<float>(i), 0});
        o->AddComponent<TextRenderer>()->text = "Score " + std::to_string(i * 137);
    }
}

void BM_DrawLevelSoftware(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    // Both sizes are 9:16, so the picture fills the target without bars.
    Viewport v = LetterboxViewport(540, 960, 1080, 1920);
    DrawStats stats;
    // No engine frame runs in the loop, so only drawing is timed.
    for (auto _ : state) {
        stats = RenderSystem::Draw(r, v);
        // SDL may queue draw commands; flushing carries them out inside the timed iteration.
        SDL_RenderFlush(r);
    }
    state.counters["renderers"] = stats.renderers;
    state.counters["batches"] = stats.batches;
    // The caches go while their renderer still exists, and the renderer before the surface it
    // draws into.
    RenderSystem::ReleaseCaches(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    Engine::Reset();
}
BENCHMARK(BM_DrawLevelSoftware)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
