// hopline-solve: finds a winning line of a level with the fewest launches and writes it as a
// `hopline --input` script. See docs/levels.md.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "solver/Search.h"

#ifndef HOPLINE_DEFAULT_ASSETS
// Used when --assets is not given and the working folder has no assets/project.json, unless the
// build defines another path.
#define HOPLINE_DEFAULT_ASSETS "assets"
#endif

namespace fs = std::filesystem;
using namespace hop::solve;

namespace {

// Goes to standard output for --help and to stderr after a usage error. The defaults in the text
// are written out by hand, so they must follow those in SearchOptions and Grid.
const char* kUsage =
    "usage: hopline-solve (--level N | --level-file FILE) [options]\n"
    "  --level N           the level to solve (assets/Levels/Level_N.json)\n"
    "  --level-file FILE   a level file of its own (played as the level its name numbers, else 1)\n"
    "  --assets DIR        assets folder (default: the source tree's)\n"
    "  --out FILE          write the winning line's --input script here (default: standard output)\n"
    "  --budget SECONDS    stop searching after this long (default 600)\n"
    "  --density D         side steps of the pull grid: 2D+1 sideways drags per move count (default 8)\n"
    "  --moves A-B         move counts of the pull grid (default 3-16)\n"
    "  --waits W,W,...     frames to wait at a rest before pressing (default 0; 0,20,40,60 with movers)\n"
    "  --max-launches N    deepest line searched (default 8)\n"
    "  --robust K          a win or a rest counts when K grid pulls reach it (default 5; 1: any)\n"
    "  --jobs N            worker processes (default: the cores, at most 8)\n"
    "  --seed S            seed of the game's random generator (default 1)\n"
    "  --no-verify         do not replay the line with the hopline binary\n"
    "  --verbose           one line per state searched, and the game's log\n";

// Accepts the text only when all of it is the number: "", " 5", "+5" and "12x" fail, and so does a
// value too large for T. With "12x" `out` has already become 12 when false is returned, so a
// caller that goes on must reset it.
template <class T>
bool Number(std::string_view s, T& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Takes a std::string because strtod needs a terminating zero. The end pointer must reach the end
// of the text, so "10s" fails; `out` is written in that case too.
bool NumberD(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// An assets folder that is the given one with Levels/Level_<n>.json replaced by `file`.
std::string Overlay(const std::string& assets, const std::string& file, int n, const std::string& tmp) {
    // Levels becomes a real folder and not a link, so that one file in it can differ while the
    // given assets stay untouched.
    fs::path root = fs::path(tmp) / "assets";
    fs::create_directories(root / "Levels");
    // The link targets are made absolute, since a relative one would be resolved from the
    // temporary folder.
    for (const auto& e : fs::directory_iterator(assets))
        if (e.path().filename() != "Levels") fs::create_symlink(fs::absolute(e.path()), root / e.path().filename());
    // For n = 3 Level_3.json gets no link; copy_file would otherwise find the name taken and
    // throw.
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "Levels"))
        if (e.path().filename() != "Level_" + std::to_string(n) + ".json")
            fs::create_symlink(fs::absolute(e.path()), root / "Levels" / e.path().filename());
    fs::copy_file(file, root / "Levels" / ("Level_" + std::to_string(n) + ".json"));
    return root.string();
}

// Plays the script with the game binary itself; true when it reaches Finish, then Complete.
bool Verify(const std::string& binary, const hop::Options& game, const std::string& script, int64_t frames,
            const std::string& tmp, std::string& states) {
    const std::string trace = tmp + "/verify-trace.jsonl", save = tmp + "/verify-store.json";
    // The replay begins without a store file.
    std::remove(save.c_str());
    // Spawned with its own argument list, so no path is ever read by a shell; offline, so the
    // replay makes no network request.
    const std::string level = std::to_string(*game.level), frameCount = std::to_string(frames),
                      seed = std::to_string(game.seed.value_or(1));
    // The same level, assets and seed as the search, since the line holds only for the same game.
    // game.level must be set, as it is read without a check.
    std::vector<std::string> args = {binary,     "--headless", "--offline", "--level", level, "--frames",
                                     frameCount, "--assets",   game.assets, "--save",  save,  "--input",
                                     script,     "--trace",    trace,       "--seed",  seed};
    // The pointers lead into the strings of `args`, which must stay unchanged until the spawn; the
    // list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Applies to the child alone; this process keeps its stderr.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    // The order matters: after a failed spawn there is no child to wait for, and the exit code can
    // be read only when the game exited by itself. Death by a signal counts as a failure too.
    if (rc != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        states = "the game failed to run";
        return false;
    }
    std::ifstream in(trace);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);) {
        hop::Json j;
        std::string err;
        // Each line of the trace is parsed on its own. Lines that do not parse, and events other
        // than a state change with a single argument, are passed over.
        if (hop::ParseJson(line, j, err) && j.value("event", "") == "Player.StateChanged" && j["args"].size() == 1)
            seen.push_back(j["args"][0].get<std::string>());
    }
    // The caller shows this list, such as "Init, Start, Finish, Complete", whether the replay
    // agreed or not.
    for (const std::string& s : seen) states += (states.empty() ? "" : ", ") + s;
    // The whole sequence must match, so a missing, extra or repeated state fails the replay even
    // when Complete was reached.
    return seen == std::vector<std::string>{"Init", "Start", "Finish", "Complete"};
}

}  // namespace

