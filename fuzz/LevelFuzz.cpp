// A level file, read and built by the real builder in the real main scene, then one frame played.
#include "fuzz/FuzzSupport.h"
#include "levels/ConfigBuilderManager.h"
#include "levels/LevelCheck.h"
#include "levels/LevelConfig.h"
#include "platform/engine/Scene.h"

using namespace Root::Scripts::Levels;

namespace {
// Found once at start-up and used for every input, so the scene is not reloaded between inputs.
ConfigBuilderManager* g_builder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    hop::Engine::LoadScene("scenes/Main");
    // Plays a frame before each search, three at the most, and stops at the first builder found.
    for (int i = 0; i < 3 && !g_builder; ++i) {
        hop::Engine::Frame(1.0f / 60);
        g_builder = hop::Engine::ActiveScene()->FindFirst<ConfigBuilderManager>();
    }
    // Every loaded config goes through this pointer unchecked, so a null one must end the process
    // here.
    if (!g_builder) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = fuzz::WriteInput(data, size, "Level_1.json");
    LevelConfig config;
    std::string error;
    if (!config.LoadFile(file, error)) return 0;
    g_builder->BuildConfig(config, file);
    CheckLevelRules(config, *g_builder);
    hop::Engine::Frame(1.0f / 60);
    return 0;
}
