// Headless frames of the shipped levels played along their winning lines, beside the physics inside
// them: Bullet's own step and the work of the ropes that carry the ball, measured in the same run.
// Each figure is the median of several plays (the machine is shared); ratios are taken per play.
//
//   build/bench/level_frame                 # every shipped level, 3 plays each
//   build/bench/level_frame 5 1-5,12        # 5 plays of levels 1 to 5 and 12
//   build/bench/level_frame 3 all sleep-off # also the rows with rope sleep off
//   build/bench/level_frame 20 3 profile    # only untimed plays of level 3 (for perf record)
//   build/bench/level_frame 1 all fingerprint  # a hash of every object's placement, opacity, lines,
//                                              # effects and ropes in every frame, per level: two
//                                              # builds that print the same hashes played the same
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/rope/Rope.h"
#include "platform/rope/RopeSolver.h"
#include "support/LevelPlay.h"

using namespace hop;

using bench::Median;
using bench::ThreadSeconds;

namespace {

void SetRopeSleep(bool on) {
    std::vector<RopeSolver*> solvers;
    Engine::ActiveScene()->FindAll(solvers, true);
    for (RopeSolver* s : solvers) s->SetRopeSleepSteps(on ? 10 : 0);
}

std::string Script(int level) { return hoptest::PlayScript("level_" + std::to_string(level) + "_win.json"); }

// The frames after the level's build, in a function of their own so that profilers can collect just these
// (callgrind --toggle-collect='*PlayFrames*').
[[gnu::noinline]] void PlayFrames(hoptest::LevelPlay& play, int frames) {
    for (int i = 1; i < frames; ++i) play.Frame();
}

// Plays one line; with costs measured when `measure` is set (then `wallPerFrame` is the frame on the
// costs' own clock, for the rest outside them in the same play). The first frame (the level is built in
// it) is not counted. Returns whether the level was won.
bool PlayOnce(int level, int frames, bool measure, bool sleep, double& perFrame, StepCosts& costs,
              double* wallPerFrame = nullptr) {
    hoptest::LevelPlay play;
    std::string error;
    if (!play.Start(level, Script(level), error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        std::exit(1);
    }
    play.Frame();
    SetRopeSleep(sleep);
    StepCosts c;
    PhysicsWorld::costs = measure ? &c : nullptr;
    const double t0 = ThreadSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    PlayFrames(play, frames);
    const double total = ThreadSeconds() - t0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    PhysicsWorld::costs = nullptr;
    const int n = frames - 1;
    perFrame = total / n;
    if (wallPerFrame) *wallPerFrame = wall / n;
    costs = c;
    costs.bullet /= n;
    costs.ropes /= n;
    costs.carrying /= n;
    costs.idle /= n;
    const bool won = hoptest::LevelPlay::BallState() == "Complete";
    play.Stop();
    return won;
}

// "all", or numbers and ranges separated by commas: "1-5,12".
std::vector<int> ParseLevels(const std::string& text, int authored) {
    std::vector<int> levels;
    if (text == "all") {
        for (int l = 1; l <= authored; ++l) levels.push_back(l);
        return levels;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        const size_t dash = part.find('-');
        const int a = std::atoi(part.c_str());
        const int b = dash == std::string::npos ? a : std::atoi(part.c_str() + dash + 1);
        for (int l = std::max(1, a); l <= std::min(b, authored); ++l) levels.push_back(l);
        at = end + 1;
    }
    return levels;
}

// FNV-1a over the bits of every object's local placement, activity, sprite opacity, line points and
// effect particles, and of every rope's particles.
struct Fingerprint {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    void Add(Vec3 v) { Add(&v, sizeof v); }
    void Object(const Transform& t) {
        const Vec3 p = t.LocalPosition(), s = t.LocalScale();
        const Quat q = t.LocalRotation();
        const bool active = t.GetGameObject()->ActiveSelf();
        Add(p);
        Add(&q, sizeof q);
        Add(s);
        Add(&active, sizeof active);
        if (const auto* sprite = t.GetGameObject()->GetComponent<SpriteRenderer>()) {
            const float opacity = sprite->Opacity();
            Add(&opacity, sizeof opacity);
        }
        if (const auto* line = t.GetGameObject()->GetComponent<LineRenderer>())
            for (Vec3 point : line->points) Add(point);
        if (const auto* effect = t.GetGameObject()->GetComponent<ParticleSystem>())
            for (const Particle& particle : effect->Particles()) Add(&particle, sizeof particle);
        for (const Transform* c : t.Children()) Object(*c);
    }
};

uint64_t PlayFingerprint(int level, int frames, bool& won) {
    hoptest::LevelPlay play;
    std::string error;
    if (!play.Start(level, Script(level), error)) {
        std::fprintf(stderr, "level %d: %s\n", level, error.c_str());
        std::exit(1);
    }
    Fingerprint f;
    std::vector<GameObject*> roots;
    std::vector<Rope*> ropes;
    for (int i = 0; i < frames; ++i) {
        play.Frame();
        roots.clear();
        ropes.clear();
        Engine::ActiveScene()->Roots(roots);
        for (GameObject* o : roots) f.Object(o->GetTransform());
        Engine::ActiveScene()->FindAll(ropes, true);
        for (Rope* r : ropes)
            for (Vec3 x : r->Particles()) f.Add(x);
    }
    won = hoptest::LevelPlay::BallState() == "Complete";
    play.Stop();
    return f.h;
}

struct Row {
    double frame, bullet, carrying, ropes, rest, ratio;
    int frames;
};

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::string levelText = "all";
    bool sleepOff = false, profile = false, fingerprint = false;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "sleep-off")) sleepOff = true;
        else if (!std::strcmp(argv[i], "profile")) profile = true;
        else if (!std::strcmp(argv[i], "fingerprint")) fingerprint = true;
        else if (positional++ == 0) runs = std::max(1, std::atoi(argv[i]));
        else levelText = argv[i];
    }
    Log::SetSink([](LogLevel, std::string_view) {});  // the game's log lines are not what is measured
    const std::vector<int> levels = ParseLevels(levelText, hoptest::AuthoredLevelCount());
    if (levels.empty()) {
        std::fprintf(stderr, "level_frame: no shipped level in \"%s\"\n", levelText.c_str());
        return 1;
    }
    if (fingerprint) {
        bool allWon = true;
        for (int level : levels) {
            bool won = false;
            const uint64_t h = PlayFingerprint(level, hoptest::WinningLineFrames(Script(level)), won);
            std::printf("level %d %016llx %s\n", level, static_cast<unsigned long long>(h), won ? "won" : "NOT WON");
            allWon = allWon && won;
        }
        return allWon ? 0 : 1;
    }
    if (profile) {
        for (int level : levels) {
            const int frames = hoptest::WinningLineFrames(Script(level));
            for (int r = 0; r < runs; ++r) {
                double f;
                StepCosts none;
                PlayOnce(level, frames, false, true, f, none);
            }
        }
        return 0;
    }
    std::printf(
        "Headless frames along the winning lines, medians of %d plays (microseconds per 1/60 s frame).\n"
        "frame: whole engine frame (CPU time of the thread); bullet: Bullet's own step; carrying: the solver work of "
        "ropes touching\n"
        "the ball; ropes: every rope solver's work; rest: the frame outside bullet and ropes (the engine, the\n"
        "game, contacts); budget = bullet + carrying; x real time = 16.7 ms / frame.\n"
        "Rope and Bullet times come from a second play of the same line with the timers on; rest is that\n"
        "play's frame (on the timers' clock) less them.\n\n",
        runs);
    std::printf("%-6s %-6s %7s %8s %8s %9s %8s %8s %8s %12s %10s %5s\n", "level", "sleep", "frames", "frame", "bullet",
                "carrying", "ropes", "rest", "budget", "frame/budget", "x realtime", "won");
    bool allWon = true;
    for (bool sleep : {false, true}) {
        if (!sleep && !sleepOff) continue;
        std::vector<Row> rows;
        for (int level : levels) {
            const int frames = hoptest::WinningLineFrames(Script(level));
            std::vector<double> frame, bullet, carrying, ropes, rest, ratio;
            bool won = true;
            for (int r = 0; r < runs; ++r) {
                double f, fc, wc;
                StepCosts none, c;
                won = PlayOnce(level, frames, false, sleep, f, none) && won;
                won = PlayOnce(level, frames, true, sleep, fc, c, &wc) && won;
                frame.push_back(f);
                bullet.push_back(c.bullet);
                carrying.push_back(c.carrying);
                ropes.push_back(c.ropes);
                rest.push_back(wc - c.bullet - c.ropes);
                ratio.push_back(f / (c.bullet + c.carrying));
            }
            allWon = allWon && won;
            Row row{Median(frame), Median(bullet), Median(carrying), Median(ropes), Median(rest),
                    Median(ratio), frames};
            rows.push_back(row);
            const double us = 1e6;
            std::printf("%-6d %-6s %7d %8.1f %8.1f %9.1f %8.1f %8.1f %8.1f %12.2f %10.0f %5s\n", level,
                        sleep ? "on" : "off", frames, row.frame * us, row.bullet * us, row.carrying * us,
                        row.ropes * us, row.rest * us, (row.bullet + row.carrying) * us, row.ratio,
                        (1.0 / 60) / row.frame, won ? "yes" : "NO");
            std::fflush(stdout);
        }
        // Over the levels played: the spread of the ratio and of x real time, and all their frames
        // played back to back.
        std::vector<double> ratios, speeds;
        double time = 0, bulletTime = 0, ropeTime = 0, restTime = 0, count = 0;
        std::vector<double> rests;
        for (const Row& r : rows) {
            ratios.push_back(r.ratio);
            speeds.push_back((1.0 / 60) / r.frame);
            rests.push_back(r.rest);
            time += r.frame * r.frames;
            bulletTime += r.bullet * r.frames;
            ropeTime += r.ropes * r.frames;
            restTime += r.rest * r.frames;
            count += r.frames;
        }
        std::sort(rests.begin(), rests.end());
        std::sort(ratios.begin(), ratios.end());
        std::sort(speeds.begin(), speeds.end());
        std::printf(
            "sleep %s, %zu levels: frame/budget %.2f-%.2f (median %.2f); x real time %.0f-%.0f (median %.0f); "
            "rest %.1f-%.1f us (median %.1f); all frames: %.1f us a frame (bullet %.1f, ropes %.1f, rest %.1f), "
            "%.0f x real time\n\n",
            sleep ? "on" : "off", rows.size(), ratios.front(), ratios.back(), Median(ratios), speeds.front(),
            speeds.back(), Median(speeds), rests.front() * 1e6, rests.back() * 1e6, Median(rests) * 1e6,
            time / count * 1e6, bulletTime / count * 1e6, ropeTime / count * 1e6, restTime / count * 1e6,
            (1.0 / 60) / (time / count));
    }
    if (!allWon) std::printf("NOT every line won\n");
    return allWon ? 0 : 1;
}
