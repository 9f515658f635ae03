// Ropes that sleep: left alone they stop being solved, and sleeping changes nothing a player sees
// or plays against (a ball meets a sleeping rope as it would a rope that never slept, and the rope
// wakes from where it lay).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RopeRig.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Physics.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class RopeSleep : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -25, 0});
        Physics::ResetCollisionMatrix();
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

float MaxDistance(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
    float d = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, (a[i] - b[i]).Length());
    return a.size() == b.size() ? d : 1e9f;
}

// The same drop onto a rope that has slept and onto one that never may: the ball's path is the same.
TEST_F(RopeSleep, BallMeetsASleepingRopeAsAnAwakeOne) {
    for (float x : {-0.7f, 0.0f, 0.4f}) {
        SCOPED_TRACE(x);
        std::vector<Vec3> paths[2];
        for (int sleeps = 0; sleeps < 2; ++sleeps) {
            hoptest::LoadEmptyScene(dir_);
            Physics::SetGravity({0, -25, 0});
            rig::Solver()->SetRopeSleepSteps(sleeps ? 10 : 0);
            rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
            rig::Step(30);
            EXPECT_EQ(t.rope->Asleep(), sleeps == 1);
            Rigidbody* ball = rig::MakeBall({x, 4, 0});
            for (int i = 0; i < 150; ++i) {
                rig::Step();
                paths[sleeps].push_back(ball->Position());
            }
            EXPECT_TRUE(t.rope->IsTouching(ball));
            EXPECT_FALSE(t.rope->Asleep()) << "a rope carrying a ball stays awake";
        }
        EXPECT_LT(MaxDistance(paths[0], paths[1]), 1e-4f);
    }
}

// Lays a ball in t's rope and pulls the pin fully down.
Rigidbody* LayAndPull(const rig::Trampoline& t) {
    Rigidbody* ball = rig::MakeBall({0, 0.8f, 0});
    rig::Step(100);
    for (int i = 1; i <= 10; ++i) {
        t.pin->SetPosition(t.pinRest + Vec3{0, -0.1f * static_cast<float>(i), 0});
        rig::Step();
    }
    return ball;
}

// Launches the ball lying in t's pulled rope as the control pin does (the pin snapped back to rest after
// 3 steps) and takes it away once far above: the rope is left swinging alone, its pin at rest.
void LaunchAndTakeAway(const rig::Trampoline& t) {
    Rigidbody* ball = LayAndPull(t);
    ball->SetVelocity({});
    ball->AddForce({0, 26, 0}, ForceMode::VelocityChange);
    rig::Step(3);
    t.pin->SetPosition(t.pinRest);
    rig::Step(5);
    Destroy(ball->GetGameObject());
}

// After a launch the rope swings, settles and sleeps; a pin pulled again wakes it from where it lay.
TEST_F(RopeSleep, SettlesAfterALaunchAndWakesWithoutAJump) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    Rigidbody* ball = LayAndPull(t);
    Vec3 a, b;
    rig::LaunchBesideFreeFlight(t, ball, t.pinRest, a, b);
    EXPECT_LT((a - b).Length(), 1e-4f) << "the launch itself is untouched";
    Destroy(ball->GetGameObject());  // gone before it falls back
    int steps = 0;
    while (!t.rope->Asleep() && steps < 500) {
        rig::Step();
        ++steps;
    }
    ASSERT_TRUE(t.rope->Asleep()) << "still swinging after 10 s";
    EXPECT_LT(steps, 250) << "a launched rope settles within 5 s";
    const std::vector<Vec3> lying = t.rope->Particles();
    rig::Step(20);
    EXPECT_EQ(MaxDistance(lying, t.rope->Particles()), 0.0f) << "a sleeping rope does not move";

    t.pin->SetPosition(t.pinRest + Vec3{0, -0.02f, 0});
    rig::Step();
    EXPECT_FALSE(t.rope->Asleep());
    EXPECT_EQ(MaxDistance(lying, t.rope->StepStartParticles()), 0.0f) << "woken from where it lay";
    EXPECT_LT(MaxDistance(lying, t.rope->Particles()), 0.03f) << "no jump";
}

