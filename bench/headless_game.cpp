// The whole game headless, as `hopline --headless` and hopline-solve run it: frames per CPU second of
// one core, and that as a multiple of real time (60 frames a second). Each level plays its committed
// winning line (tests/play/scripts), so the figure covers flight, landings, rope pulls and the goal.
//
//   build/bench/headless_game                  # levels 1, 3 and 5
//   build/bench/headless_game --benchmark_filter=Level/4

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

#include <filesystem>
#include <string>

#include "app/App.h"
#include "platform/engine/Log.h"

namespace {

const std::filesystem::path kScripts = std::filesystem::path(HOPLINE_ASSETS_DIR).parent_path() / "tests/play/scripts";

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void Level(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::string tmpl = (std::filesystem::temp_directory_path() / "hopline-bench-XXXXXX").string();
    const std::string dir = mkdtemp(tmpl.data());
    hop::Options o;
    o.headless = true;
    o.assets = HOPLINE_ASSETS_DIR;
    o.level = level;
    o.seed = 1;
    o.save = dir + "/store.json";
    o.input = (kScripts / ("level_" + std::to_string(level) + "_win.json")).string();
    constexpr int kFramesPerGame = 900;  // 15 s of play: the line and the level's end
    int64_t frames = 0;
    for (auto _ : state) {
        // Each game in a process of its own, forked as hopline-solve's workers are: the engine keeps
        // process-wide state, so a second game in the same process would not start afresh.
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            hop::Log::SetEnabled(false);
            double seconds = -1;
            if (hop::StartGame(o) == 0) {
                // CPU time of this process: the figure per core, whatever else the machine runs.
                const double t0 = CpuSeconds();
                for (int i = 0; i < kFramesPerGame; ++i) hop::HeadlessFrame();
                seconds = CpuSeconds() - t0;
            }
            (void)!write(fds[1], &seconds, sizeof seconds);
            _exit(0);
        }
        close(fds[1]);
        double seconds = -1;
        if (pid < 0 || read(fds[0], &seconds, sizeof seconds) != sizeof seconds || seconds < 0) {
            state.SkipWithError("the game did not run");
            close(fds[0]);
            if (pid > 0) waitpid(pid, nullptr, 0);
            break;
        }
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        state.SetIterationTime(seconds);
        frames += kFramesPerGame;
    }
    std::filesystem::remove_all(dir);

    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(frames) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(Level)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
