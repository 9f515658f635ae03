// Cost of a physics step with three trampolines, the ball and 20 colliders, against the same world
// without ropes; before the timings it prints the rope harness figures that docs/physics.md quotes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "../tests/platform/rope/RopeRig.h"
#include "BenchScene.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"

using namespace hop;

namespace {

using bench::FreshScene;

// Places 20 boxes in the current scene, so FreshScene must run first. Their centres go from x =
// -4.75 to 4.75 in steps of 0.5, at heights -3, -4 and -5 in turn, each turned 9 degrees further
// than the last (0 to 171).
void Colliders() {
    for (int i = 0; i < 20; ++i)
        rig::MakeBox({-4.75f + 0.5f * static_cast<float>(i), -3.0f - static_cast<float>(i % 3), 0}, {0.4f, 0.4f, 1},
                     9.0f * static_cast<float>(i));
}

// Times one step of a settled world. Both variants share the colliders and the ball's starting
// point, so the difference between their figures is the cost of three ropes against one platform
// box. The scene is built anew on each call, since the library may call a benchmark several times
// while it looks for an iteration count.
void World(benchmark::State& state, bool ropes) {
    FreshScene();
    Colliders();
    Rigidbody* ball = nullptr;
    if (ropes) {
        rig::MakeTrampoline({0, 0, 0});
        rig::MakeTrampoline({-3, 4, 0});
        rig::MakeTrampoline({3, 8, 0});
        ball = rig::MakeBall({0, 0.6f, 0});
    } else {
        rig::MakeBox({0, 0, 0}, {2.5f, 0.1f, 1});  // the ball rests on a platform instead
        ball = rig::MakeBall({0, 0.6f, 0});
    }
    // Two simulated seconds, untimed, let the ball land and settle before the loop starts.
    for (int i = 0; i < 100; ++i) Physics::Step(rig::kStep);
    for (auto _ : state) {
        Physics::Step(rig::kStep);
        benchmark::DoNotOptimize(ball->Position());
    }
    Engine::Reset();
}

// One trampoline kept awake, with no ball near: the work of a rope that carries nothing (a rope swinging
// after a launch costs this until it sleeps).
void BM_StepAwakeEmptyRope(benchmark::State& state) {
    FreshScene();
    // Zero turns rope sleep off. Otherwise the untouched rope could fall asleep, and the loop
    // would time a sleeping rope.
    rig::Solver()->SetRopeSleepSteps(0);
    rig::MakeTrampoline({0, 0, 0});
    for (int i = 0; i < 100; ++i) Physics::Step(rig::kStep);
    for (auto _ : state) Physics::Step(rig::kStep);
    Engine::Reset();
}
BENCHMARK(BM_StepAwakeEmptyRope)->Unit(benchmark::kMicrosecond);

void BM_StepWithoutRopes(benchmark::State& state) { World(state, false); }
void BM_StepThreeRopes(benchmark::State& state) { World(state, true); }
BENCHMARK(BM_StepWithoutRopes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepThreeRopes)->Unit(benchmark::kMicrosecond);

// ---- harness figures ----

void Drops() {
    std::printf(
        "drop (height above pins, x): sink depth below the unloaded rope; gap ball-rope; speed and 0.1 s "
        "drift after 3 s\n");
    for (float g : {9.81f, 25.0f})
        for (float h : {1.0f, 3.0f, 6.0f})
            for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) {
                FreshScene(g);
                rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
                rig::Step();
                // Taken before the ball exists and at the ball's own x, because the dip printed
                // below is measured from this height.
                float unloaded = rig::RopeYAt(*t.rope, x);
                // Adding the radius puts the ball's lowest point, not its centre, h above the
                // pins.
                Rigidbody* ball = rig::MakeBall({x, h + rig::kBallRadius, 0});
                float lowest = 1e9f, worstGap = 1e9f;
                bool through = false;
                Vec3 before;
                for (int i = 0; i < 150; ++i) {
                    rig::Step();
                    Vec3 p = ball->Position();
                    float ry = rig::RopeYAt(*t.rope, p.x);
                    // A NaN rope height counts as a miss too; the comparison alone would be false
                    // for NaN and let it pass as caught.
                    if (std::isnan(ry) || p.y <= ry) through = true;
                    // The height of the rope's centre line under the ball, worked out from the
                    // ball: its centre less the radius and the rope's thickness.
                    lowest = std::min(lowest, p.y - rig::kBallRadius - t.rope->Thickness());
                    if (i > 0) worstGap = std::min(worstGap, rig::Gap(*t.rope, p));
                    // Step 144 is five steps before the last one (149), so the drift covers 5 x
                    // 0.02 = 0.1 s.
                    if (i == 144) before = ball->Position();
                }
                Vec3 p = ball->Position();
                std::printf(
                    "  g=%.2f h=%.0f x=%+.1f  caught=%s  max dip %.3f  deepest overlap %.4f  rest at x=%+.3f "
                    " speed %.4f  drift %.4f\n",
                    g, h, x, through ? "NO" : "yes", unloaded - lowest, -std::min(0.0f, worstGap), p.x,
                    ball->Velocity().Length(), (p - before).Length());
            }
}

