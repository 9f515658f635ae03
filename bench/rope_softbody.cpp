// Our rope against Bullet's own soft-body rope, holding the same ball (radius 0.3, mass 1.25) in a
// trampoline's shape: end pins 2.5 apart, the middle particle held 0.1 below them, a weightless rope
// of the same particle count (the game's ropes have 25).
//
// Bullet's rope is tried over a grid of substeps per 0.02 s step and position iterations per substep;
// a setting holds the ball when drops from 1 and 3 above, at the middle and off it, never let it
// through. The two cheapest settings that hold are then timed beside ours, both with the ball lying in
// the rope, alternated in rounds; medians, and the ratio to the cheaper.
//
//   rope_softbody [rounds]   (default 7)

#include <btBulletDynamicsCommon.h>

#include <BulletSoftBody/btDefaultSoftBodySolver.h>
#include <BulletSoftBody/btSoftBody.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../tests/platform/rope/RopeRig.h"
#include "BenchScene.h"
#include "BenchStats.h"
#include "platform/physics/PhysicsWorld.h"

using namespace hop;
using Clock = std::chrono::steady_clock;

using bench::Median;

namespace {

constexpr float kGravity = 9.81f;
constexpr float kParticleMass = 0.02f;  // our rope's default
constexpr int kTimedSteps = 500;

struct Drop {
    float x, height;
};
constexpr Drop kDrops[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {-0.8f, 3.0f}, {0.3f, 3.0f}};

// Height of a polyline at x (NaN outside it).
template <class Points>
float LineYAt(const Points& p, size_t n, float x) {
    for (size_t i = 0; i + 1 < n; ++i) {
        float x0 = p(i).x, x1 = p(i + 1).x;
        if ((x >= x0 && x <= x1) || (x >= x1 && x <= x0)) {
            float t = x1 != x0 ? (x - x0) / (x1 - x0) : 0;
            return p(i).y + (p(i + 1).y - p(i).y) * t;
        }
    }
    return std::nanf("");
}

// ---- Bullet's soft-body rope ----

struct SoftSetting {
    int substeps, iterations;
};

class SoftWorld {
public:
    SoftWorld(int particles, SoftSetting s, Drop drop) : setting_(s) {
        world_ =
            std::make_unique<btSoftRigidDynamicsWorld>(&dispatcher_, &broadphase_, &solver_, &config_, &softSolver_);
        world_->setGravity(btVector3(0, -kGravity, 0));
        btSoftBodyWorldInfo& info = world_->getWorldInfo();
        info.m_broadphase = &broadphase_;
        info.m_dispatcher = &dispatcher_;
        info.m_gravity = btVector3(0, 0, 0);  // weightless, as the game's ropes
        info.m_sparsesdf.Initialize();

        // The trampoline's V: straight halves from the end pins to the middle particle.
        std::vector<btVector3> x(static_cast<size_t>(particles));
        std::vector<btScalar> m(x.size(), kParticleMass);
        const int mid = particles / 2;
        for (int i = 0; i < particles; ++i) {
            float px =
                -rig::kHalfWidth + 2 * rig::kHalfWidth * static_cast<float>(i) / static_cast<float>(particles - 1);
            float py = -rig::kPinRestDrop * (1 - std::fabs(px) / rig::kHalfWidth);
            x[static_cast<size_t>(i)] = btVector3(px, py, 0);
        }
        m.front() = m.back() = m[static_cast<size_t>(mid)] = 0;
        rope_ = new btSoftBody(&info, particles, x.data(), m.data());
        for (int i = 0; i + 1 < particles; ++i) rope_->appendLink(i, i + 1);
        rope_->m_cfg.piterations = s.iterations;
        rope_->getCollisionShape()->setMargin(rig::kRopeThickness);
        world_->addSoftBody(rope_);

        shape_ = std::make_unique<btSphereShape>(rig::kBallRadius);
        btVector3 inertia;
        shape_->calculateLocalInertia(rig::kBallMass, inertia);
        btTransform at;
        at.setIdentity();
        at.setOrigin(btVector3(drop.x, drop.height + rig::kBallRadius, 0));
        motion_ = std::make_unique<btDefaultMotionState>(at);
        ball_ = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(rig::kBallMass, motion_.get(), shape_.get(), inertia));
        ball_->setLinearFactor(btVector3(1, 1, 0));  // the game's plane
        ball_->setAngularFactor(btVector3(0, 0, 1));
        ball_->setActivationState(DISABLE_DEACTIVATION);
        world_->addRigidBody(ball_.get());
    }
    ~SoftWorld() {
        world_->removeRigidBody(ball_.get());
        world_->removeSoftBody(rope_);
        delete rope_;
    }
    void Step() {
        const btScalar h = rig::kStep / static_cast<btScalar>(setting_.substeps);
        for (int i = 0; i < setting_.substeps; ++i) world_->stepSimulation(h, 0);
    }
    Vec3 Ball() const { return FromBt(ball_->getWorldTransform().getOrigin()); }
    Vec3 Velocity() const { return FromBt(ball_->getLinearVelocity()); }
    float RopeYAt(float x) const {
        return LineYAt([&](size_t i) { return FromBt(rope_->m_nodes[static_cast<int>(i)].m_x); },
                       static_cast<size_t>(rope_->m_nodes.size()), x);
    }

private:
    SoftSetting setting_;
    btSoftBodyRigidBodyCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDefaultSoftBodySolver softSolver_;
    std::unique_ptr<btSoftRigidDynamicsWorld> world_;
    btSoftBody* rope_ = nullptr;
    std::unique_ptr<btSphereShape> shape_;
    std::unique_ptr<btDefaultMotionState> motion_;
    std::unique_ptr<btRigidBody> ball_;
};