// The largest change of any particle's move from one step to the next (how abruptly the rope moves).
struct Abruptness {
    std::vector<Vec3> last, move;
    float Step(const std::vector<Vec3>& now) {
        float most = 0;
        const bool moved = move.size() == now.size();
        if (last.size() == now.size()) {
            move.resize(now.size());
            for (size_t i = 0; i < now.size(); ++i) {
                if (moved) most = std::max(most, (now[i] - last[i] - move[i]).Length());
                move[i] = now[i] - last[i];
            }
        }
        last = now;
        return most;
    }
};

// Left swinging alone, the rope is eased into the shape it lay in at rest, no more abruptly than it
// swung, and sleeps there: straight, as it was before the launch.
TEST_F(RopeSleep, AFreeRopeEasesIntoItsRestShapeAndSleeps) {
    rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
    rig::Step(30);
    ASSERT_TRUE(t.rope->Asleep());
    const std::vector<Vec3> rest = t.rope->Particles();
    LaunchAndTakeAway(t);
    Abruptness abrupt;
    float swinging = 0, easing = 0;
    int steps = 0;
    while (!t.rope->Asleep() && steps < 500) {
        const bool wasEasing = t.rope->Easing();
        rig::Step();
        ++steps;
        const float m = abrupt.Step(t.rope->Particles());
        float& most = wasEasing || t.rope->Easing() ? easing : swinging;
        most = std::max(most, m);
    }
    ASSERT_TRUE(t.rope->Asleep());
    EXPECT_GT(easing, 0.0f) << "it was eased";
    EXPECT_LT(steps, 60) << "a free rope settles within 1.3 s of a launch";
    EXPECT_LE(easing, swinging) << "the ease moves the rope no more abruptly than its swing";
    EXPECT_EQ(MaxDistance(rest, t.rope->Particles()), 0.0f) << "at rest exactly, not bent";
}

// A ball dropped onto a rope being eased is caught as by a swinging rope: the rope is handed back to
// the solver without a jump before the ball arrives, holds the ball on its upper side and brings it to
// rest in its dent, about where the rope that was never eased does.
TEST_F(RopeSleep, BallDroppedDuringTheEaseIsCaughtAsByAnAwakeRope) {
    for (float x : {-0.7f, 0.0f, 0.4f}) {
        SCOPED_TRACE(x);
        Vec3 rests[2];
        int easeAt = 0;
        for (int eases = 1; eases >= 0; --eases) {
            hoptest::LoadEmptyScene(dir_);
            Physics::SetGravity({0, -25, 0});
            rig::Solver()->SetRopeEaseTime(eases ? 0.25f : 0.0f);
            rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
            rig::Step(30);
            LaunchAndTakeAway(t);
            if (eases) {
                while (!t.rope->Easing() && easeAt < 200) {
                    rig::Step();
                    ++easeAt;
                }
                ASSERT_TRUE(t.rope->Easing());
            } else {
                rig::Step(easeAt);
            }
            Rigidbody* ball = rig::MakeBall({x, 1.2f, 0});
            Abruptness abrupt;
            abrupt.Step(t.rope->StepStartParticles());
            abrupt.Step(t.rope->Particles());
            float handover = -1;
            for (int i = 0; i < 150; ++i) {
                const bool wasEasing = t.rope->Easing();
                rig::Step();
                const float m = abrupt.Step(t.rope->Particles());
                if (wasEasing && !t.rope->Easing() && !t.rope->Asleep()) handover = m;
                Vec3 p = ball->Position();
                const float ropeY = rig::RopeYAt(*t.rope, p.x);
                ASSERT_FALSE(std::isnan(ropeY)) << "left the rope's span at step " << i;
                ASSERT_GT(p.y, ropeY) << "went through the rope at step " << i;
            }
            if (eases) {
                EXPECT_GE(handover, 0.0f) << "handed back to the solver";
                EXPECT_LT(handover, 0.005f) << "without a jump";
            }
            EXPECT_TRUE(t.rope->IsTouching(ball));
            EXPECT_LT(ball->Velocity().Length(), 0.01f) << "at rest after 3 s";
            EXPECT_GT(rig::Gap(*t.rope, ball->Position()), -0.01f) << "sank into the rope";
            rests[eases] = ball->Position();
        }
        // Within 5 cm: the never-eased rope met the ball swinging up to 0.25 off its rest, and a ball
        // dropped off the middle rolls to where it first creeps slower than the solver's sleep speed.
        EXPECT_LT((rests[0] - rests[1]).Length(), 0.05f);
    }
}