// Settles a ball on the rope, pulls the pin down and launches, printing how well the ball follows
// the pin and how close its flight is to a free one.
void PullAndLaunch() {
    FreshScene();
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = rig::MakeBall({0, 0.8f, 0});
    rig::Step(150);
    Vec3 rest = t.pin->Position();
    float worst = 0;
    for (int i = 1; i <= 25; ++i) {
        // Each position is set from the resting one, so no rounding adds up: step 1 is 0.04 down,
        // step 25 exactly 1.
        t.pin->SetPosition(rest + Vec3{0, static_cast<float>(-i) / 25.0f, 0});
        rig::Step();
        worst = std::max(worst, std::fabs(ball->Position().x - t.pin->Position().x));
    }
    rig::Step(25);
    std::printf(
        "pin pulled 1 down over 0.5 s: ball x from pin x at most %.4f while pulling, %.4f after; ball centre "
        "%.3f above the pin\n",
        worst, std::fabs(ball->Position().x - t.pin->Position().x), ball->Position().y - t.pin->Position().y);
    Vec3 a, b;
    rig::LaunchBesideFreeFlight(t, ball, rest, a, b);
    // Height gained in 0.5 s by v t - g t² / 2: 13 - 1.226 = 11.774. The 26 must match the launch
    // speed, and 9.81 FreshScene's default gravity.
    float analytic = 26 * 0.5f - 0.5f * 9.81f * 0.25f;
    std::printf(
        "launch at 26 u/s from the pulled rope: after 0.5 s %.5f from the same launch in free flight; %.4f "
        "from the exact parabola (the integrator's own offset)\n",
        (a - b).Length(), std::fabs(a.y - analytic));
}

// Fires the ball at the rope at rising speeds. At 40 u/s it covers 0.8 units in a 0.02 s step, so
// a check at step ends alone could miss the rope.
void Arrivals() {
    for (float speed : {10.0f, 20.0f, 30.0f, 40.0f}) {
        FreshScene();
        rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
        Rigidbody* ball = rig::MakeBall({0.4f, 0.9f, 0});
        // Normalizing first makes the speed exact whatever the slant: 10 u/s gives about 1.48
        // sideways and 9.89 down.
        ball->SetVelocity(Vec3{0.15f, -1, 0}.Normalized() * speed);
        float lowest = 1e9f;
        bool through = false;
        for (int i = 0; i < 100; ++i) {
            rig::Step();
            Vec3 p = ball->Position();
            float ry = rig::RopeYAt(*t.rope, p.x);
            // Unlike in Drops, a step with a NaN rope height is passed over here.
            if (!std::isnan(ry) && p.y <= ry) through = true;
            lowest = std::min(lowest, p.y);
        }
        std::printf("arrival at %2.0f u/s: caught=%s, lowest ball centre %.3f, substeps in the last step %d\n", speed,
                    through ? "NO" : "yes", lowest, rig::Solver()->LastSubsteps());
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The figures are printed before the flags are parsed, so they appear whatever
    // --benchmark_filter selects.
    Drops();
    PullAndLaunch();
    Arrivals();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
