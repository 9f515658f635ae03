// What building a shipped level costs: ConfigBuilderManager::LoadLevel from the level count to the
// LevelLoaded event (its file read and parsed or taken from the cache, the old level cleared, every
// item cloned from its template, the level rules checked).
//   cold: the first build in a fresh process (a child forked before the engine is touched);
//   warm: the same level built again and again in one process, a frame between builds.
// Medians of the runs; the machine is shared.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchStats.h"
#include "core/GameManager.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/LevelPlay.h"

using Root::Scripts::GameManager;
using Root::Scripts::Levels::ConfigBuilderManager;

using bench::Median;
using bench::ThreadSeconds;

namespace {

// Page faults of this thread so far (a fresh page of memory, or of code first run).
long Faults() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_minflt + r.ru_majflt;
}

struct Build {
    double seconds = -1;
    long faults = 0;
};

// Starts level `level` with the builder held back from the first frame, then builds it as that frame
// would: the builder cloned and its Init run, timed. Null when the scene has no game manager.
ConfigBuilderManager* FirstBuild(hoptest::LevelPlay& play, int level, Build& build) {
    std::string error;
    if (!play.Start(level, "", error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        std::exit(1);
    }
    hop::Log::SetEnabled(false);  // the game manager turned it on; lines on stderr would be timed
    auto* gm = hop::Engine::ActiveScene()->FindFirst<GameManager>();
    if (!gm) return nullptr;
    std::shared_ptr<hop::Template> prefab = std::exchange(gm->configBuilderPrefab, nullptr);
    play.Frame();
    const long f0 = Faults();
    const double t0 = ThreadSeconds();
    hop::GameObject* builder = hop::Instantiate(prefab);
    auto* manager = builder ? builder->GetComponent<ConfigBuilderManager>() : nullptr;
    if (manager) manager->Init();
    build.seconds = ThreadSeconds() - t0;
    build.faults = Faults() - f0;
    return manager && !manager->Items().empty() ? manager : nullptr;
}

// The first build in a fresh process, passed back through a pipe.
Build Cold(int level) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        hoptest::LevelPlay play;
        Build b;
        if (!FirstBuild(play, level, b)) b.seconds = -1;
        if (write(fd[1], &b, sizeof b) != sizeof b) _exit(1);
        _exit(0);
    }
    close(fd[1]);
    Build b;
    if (read(fd[0], &b, sizeof b) != sizeof b) b.seconds = -1;
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return b;
}

std::vector<double> Warm(int level, int builds) {
    hoptest::LevelPlay play;
    Build first;
    ConfigBuilderManager* manager = FirstBuild(play, level, first);
    std::vector<double> out;
    if (!manager) return out;
    for (int i = 0; i < builds; ++i) {
        play.Frame();  // the cleared clones go at the end of a frame
        const double t0 = ThreadSeconds();
        manager->LoadLevel(false);
        out.push_back(ThreadSeconds() - t0);
    }
    play.Stop();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int last = argc > 2 ? std::max(1, std::atoi(argv[2])) : hoptest::AuthoredLevelCount();
    // "warm" or "cold" alone (for a profiler).
    const std::string only = argc > 3 ? argv[3] : "";
    std::printf(
        "Level build (ConfigBuilderManager::LoadLevel), milliseconds of CPU time, medians.\n"
        "cold: the first build in a fresh process, %d processes a level (faults: its page faults);\n"
        "warm: %d rebuilds in one process.\n"
        "Targets: warm under 0.5 ms, cold under 1 ms.\n\n",
        runs, runs * 4);
    std::printf("%-6s %8s %8s %8s\n", "level", "cold", "faults", "warm");
    std::vector<double> colds, warms;
    for (int level = 1; level <= last; ++level) {
        std::vector<double> cold, faults;
        for (int r = 0; r < runs && only != "warm"; ++r) {
            const Build b = Cold(level);
            cold.push_back(b.seconds);
            faults.push_back(static_cast<double>(b.faults));
        }
        const std::vector<double> warm = only == "cold" ? std::vector<double>{0} : Warm(level, runs * 4);
        if (only == "warm") cold = {0};
        if (cold.empty() || Median(cold) < 0 || warm.empty()) {
            std::printf("%-6d not built\n", level);
            return 1;
        }
        colds.push_back(Median(cold));
        warms.push_back(Median(warm));
        std::printf("%-6d %8.3f %8.0f %8.3f\n", level, colds.back() * 1e3, Median(faults), warms.back() * 1e3);
    }
    std::printf("\nover %zu levels: cold median %.3f, max %.3f; warm median %.3f, max %.3f\n", colds.size(),
                Median(colds) * 1e3, *std::max_element(colds.begin(), colds.end()) * 1e3, Median(warms) * 1e3,
                *std::max_element(warms.begin(), warms.end()) * 1e3);
    return 0;
}
