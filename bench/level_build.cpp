// What building a shipped level costs: ConfigBuilderManager::LoadLevel from the level count to the
// LevelLoaded event (its file read and parsed or taken from the cache, the old level cleared, every
// item cloned from its template, the level rules checked).
//   cold: the first build in a fresh process (a child forked before the engine is touched);
//   warm: the same level built again and again in one process, a frame between builds.
// Every run is a child of its own: this process never touches the engine, so no cold build inherits
// what an earlier level's run loaded, made or grew (caches, pools, the heap).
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

// Runs fn in a child forked from this untouched process; what it returns comes back through a pipe.
template <class T, class Fn>
std::vector<T> InChild(Fn fn) {
    int fd[2];
    if (pipe(fd) != 0) std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fd[0]);
        const std::vector<T> out = fn();
        const size_t bytes = out.size() * sizeof(T);
        if (write(fd[1], &bytes, sizeof bytes) != sizeof bytes) _exit(1);
        for (size_t done = 0; done < bytes;) {
            const ssize_t n = write(fd[1], reinterpret_cast<const char*>(out.data()) + done, bytes - done);
            if (n <= 0) _exit(1);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fd[1]);
    std::vector<T> out;
    size_t bytes = 0;
    if (read(fd[0], &bytes, sizeof bytes) == sizeof bytes && bytes % sizeof(T) == 0) {
        out.resize(bytes / sizeof(T));
        for (size_t done = 0; done < bytes;) {
            const ssize_t n = read(fd[0], reinterpret_cast<char*>(out.data()) + done, bytes - done);
            if (n <= 0) {
                out.clear();
                break;
            }
            done += static_cast<size_t>(n);
        }
    }
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

// The first build in a fresh process.
Build Cold(int level) {
    const std::vector<Build> b = InChild<Build>([level] {
        hoptest::LevelPlay play;
        Build build;
        if (!FirstBuild(play, level, build)) build.seconds = -1;
        return std::vector<Build>{build};
    });
    return b.empty() ? Build{} : b[0];
}

// The level built again and again after its first build, in one fresh process.
std::vector<double> Warm(int level, int builds) {
    return InChild<double>([level, builds] {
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
    });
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
