// Headless frames of the shipped levels played along their winning lines, beside the physics inside
// them: Bullet's own step and the work of the ropes that carry the ball, measured in the same run.
// Each figure is the median of several plays (the machine is shared); ratios are taken per play.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/rope/Rope.h"
#include "platform/rope/RopeSolver.h"
#include "support/LevelPlay.h"

using namespace hop;
using Clock = std::chrono::steady_clock;

namespace {

struct Line {
    int level;
    int frames;
};
constexpr Line kLines[] = {{1, 520}, {2, 720}, {3, 700}, {4, 850}, {5, 1300}};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Play {
    double frame = 0;  // seconds per frame, costs not measured
    StepCosts costs;   // per frame, from a second play with costs measured
    double costedFrame = 0;
    bool won = false;
};

void SetRopeSleep(bool on) {
    std::vector<RopeSolver*> solvers;
    Engine::ActiveScene()->FindAll(solvers, true);
    for (RopeSolver* s : solvers) s->SetRopeSleepSteps(on ? 10 : 0);
}

// Plays one line; with costs measured when `measure` is set. Frames before the level is built (the
// first) are not counted.
bool PlayOnce(const Line& l, bool measure, bool sleep, double& perFrame, StepCosts& costs) {
    hoptest::LevelPlay play;
    std::string error;
    const std::string script = hoptest::PlayScript("level_" + std::to_string(l.level) + "_win.json");
    if (!play.Start(l.level, script, error)) {
        std::fprintf(stderr, "level %d: %s\n", l.level, error.c_str());
        std::exit(1);
    }
    play.Frame();  // builds the level
    SetRopeSleep(sleep);
    StepCosts c;
    PhysicsWorld::costs = measure ? &c : nullptr;
    auto t0 = Clock::now();
    for (int i = 1; i < l.frames; ++i) play.Frame();
    double total = std::chrono::duration<double>(Clock::now() - t0).count();
    PhysicsWorld::costs = nullptr;
    const int n = l.frames - 1;
    perFrame = total / n;
    costs = c;
    costs.bullet /= n;
    costs.ropes /= n;
    costs.carrying /= n;
    costs.idle /= n;
    const bool won = hoptest::LevelPlay::BallState() == "Complete";
    play.Stop();
    return won;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf(
        "Headless frames along the winning lines, medians of %d plays (microseconds per 1/60 s frame).\n"
        "frame: whole engine frame; bullet: Bullet's own step; carrying: the solver work of ropes touching\n"
        "the ball; ropes: every rope solver's work; budget = bullet + carrying; x real time = 16.7 ms / frame.\n"
        "Rope and Bullet times come from a second play of the same line with the timers on.\n\n",
        runs);
    std::printf("%-6s %-6s %8s %8s %9s %8s %8s %12s %10s %5s\n", "level", "sleep", "frame", "bullet", "carrying",
                "ropes", "budget", "frame/budget", "x realtime", "won");
    for (bool sleep : {false, true})
        for (const Line& l : kLines) {
            std::vector<double> frame, bullet, carrying, ropes, ratio;
            bool won = true;
            for (int r = 0; r < runs; ++r) {
                double f, fc;
                StepCosts none, c;
                won = PlayOnce(l, false, sleep, f, none) && won;
                won = PlayOnce(l, true, sleep, fc, c) && won;
                frame.push_back(f);
                bullet.push_back(c.bullet);
                carrying.push_back(c.carrying);
                ropes.push_back(c.ropes);
                ratio.push_back(f / (c.bullet + c.carrying));
            }
            const double us = 1e6;
            std::printf("%-6d %-6s %8.1f %8.1f %9.1f %8.1f %8.1f %12.2f %10.0f %5s\n", l.level, sleep ? "on" : "off",
                        Median(frame) * us, Median(bullet) * us, Median(carrying) * us, Median(ropes) * us,
                        (Median(bullet) + Median(carrying)) * us, Median(ratio), (1.0 / 60) / Median(frame),
                        won ? "yes" : "NO");
        }
    return 0;
}