// A drop held: for 3 s the ball's centre never gets below the rope's line while it is over the rope
// (Bullet's rope, undamped, may still throw it off over an end: that is its stiffness, not its cost).
template <class World>
bool Holds(World& w) {
    for (int i = 0; i < 150; ++i) {
        w.Step();
        Vec3 p = w.Ball();
        float ry = w.RopeYAt(p.x);
        if (!std::isnan(ry) && p.y <= ry) return false;
    }
    return true;
}

bool SoftHolds(int particles, SoftSetting s) {
    for (const Drop& d : kDrops) {
        SoftWorld w(particles, s, d);
        if (!Holds(w)) return false;
    }
    return true;
}

// Seconds per step with the ball lying in the rope (after a drop off the middle has settled).
double SoftStepCost(int particles, SoftSetting s) {
    SoftWorld w(particles, s, kDrops[1]);
    for (int i = 0; i < 150; ++i) w.Step();
    auto t0 = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i) w.Step();
    return std::chrono::duration<double>(Clock::now() - t0).count() / kTimedSteps;
}

// ---- ours ----

struct OurWorld {
    OurWorld(int particles, Drop drop) {
        bench::FreshScene(kGravity);
        t = rig::MakeTrampoline({0, 0, 0});
        t.rope->SetParticleCount(particles);
        t.rope->SetThroughPin(true);  // as the game's trampolines
        rig::Step();
        ball = rig::MakeBall({drop.x, drop.height + rig::kBallRadius, 0});
    }
    void Step() { rig::Step(); }
    Vec3 Ball() const { return ball->Position(); }
    Vec3 Velocity() const { return ball->Velocity(); }
    float RopeYAt(float x) const { return rig::RopeYAt(*t.rope, x); }
    rig::Trampoline t;
    Rigidbody* ball = nullptr;
};

bool OursHolds(int particles) {
    for (const Drop& d : kDrops) {
        OurWorld w(particles, d);
        if (!Holds(w)) return false;
    }
    return true;
}

struct OurCost {
    double step = 0, bullet = 0, rope = 0;  // seconds per step: the whole step, Bullet's, the rope solver's
};

OurCost OurStepCost(int particles) {
    OurWorld w(particles, kDrops[1]);
    for (int i = 0; i < 150; ++i) w.Step();
    OurCost c;
    auto t0 = Clock::now();
    for (int i = 0; i < kTimedSteps; ++i) Physics::Step(rig::kStep);
    c.step = std::chrono::duration<double>(Clock::now() - t0).count() / kTimedSteps;
    StepCosts costs;
    PhysicsWorld::costs = &costs;
    for (int i = 0; i < kTimedSteps; ++i) Physics::Step(rig::kStep);
    PhysicsWorld::costs = nullptr;
    c.bullet = costs.bullet / kTimedSteps;
    c.rope = costs.carrying / kTimedSteps;
    Engine::Reset();
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const int substeps[] = {1, 2, 3, 4, 6, 8};
    const int iterations[] = {1, 2, 4, 8, 16};
    std::printf("rope vs Bullet soft-body rope, the ball lying in it; us per 0.02 s step, medians of %d rounds\n",
                rounds);
    for (int particles : {25, 50, 100}) {
        // Bullet's settings that hold, cheapest first (one quick timing each to rank them).
        std::vector<std::pair<double, SoftSetting>> holding;
        for (int s : substeps)
            for (int it : iterations)
                if (SoftHolds(particles, {s, it})) holding.push_back({SoftStepCost(particles, {s, it}), {s, it}});
        std::printf("%3d particles: Bullet's default (1 substep x 1 iteration) %s; ours %s\n", particles,
                    SoftHolds(particles, {1, 1}) ? "holds" : "drops the ball",
                    OursHolds(particles) ? "holds" : "DROPS");
        if (holding.empty()) {
            std::printf("  no setting of Bullet's in the grid holds the ball\n");
            continue;
        }
        std::sort(holding.begin(), holding.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The two cheapest by the quick timing, timed again with ours in alternating rounds.
        const size_t contenders = std::min<size_t>(2, holding.size());
        std::vector<std::vector<double>> soft(contenders);
        std::vector<double> ours, ourBullet, ourRope;
        for (int r = 0; r < rounds; ++r) {
            for (size_t k = 0; k < contenders; ++k) soft[k].push_back(SoftStepCost(particles, holding[k].second));
            OurCost c = OurStepCost(particles);
            ours.push_back(c.step);
            ourBullet.push_back(c.bullet);
            ourRope.push_back(c.rope);
        }
        size_t best = 0;
        for (size_t k = 1; k < contenders; ++k)
            if (Median(soft[k]) < Median(soft[best])) best = k;
        const double softUs = Median(soft[best]) * 1e6, oursUs = Median(ours) * 1e6;
        std::printf(
            "  Bullet soft body, cheapest holding (%d substeps x %d iterations): %.1f us; ours (whole step): %.1f us "
            "(Bullet's rigid step %.1f, rope solver %.1f); ours / Bullet = %.2f\n",
            holding[best].second.substeps, holding[best].second.iterations, softUs, oursUs, Median(ourBullet) * 1e6,
            Median(ourRope) * 1e6, oursUs / softUs);
    }
    return 0;
}