// A rope out of every ball's reach swings the same whatever balls elsewhere do: a fast ball takes more
// substeps only for the ropes it can reach.
TEST_F(RopeSleep, AFreeRopeSwingsTheSameWhateverBallsElsewhereDo) {
    std::vector<Vec3> shapes[2];
    for (int fast = 0; fast < 2; ++fast) {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -25, 0});
        rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
        rig::MakeTrampoline({0, 8, 0});
        rig::Step(30);
        LaunchAndTakeAway(t);
        if (fast) rig::MakeBall({0, 9.5f, 0})->SetVelocity({0, -60, 0});
        for (int i = 0; i < 10; ++i) {
            rig::Step();
            ASSERT_FALSE(t.rope->Asleep() || t.rope->Easing()) << "still swinging";
            shapes[fast].insert(shapes[fast].end(), t.rope->Particles().begin(), t.rope->Particles().end());
        }
    }
    EXPECT_EQ(MaxDistance(shapes[0], shapes[1]), 0.0f);
}

// A rope carrying nothing stops iterating once an iteration barely moves it. Its recoil after a launch
// swings as far and settles as soon as that of a rope iterated every time (tolerance 0; the zigzag
// itself follows any rounding apart), and a ball dropped onto it lands and lies as on that rope.
TEST_F(RopeSleep, ARopeThatStopsIteratingOnceSettledMovesAsOneIteratedEveryTime) {
    std::vector<float> reach[2];
    int settled[2] = {0, 0};
    std::vector<Vec3> fall[2];
    for (int stops = 0; stops < 2; ++stops) {
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -25, 0});
        if (!stops) rig::Solver()->SetIterationTolerance(0);
        rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
        rig::Step(30);
        const std::vector<Vec3> rest = t.rope->Particles();
        LaunchAndTakeAway(t);
        while (!t.rope->Asleep() && settled[stops] < 500) {
            rig::Step();
            ++settled[stops];
            reach[stops].push_back(MaxDistance(rest, t.rope->Particles()));
        }
        Rigidbody* ball = rig::MakeBall({0.3f, 2, 0});
        for (int i = 0; i < 150; ++i) {
            rig::Step();
            fall[stops].push_back(ball->Position());
        }
        EXPECT_TRUE(t.rope->IsTouching(ball));
    }
    EXPECT_LE(std::abs(settled[0] - settled[1]), 3) << "asleep in " << settled[0] << " / " << settled[1] << " steps";
    float farthest[2] = {0, 0}, apart = 0;
    for (size_t i = 0; i < reach[0].size() || i < reach[1].size(); ++i) {
        const float a = i < reach[0].size() ? reach[0][i] : 0.0f, b = i < reach[1].size() ? reach[1][i] : 0.0f;
        farthest[0] = std::max(farthest[0], a);
        farthest[1] = std::max(farthest[1], b);
        apart = std::max(apart, std::abs(a - b));
    }
    EXPECT_NEAR(farthest[0], farthest[1], 0.01f) << "swings as far";
    EXPECT_LT(apart, 0.05f) << "and dies down alike";
    EXPECT_LT(MaxDistance(fall[0], fall[1]), 1e-4f);
}

// A ball thrown from afar at a rope swinging on its own (solved apart from the balls until one comes
// near it) is caught, never let through, at every speed.
TEST_F(RopeSleep, FastBallFromAfarIsCaughtByAFreeSwingingRope) {
    for (float speed : {10.0f, 20.0f, 30.0f, 40.0f}) {
        SCOPED_TRACE(speed);
        hoptest::LoadEmptyScene(dir_);
        Physics::SetGravity({0, -25, 0});
        rig::Trampoline t = rig::MakeTrampoline({0, 0, 0});
        rig::Step(30);
        LaunchAndTakeAway(t);
        ASSERT_FALSE(t.rope->Asleep() || t.rope->Easing()) << "still swinging";
        Rigidbody* ball = rig::MakeBall({-0.5f, 5, 0});
        ball->SetVelocity(Vec3{0.1f, -1, 0}.Normalized() * speed);
        bool caught = false;
        for (int i = 0; i < 100; ++i) {
            rig::Step();
            const Vec3 p = ball->Position();
            const float ropeY = rig::RopeYAt(*t.rope, p.x);
            if (!std::isnan(ropeY)) {
                ASSERT_GT(p.y, ropeY) << "through the rope at step " << i;
            }
            caught = caught || t.rope->IsTouching(ball);
        }
        EXPECT_TRUE(caught);
    }
}

}  // namespace
