// Start-up of a headless process, measured from outside: the real binary spawned N times, the median
// CPU time (user + system, from wait4) and wall time per run, with the machine's load beside them.
// Several binaries are run in turn (A B A B ...), so that old and new builds share the same minute;
// each one's median CPU time is also printed as a ratio to the first one's.
//
//   build/bench/startup                         # build/hopline and, for scale, /bin/true; 21 runs each
//   build/bench/startup --runs 41 old/hopline build/hopline
//   build/bench/startup --args "--headless --level 1 --frames 60" build/hopline
//
// Arguments given with --args get `--save STORE` (a fresh file each run) unless they name a store or
// ask for --help, so that no run reads or writes the user's own record.
//
// Two kinds of run unless --args gives one: `BINARY --headless --frames 0 --offline --save STORE`
// (the process and the start scene built, no frame played; STORE a fresh file each run, so no run
// reads an earlier one's record) and `BINARY --help` (the process alone: loading, static start-up,
// exit).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Sample {
    double cpu = 0, wall = 0;  // milliseconds
};

double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; }

// One run; false when the program could not be started or did not exit with 0.
bool Run(const std::vector<std::string>& argv, Sample& s) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const double start = Now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    s.wall = Now() - start;
    s.cpu = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    std::string extra;
    bool customArgs = false;
    std::vector<std::string> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--args" && i + 1 < argc) {
            extra = argv[++i];
            customArgs = true;
        } else if (a == "--help" || a[0] == '-') {
            std::fprintf(stderr, "usage: startup [--runs N] [--args \"ARGS\"] [BINARY ...]\n");
            return a == "--help" ? 0 : 2;
        } else programs.push_back(std::filesystem::absolute(a).string());
    }
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    if (programs.empty()) programs = {(self.parent_path().parent_path() / "hopline").string(), "/bin/true"};

    std::string tmpl = (std::filesystem::temp_directory_path() / "hopline-startup-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("startup: mkdtemp");
        return 1;
    }
    const std::string dir = tmpl, store = dir + "/store.json";

    if (customArgs && extra.find("--save") == std::string::npos && extra.find("--help") == std::string::npos)
        extra += " --save " + store;
    const std::vector<std::string> kinds =
        customArgs ? std::vector<std::string>{extra}
                   : std::vector<std::string>{"--headless --frames 0 --offline --save " + store, "--help"};
    std::vector<std::vector<std::vector<Sample>>> samples(kinds.size(),
                                                          std::vector<std::vector<Sample>>(programs.size()));
    const std::string loadBefore = Load();
    for (int r = 0; r < runs; ++r)
        for (size_t k = 0; k < kinds.size(); ++k)
            for (size_t p = 0; p < programs.size(); ++p) {
                std::vector<std::string> cmd = {programs[p]};
                std::filesystem::remove(store);
                for (const std::string& w : Words(kinds[k])) cmd.push_back(w);
                Sample s;
                if (!Run(cmd, s)) {
                    std::fprintf(stderr, "startup: %s %s did not run or failed\n", programs[p].c_str(),
                                 kinds[k].c_str());
                    std::filesystem::remove_all(dir);
                    return 1;
                }
                samples[k][p].push_back(s);
            }
    std::filesystem::remove_all(dir);

    std::printf("%d runs each, alternated; load before %s, after %s (%ld cores)\n", runs, loadBefore.c_str(),
                Load().c_str(), sysconf(_SC_NPROCESSORS_ONLN));
    // Each program's median CPU time also as a ratio to the first one's (old and new builds side by
    // side), and the start with the scene built against its target.
    constexpr double kTargetMs = 5.0;
    for (size_t k = 0; k < kinds.size(); ++k) {
        std::printf("\n%s\n%-50s %10s %10s %10s %10s\n", kinds[k].c_str(), "program", "cpu ms", "min cpu", "wall ms",
                    "x first");
        double first = 0;
        for (size_t p = 0; p < programs.size(); ++p) {
            std::vector<double> cpu, wall;
            for (const Sample& s : samples[k][p]) {
                cpu.push_back(s.cpu);
                wall.push_back(s.wall);
            }
            const double median = Median(cpu);
            if (p == 0) first = median;
            std::printf("%-50s %10.2f %10.2f %10.2f %10.2f\n", programs[p].c_str(), median,
                        *std::min_element(cpu.begin(), cpu.end()), Median(wall), first > 0 ? median / first : 0.0);
        }
        if (!customArgs && k == 0)
            std::printf("target: under %.0f ms CPU with the start scene built; %s: %s\n", kTargetMs,
                        programs[0].c_str(), first < kTargetMs ? "met" : "not met");
    }
    return 0;
}