// Reads the options, prepares the assets and a temporary folder, starts the level, searches, then
// writes and replays the line. Returns 0 for a win or --help, 1 when the set-up or the writing
// fails or no win is found, 2 for wrong usage and 3 when the replay disagrees.
int main(int argc, char** argv) {
    SearchOptions o;
    // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
    // worker.
    o.jobs = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    o.game.headless = true;
    o.game.sound = false;
    o.game.seed = 1;
    std::string levelFile, out;
    bool verify = true, wavesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Captures `i` by reference, so taking a value also moves the option loop past it.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "hopline-solve: %s needs a value\n%s", a.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        // Does not return, so the code after a check runs with an accepted value.
        auto bad = [&](const std::string& v) {
            std::fprintf(stderr, "hopline-solve: bad value \"%s\" for %s\n%s", v.c_str(), a.c_str(), kUsage);
            std::exit(2);
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--level") {
            std::string v = value();
            int n = 0;
            if (!Number(v, n) || n < 1) bad(v);
            o.game.level = n;
        } else if (a == "--level-file") {
            levelFile = value();
        } else if (a == "--assets") {
            o.game.assets = value();
        } else if (a == "--out") {
            out = value();
        } else if (a == "--budget") {
            std::string v = value();
            if (!NumberD(v, o.budgetSeconds) || o.budgetSeconds <= 0) bad(v);
        } else if (a == "--density") {
            std::string v = value();
            // 0 leaves a single drag straight up per move count; the upper limit of 40 gives 81
            // drags.
            if (!Number(v, o.grid.sideSteps) || o.grid.sideSteps < 0 || o.grid.sideSteps > 40) bad(v);
        } else if (a == "--moves") {
            std::string v = value();
            size_t dash = v.find('-');
            // "3-16" splits into 3 and 16. A single count has to be written as a range, such as
            // "5-5", because a value without a dash is refused.
            if (dash == std::string::npos || !Number(std::string_view(v).substr(0, dash), o.grid.minMoves) ||
                !Number(std::string_view(v).substr(dash + 1), o.grid.maxMoves) || o.grid.minMoves < 1 ||
                o.grid.maxMoves < o.grid.minMoves || o.grid.maxMoves > 40)
                bad(v);
        } else if (a == "--waits") {
            std::string v = value();
            // The given list replaces the default wait of 0 instead of adding to it.
            o.grid.waits.clear();
            std::stringstream ss(v);
            for (std::string w; std::getline(ss, w, ',');) {
                int f = 0;
                // An empty piece, as in "0,,20", is no number and is refused here.
                if (!Number(w, f) || f < 0 || f > 600) bad(v);
                o.grid.waits.push_back(f);
            }
            // An empty value gives no pieces at all, so the check inside the loop never sees it.
            // Grid::At needs at least one wait.
            if (o.grid.waits.empty()) bad(v);
            // Keeps the waits for levels with movers from replacing this list later.
            wavesGiven = true;
        } else if (a == "--max-launches") {
            std::string v = value();
            if (!Number(v, o.maxLaunches) || o.maxLaunches < 1) bad(v);
        } else if (a == "--robust") {
            std::string v = value();
            if (!Number(v, o.robust) || o.robust < 1) bad(v);
        } else if (a == "--jobs") {
            std::string v = value();
            if (!Number(v, o.jobs) || o.jobs < 1 || o.jobs > 64) bad(v);
        } else if (a == "--seed") {
            std::string v = value();
            uint32_t s = 0;
            if (!Number(v, s)) bad(v);
            o.game.seed = s;
        } else if (a == "--no-verify") {
            verify = false;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            std::fprintf(stderr, "hopline-solve: unknown option \"%s\"\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    // The two sides are equal when both options are given or neither is, so exactly one passes.
    if (o.game.level.has_value() == !levelFile.empty()) {
        std::fprintf(stderr, "hopline-solve: give --level or --level-file\n%s", kUsage);
        return 2;
    }
    if (o.game.assets.empty())
        o.game.assets = fs::is_regular_file("assets/project.json") ? "assets" : HOPLINE_DEFAULT_ASSETS;

    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/hopline-solve-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("hopline-solve: temporary folder");
        return 1;
    }
    const std::string tmp = tmpl;
    // Removes the folder on each return from main below. The error code overload keeps remove_all
    // from throwing inside a destructor. Forked processes must leave with _exit, or they would
    // delete the folder while the search still uses it.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{tmp};
    if (!levelFile.empty()) {
        if (!fs::is_regular_file(levelFile)) {
            std::fprintf(stderr, "hopline-solve: no level file %s\n", levelFile.c_str());
            return 2;
        }
        int n = 1;
        std::string name = fs::path(levelFile).stem().string();
        // "Level_12" gives 12 and any other name leaves 1. "Level_12b" fails after n has become
        // 12, hence the reset.
        if (name.rfind("Level_", 0) == 0 && !Number(std::string_view(name).substr(6), n)) n = 1;
        // Raises a zero or negative number to 1, the lowest level --level accepts.
        o.game.level = std::max(n, 1);
        o.game.assets = Overlay(o.game.assets, levelFile, *o.game.level, tmp);
    }
    // Inside the temporary folder, so the search's store goes away with it.
    o.game.save = tmp + "/store.json";

    std::string error;
    if (!StartLevel(o.game, error)) {
        std::fprintf(stderr, "hopline-solve: %s\n", error.c_str());
        return 1;
    }
    // Asked after StartLevel, as it depends on the level being loaded. Four waits make the default
    // grid four times as large, 952 pulls per state instead of 238.
    if (!wavesGiven && HasMovingParts()) o.grid.waits = {0, 20, 40, 60};
    const int level = *o.game.level;
    std::fprintf(stderr, "level %d: %d grid pulls per state, %d workers, budget %g s\n", level, o.grid.Size(), o.jobs,
                 o.budgetSeconds);
    // Must come between StartLevel and EndLevel, because the search forks the game running in this
    // process.
    SearchReport r = Search(o);
    EndLevel(o.game);

    // The strings built inside the call live until it returns, so their c_str pointers stay valid
    // for the printing.
    std::fprintf(stderr, "level %d: %s (%d states, %d pulls, %.1f s%s)\n", level,
                 r.won ? ("won in " + std::to_string(r.line.size()) + " launches").c_str() : "NOT WON", r.states,
                 r.pullsTried, r.seconds, r.timedOut ? ", budget used up" : "");
    for (size_t i = 0; i < r.line.size(); ++i) {
        const Step& s = r.line[i];
        // Only a won line ends at the goal; in a best attempt the last step is a rest like the
        // others.
        const bool last = r.won && i + 1 == r.line.size();
        std::fprintf(stderr,
                     "  pull %zu: frame %lld, wait %d, %d moves of (%g, %g) px -> %s at (%.2f, %.2f); %d/%d grid pulls "
                     "do the same, %d/%d of its neighbours\n",
                     i + 1, static_cast<long long>(s.pull.frame), s.pull.wait, s.pull.moves, s.pull.dx, s.pull.dy,
                     last ? "goal" : ("trampoline " + std::to_string(s.trampoline)).c_str(), s.x, s.y, s.good, s.tried,
                     s.goodNeighbours, s.neighbours);
    }
    if (!r.won && !r.line.empty())
        std::fprintf(stderr, "  best attempt: the ball at rest at height %.2f\n", r.line.back().y);
    // The check also guards the division. Dividing by 60 frames a second gives the multiple of
    // real time: 6000 frames/s is 100x.
    if (r.workerSeconds > 0)
        std::fprintf(stderr,
                     "  speed: %lld frames in %.1f worker-seconds: %.0f frames/s per core (%.0fx real time); fork at a "
                     "rest %.2f ms, replay from the start %.3f ms a frame\n",
                     static_cast<long long>(r.framesSimulated), r.workerSeconds,
                     static_cast<double>(r.framesSimulated) / r.workerSeconds,
                     static_cast<double>(r.framesSimulated) / r.workerSeconds / 60.0, r.forkMs, r.replayMsPerFrame);
    if (!r.error.empty()) std::fprintf(stderr, "  %s\n", r.error.c_str());

    std::vector<Pull> pulls;
    // After a failed search these are the pulls of the best attempt, and its script is still
    // written before 1 is returned.
    for (const Step& s : r.line) pulls.push_back(s.pull);
    const std::string script = ScriptJson(pulls, r.frames);
    // A file is needed even when the script goes to standard output, because the replay takes it
    // by path.
    const std::string file = out.empty() ? tmp + "/line.json" : out;
    {
        // The inner block closes the stream, so the script is complete on disk before the replay
        // opens it.
        std::ofstream f(file);
        f << script;
        if (!f) {
            std::fprintf(stderr, "hopline-solve: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    if (out.empty()) std::fputs(script.c_str(), stdout);
    if (!r.won) return 1;
    if (verify) {
        // /proc/self/exe links to the running program, so hopline is looked for in the same
        // folder, whatever the working folder is.
        const std::string binary = (fs::read_symlink("/proc/self/exe").parent_path() / "hopline").string();
        std::string states;
        // A missing game binary is only reported; the result still counts as a win.
        if (!fs::exists(binary)) {
            std::fprintf(stderr, "  not replayed: no %s\n", binary.c_str());
        } else if (!Verify(binary, o.game, file, r.frames, tmp, states)) {
            std::fprintf(stderr, "  REPLAY FAILED: hopline --headless saw %s\n", states.c_str());
            // The script has already been written by now, so the line that failed can be looked
            // at.
            return 3;
        } else {
            std::fprintf(stderr, "  replayed by hopline --headless: %s\n", states.c_str());
        }
    }
    // Progress and results go to stderr, which leaves standard output to the script alone.
    std::fprintf(stderr, "launches: %zu\n", r.line.size());
    return 0;
}
