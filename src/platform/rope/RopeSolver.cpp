#include "platform/rope/RopeSolver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rope/Rope.h"

namespace hop {

HOP_REGISTER_COMPONENT(RopeSolver);

namespace {

// Beyond contact distance plus this, a ball counts as out of a rope's reach.
constexpr float kReachMargin = 0.05f;
// A sleeping rope wakes when a ball's path over the step comes this close to it beyond its reach; a
// rope falls asleep only with every ball farther than the second margin.
constexpr float kWakeMargin = 0.25f;
constexpr float kSleepMargin = 0.5f;
// A rope awake is solved with the balls once a ball's path comes this close to one of its pieces (whose
// boxes already take in where the particles' velocities carry them over the step).
constexpr float kPieceMargin = 0.1f;

// The most a segment's motion across it, as a share of its length, turns its stretching rate in the
// chain solve's couplings.
constexpr float kMaxTurn = 0.5f;

// Blocks of a rope's chain solved side by side (more pins than this inside a rope join blocks).
constexpr size_t kMaxBlocks = 4;

bool SameBits(float a, float b) { return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b); }

// Adds the time since it was made to a rope's step cost while physics costs are measured.
class CostTimer {
public:
    explicit CostTimer(double& into) : into_(PhysicsWorld::costs ? &into : nullptr) {
        if (into_) t0_ = std::chrono::steady_clock::now();
    }
    ~CostTimer() {
        if (into_) *into_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0_).count();
    }

private:
    double* into_;
    std::chrono::steady_clock::time_point t0_;
};

}  // namespace

RopeSolver::RopeSolver() {
    ropes_.reserve(16);
    balls_.reserve(8);
    stamps_.reserve(8);
    notices_.reserve(8);
}

RopeSolver::~RopeSolver() {
    for (Rope* r : ropes_) r->registered_ = false;
    if (registered_)
        if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->RemoveStepHook(this);
}

void RopeSolver::Fields(FieldVisitor& v) {
    v("iterations", iterations_);
    v("minSubsteps", minSubsteps_);
    v("maxSubsteps", maxSubsteps_);
    v("maxTravelPerSubstep", maxTravelPerSubstep_);
    v("movingPinSubsteps", movingPinSubsteps_);
    v("friction", friction_);
    v("rollingResistance", rollingResistance_);
    v("bounceDamping", bounceDamping_);
    v("restSpeed", restSpeed_);
    v("restDamping", restDamping_);
    v("sleepSpeed", sleepSpeed_);
    v("sleepSteps", sleepSteps_);
    v("launchIgnoreSteps", launchIgnoreSteps_);
    v("launchClearSteps", launchClearSteps_);
    v("ropeSleepSpeed", ropeSleepSpeed_);
    v("ropeSleepSteps", ropeSleepSteps_);
    v("ropeEaseSpeed", ropeEaseSpeed_);
    v("ropeEaseReach", ropeEaseReach_);
    v("ropeEaseTime", ropeEaseTime_);
    v("iterationTolerance", iterationTolerance_);
    if (v.GetMode() != FieldVisitor::Mode::Save)
        for (Rope* r : ropes_) r->Wake();
    int64_t layers = bodyLayers_;
    v("bodyLayers", layers);
    bodyLayers_ = static_cast<uint32_t>(layers);
    iterations_ = std::max(iterations_, 1);
    minSubsteps_ = std::max(minSubsteps_, 1);
    maxSubsteps_ = std::max(maxSubsteps_, minSubsteps_);
    maxTravelPerSubstep_ = std::clamp(maxTravelPerSubstep_, 0.05f, 0.9f);
}

void RopeSolver::OnEnabled() {
    PhysicsWorld::Get().AddStepHook(this);
    registered_ = true;
}

void RopeSolver::OnDisabled() {
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->RemoveStepHook(this);
    registered_ = false;
    balls_.clear();
    notices_.clear();
}

void RopeSolver::OnDestroyed() {
    for (Rope* r : ropes_) r->registered_ = false;
    ropes_.clear();
}

void RopeSolver::Add(Rope* rope) {
    if (std::find(ropes_.begin(), ropes_.end(), rope) == ropes_.end()) ropes_.push_back(rope);
}

void RopeSolver::Remove(Rope* rope) { ropes_.erase(std::remove(ropes_.begin(), ropes_.end(), rope), ropes_.end()); }

void RopeSolver::IgnoreBodyFor(Rigidbody* body, int32_t steps) {
    for (Rope* r : ropes_) r->IgnoreBodyFor(body, steps);
}

void RopeSolver::Gather(float dt) {
    balls_.clear();
    PhysicsWorld& w = PhysicsWorld::Get();
    for (Rigidbody* rb : w.Bodies()) {
        if (!rb->inWorld_ || rb->isKinematic_ || !((bodyLayers_ >> (rb->GetGameObject()->Layer() & 31)) & 1u)) continue;
        SphereCollider* sphere = nullptr;
        for (Collider* c : rb->colliders_)
            if (auto* s = dynamic_cast<SphereCollider*>(c); s && !s->IsTrigger()) {
                sphere = s;
                break;
            }
        if (!sphere) continue;
        btRigidBody* body = rb->body_;
        Ball b;
        b.raw = rb;
        b.sphere = sphere;
        b.radius = sphere->WorldRadius();
        b.invMass = body->getInvMass();
        b.start = sphere->WorldCenter();
        b.start.z = 0;
        b.vel = FromBt(body->getLinearVelocity());
        b.accel = FromBt(body->getGravity()) + FromBt(body->getTotalForce()) * b.invMass;
        b.accel.z = b.vel.z = 0;
        Vec3 end = b.start + (b.vel + b.accel * dt) * dt;
        Vec3 lo{std::min(b.start.x, end.x), std::min(b.start.y, end.y), 0};
        Vec3 hi{std::max(b.start.x, end.x), std::max(b.start.y, end.y), 0};
        bool near = false;
        for (Rope* r : ropes_) {
            if (!r->bound_) continue;
            const float m = b.radius + r->thickness_ + kReachMargin;
            // A ball this close keeps a rope from being eased, and hands one being eased back to the solver
            // before it can reach it.
            if (Overlaps(lo, hi, *r, m + kSleepMargin)) {
                r->ballNear_ = true;
                // Its pieces' boxes did not see the ease's motion: it is solved with the balls in this step.
                if (r->easing_) {
                    r->Wake();
                    r->ballClose_ = true;
                }
                // Near the rope's box, the path may still be far from the rope itself.
                if (Overlaps(lo, hi, *r, m + kWakeMargin) && NearPieces(lo, hi, *r, m + kPieceMargin))
                    r->ballClose_ = true;
            }
            near = near || Overlaps(lo, hi, *r, m);
        }
        // A launch: game code replaced the velocity of a ball lying in a rope.
        Stamp* st = nullptr;
        for (Stamp& s : stamps_)
            if (s.body.Get() == rb) st = &s;
        if (!st) {
            for (Stamp& s : stamps_)
                if (!s.body) st = &s;
            if (!st) {
                stamps_.push_back({});
                st = &stamps_.back();
            }
            st->body = rb;
            st->stamp = rb->VelocityStamp();
        }
        if (st->stamp != rb->VelocityStamp()) {
            st->stamp = rb->VelocityStamp();
            st->stillSteps = 0;
            // Only a throw away from the rope is let go: one along it or into it stays carried.
            for (Rope* r : ropes_)
                if (r->IsTouching(rb) && Vec3::Dot(b.vel, r->AwayFrom(b.start)) > 0)
                    r->IgnoreBody(rb, launchIgnoreSteps_, launchClearSteps_);
        }
        if (!near) continue;
        b.body = rb;
        b.lo = lo;
        b.hi = hi;
        b.pos = b.start;
        b.planeCount = rb->planeCount_;
        for (int i = 0; i < b.planeCount; ++i) {
            b.planePoint[i] = rb->planePoint_[i];
            b.planeNormal[i] = rb->planeNormal_[i];
            b.planePoint[i].z = b.planeNormal[i].z = 0;
        }
        balls_.push_back(b);
    }
}

void RopeSolver::BeforeWorldStep(float dt) {
    // Pins: where they were at the end of the last step, and where they are now.
    float pinTravel = 0;
    const Vec3 gravity = PhysicsWorld::Get().Gravity();
    const bool gravityChanged = !(gravity == lastGravity_);
    lastGravity_ = gravity;
    for (Rope* r : ropes_) {
        r->cost_ = 0;
        if (!r->bound_ && !r->Bind()) continue;
        if (!r->startPin_ || !r->endPin_) {
            r->bound_ = false;
            continue;
        }
        Vec3 a, b, c;
        r->PinTargets(a, b, c);
        r->stepStart_ = r->x_;  // same size after binding: no allocation
        for (int i = 0; i < 3; ++i) r->pinFrom_[i] = r->pinTo_[i];
        r->pinTo_[0] = a;
        r->pinTo_[1] = b;
        r->pinTo_[2] = c;
        // A pin put back at rest in one step (after a launch) is followed at a bounded speed: swept
        // through the rope in one step it flung a ball still lying there off the trampoline.
        if (r->pinFollowSpeed_ > 0 && r->controlPin_) {
            Vec3 move = c - r->pinFrom_[2];
            float most = r->pinFollowSpeed_ * dt, l = move.Length();
            if (l > most) r->pinTo_[2] = r->pinFrom_[2] + move * (most / l);
        }
        GameObject* ends[2] = {r->startPin_.Get(), r->endPin_.Get()};
        for (int i = 0; i < 2; ++i) {
            r->knobRadius_[i] = 0;
            SphereCollider* knob = r->knob_[i].Get();
            if (!knob || knob->GetGameObject() != ends[i]) {
                knob = ends[i]->GetComponent<SphereCollider>();
                r->knob_[i] = Ref<SphereCollider>(knob);
            }
            if (!knob || knob->IsTrigger() || !knob->IsActiveAndEnabled()) continue;
            // The collider keeps its world centre and scale while its transform chain stays still.
            r->knobCenter_[i] = knob->WorldCenter();
            r->knobCenter_[i].z = 0;
            r->knobRadius_[i] = knob->WorldRadius();
        }
        float travel = 0;
        for (int i = 0; i < 3; ++i) travel = std::max(travel, (r->pinTo_[i] - r->pinFrom_[i]).Length());
        pinTravel = std::max(pinTravel, travel);
        r->pinsMoved_ = travel > 1e-6f;
        r->touchingNow_.clear();
        r->ballNear_ = r->ballClose_ = false;
        if (gravityChanged && r->gravityScale_ != 0) r->hasRest_ = false;
        if ((r->asleep_ || r->easing_) && (r->pinsMoved_ || gravityChanged)) r->Wake();
        if (r->asleep_) continue;  // neither particles nor pins moved: its box stands
        Vec3 lo = r->x_[0], hi = r->x_[0];
        for (const Vec3& p : r->x_) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        }
        for (const Vec3& p : r->pinTo_) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
        }
        r->boundsMin_ = lo;
        r->boundsMax_ = hi;
        PieceBoxes(*r, dt);
    }
    Gather(dt);
    for (Rope* r : ropes_) {
        if (r->asleep_) WakeOrKeepAsleep(*r);
        if (!r->easing_) continue;
        CostTimer timer(r->cost_);
        r->AdvanceEase(dt);
    }

    // Ignores run down; one ends early once its ball is out of reach.
    for (Rope* r : ropes_) {
        for (Rope::Ignore& ig : r->ignores_) {
            Rigidbody* rb = ig.body.Get();
            if (!rb) {
                ig.steps = 0;
                continue;
            }
            ++ig.elapsed;
            --ig.steps;
            if (!r->bound_) continue;
            const Ball* b = nullptr;
            for (const Ball& each : balls_)
                if (each.raw == rb) b = &each;
            // A ball thrown too weakly to leave falls back into the rope while still above it: caught.
            Vec3 away = r->AwayFrom(rb->GetTransform().Position());
            if (b && away.y > 0 && Vec3::Dot(b->vel, away) < 0) {
                ig.steps = 0;
                continue;
            }
            if (ig.elapsed > ig.clearAfter) {
                float reach = r->thickness_ + kReachMargin + (b ? b->radius : 0.0f);
                if (r->DistanceTo(rb->GetTransform().Position()) > reach + 0.3f) ig.steps = 0;
            }
        }
        r->ignores_.erase(std::remove_if(r->ignores_.begin(), r->ignores_.end(),
                                         [](const Rope::Ignore& ig) { return ig.steps <= 0; }),
                          r->ignores_.end());
    }

    // A rope that no ball can reach in this step is solved on its own, in as few substeps as its own
    // pins allow: the balls' speeds are nothing to it.
    pinTravel = 0;
    for (Rope* r : ropes_) {
        r->free_ = r->bound_ && !r->asleep_ && !r->easing_ && !r->ballClose_ && r->touching_.empty();
        if (r->free_) {
            StepFree(*r, dt);
            ForgetPassing(*r);
        } else if (r->bound_) {
            for (int i = 0; i < 3; ++i) pinTravel = std::max(pinTravel, (r->pinTo_[i] - r->pinFrom_[i]).Length());
        }
    }

    // Substeps: no ball or pin moves more than a share of a contact distance in one.
    float maxTravel = pinTravel;
    float minReach = 1e9f;
    for (const Ball& b : balls_) {
        maxTravel = std::max(maxTravel, (b.vel + b.accel * dt).Length() * dt);
        for (Rope* r : ropes_) minReach = std::min(minReach, b.radius + r->thickness_);
    }
    if (minReach > 1e8f) minReach = 0.3f;
    int sub = minSubsteps_;
    float allowed = maxTravelPerSubstep_ * minReach;
    if (allowed > 0) sub = std::max(sub, static_cast<int>(std::ceil(maxTravel / allowed)));
    // A pin dragged through the rope in a few coarse substeps leaves the chain in a sawtooth.
    if (pinTravel > 1e-6f) sub = std::max(sub, movingPinSubsteps_);
    sub = std::clamp(sub, minSubsteps_, maxSubsteps_);
    lastSubsteps_ = sub;
    const float h = dt / static_cast<float>(sub);
    for (int s = 0; s < sub; ++s) Substep(h, static_cast<float>(s + 1) / static_cast<float>(sub));
    EndStep(dt);
}

inline bool RopeSolver::Solved(const Rope& r) { return r.bound_ && !r.asleep_ && !r.easing_ && !r.free_; }

void RopeSolver::Integrate(Rope& r, float h, float alpha, Vec3 g) {
    const float keep = std::max(0.0f, 1.0f - r.damping_ * h);
    const Vec3 gr = g * r.gravityScale_;
    const size_t n = r.x_.size();
    for (size_t i = 0; i < n; ++i) {
        r.prev_[i] = r.x_[i];
        if (r.w_[i] == 0) continue;
        r.v_[i] = (r.v_[i] + gr * h) * keep;
        r.x_[i] += r.v_[i] * h;
    }
    r.x_.front() = Vec3::Lerp(r.pinFrom_[0], r.pinTo_[0], alpha);
    r.x_.back() = Vec3::Lerp(r.pinFrom_[1], r.pinTo_[1], alpha);
    if (r.controlIndex_ >= 0)
        r.x_[static_cast<size_t>(r.controlIndex_)] = Vec3::Lerp(r.pinFrom_[2], r.pinTo_[2], alpha);
    std::fill(r.lambda_.begin(), r.lambda_.end(), 0.0f);
    r.lanesState_ = Rope::kLanesStale;
    r.settled_ = false;
}

void RopeSolver::Iterate(Rope& r, float h) {
    // Settled: its last chain solve moved nothing more than the tolerance and no ball has pushed it since,
    // so another would not move it either. A rope carrying a ball in this step is solved every iteration.
    if (r.settled_ && r.lanesState_ != Rope::kLanesStale && r.touchingNow_.empty()) return;
    r.settled_ = SolveChain(r, h) <= iterationTolerance_;
}

void RopeSolver::TakeVelocities(Rope& r, float h) {
    SyncParticles(r);
    const float inv = 1.0f / h;
    for (size_t i = 0; i < r.x_.size(); ++i) r.v_[i] = (r.x_[i] - r.prev_[i]) * inv;
}

void RopeSolver::StepFree(Rope& r, float dt) {
    CostTimer timer(r.cost_);
    const Vec3 g = PhysicsWorld::Get().Gravity();
    int sub = r.pinsMoved_ ? std::max(minSubsteps_, movingPinSubsteps_) : minSubsteps_;
    sub = std::clamp(sub, minSubsteps_, maxSubsteps_);
    const float h = dt / static_cast<float>(sub);
    for (int s = 0; s < sub; ++s) {
        Integrate(r, h, static_cast<float>(s + 1) / static_cast<float>(sub), g);
        for (int it = 0; it < iterations_ && !r.settled_; ++it) Iterate(r, h);
        TakeVelocities(r, h);
    }
}

void RopeSolver::Substep(float h, float alpha) {
    const Vec3 g = PhysicsWorld::Get().Gravity();
    for (Rope* r : ropes_) {
        if (!Solved(*r)) continue;
        CostTimer timer(r->cost_);
        Integrate(*r, h, alpha, g);
    }
    for (Ball& b : balls_) {
        b.prev = b.pos;
        b.vel += b.accel * h;
        b.pos += b.vel * h;
        b.touchedSub = false;
        b.pushSub = {};
        b.ropeVelSub = {};
    }
    for (int it = 0; it < iterations_; ++it) {
        for (Ball& b : balls_) {
            b.contactCount = 0;
            for (Rope* r : ropes_)
                if (Solved(*r) && !r->IsIgnoring(b.raw)) {
                    CostTimer timer(r->cost_);
                    SyncParticles(*r);
                    SolveContacts(b, *r, h);
                }
        }
        // The ropes carry the balls lying on them: each ball's mass joins the particles it rests on
        // for the chain solve, and the ball then moves with its contact points.
        for (Rope* r : ropes_)
            if (Solved(*r) && r->extraMassSet_) {
                std::fill(r->extraMass_.begin(), r->extraMass_.end(), 0.0f);
                r->extraMassSet_ = false;
            }
        for (Ball& b : balls_) {
            if (b.contactCount == 0 || b.invMass <= 0) continue;
            float share = 1.0f / (b.invMass * static_cast<float>(b.contactCount));
            for (int k = 0; k < b.contactCount; ++k) {
                Rope& r = *b.contactRope[k];
                size_t i = static_cast<size_t>(b.contactSegment[k]);
                float t = b.contactT[k];
                r.extraMass_[i] += share * (1 - t);
                r.extraMass_[i + 1] += share * t;
                r.extraMassSet_ = true;
                b.contactBefore[k] = Vec3::Lerp(r.x_[i], r.x_[i + 1], t);
            }
        }
        for (Rope* r : ropes_)
            if (Solved(*r)) {
                CostTimer timer(r->cost_);
                Iterate(*r, h);
            }
        for (const Ball& b : balls_)
            for (int k = 0; k < b.contactCount; ++k) SyncParticles(*b.contactRope[k]);
        for (Ball& b : balls_) {
            if (b.contactCount > 0) {
                Vec3 move;
                for (int k = 0; k < b.contactCount; ++k) {
                    Rope& r = *b.contactRope[k];
                    size_t i = static_cast<size_t>(b.contactSegment[k]);
                    Vec3 now = Vec3::Lerp(r.x_[i], r.x_[i + 1], b.contactT[k]);
                    move += b.contactNormal[k] * Vec3::Dot(now - b.contactBefore[k], b.contactNormal[k]);
                }
                b.pos += move / static_cast<float>(b.contactCount);
            }
            // The ball's last contacts with the world's colliders hold while the rope pushes it.
            for (int k = 0; k < b.planeCount; ++k) {
                float d = Vec3::Dot(b.pos - b.planePoint[k], b.planeNormal[k]);
                if (d < b.radius) b.pos += b.planeNormal[k] * (b.radius - d);
            }
            // So do the end pins, whose spheres the rope runs into: found only from the world's last
            // contacts, a ball carried along the rope went deep into one in a step, and being pushed
            // out in the next step's first substep threw it off the rope at 10-24 u/s.
            for (Rope* r : ropes_) {
                if (!r->bound_) continue;
                for (int e = 0; e < 2; ++e) {
                    if (r->knobRadius_[e] <= 0) continue;
                    Vec3 d = b.pos - r->knobCenter_[e];
                    const float min = b.radius + r->knobRadius_[e];
                    // Farther than that along x or y, its distance is too (no root needed).
                    if (std::fabs(d.x) > min || std::fabs(d.y) > min) continue;
                    const float l = d.Length();
                    if (l < min && l > 1e-6f) b.pos += d * ((min - l) / l);
                }
            }
        }
    }
    for (Rope* r : ropes_)
        if (Solved(*r)) TakeVelocities(*r, h);
    for (Ball& b : balls_) {
        b.vel = (b.pos - b.prev) / h;
        if (!b.touchedSub) continue;
        // Friction and rolling resistance act on the ball's motion along the rope.
        Vec3 n = b.pushSub.Normalized();
        Vec3 rel = b.vel - b.ropeVelSub;
        float vn = Vec3::Dot(rel, n);
        // The rope catches: a ball springing off it keeps little of that speed.
        if (vn > 0) {
            float cutN = vn * std::min(1.0f, bounceDamping_ * h);
            b.vel -= n * cutN;
            rel -= n * cutN;
            vn -= cutN;
        }
        Vec3 tang = rel - n * vn;
        float tl = tang.Length();
        if (tl > 1e-9f) {
            float dvn = b.pushSub.Length() / h;
            float rolling = tl < restSpeed_ ? restDamping_ : rollingResistance_;
            float stat = std::min(tl, friction_ * dvn);
            float cut = stat + (tl - stat) * std::min(1.0f, rolling * h);
            b.vel -= tang * (cut / tl);
        }
    }
}

// Whether p is farther than reach from segment ab along x or y, by a margin well beyond rounding: then
// its distance from the segment is too (a cheap test before the exact one).
static bool Beyond(Vec3 p, Vec3 a, Vec3 b, float reach) {
    const float r = reach + 1e-3f;
    return p.x < std::min(a.x, b.x) - r || p.x > std::max(a.x, b.x) + r || p.y < std::min(a.y, b.y) - r ||
           p.y > std::max(a.y, b.y) + r;
}

// Whether the ball is within reach of any segment of the rope.
static bool WithinReach(const std::vector<Vec3>& x, Vec3 p, float reach) {
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        if (Beyond(p, x[i], x[i + 1], reach)) continue;
        Vec3 a = x[i], ab = x[i + 1] - a;
        float l2 = ab.SqrLength();
        float t = l2 > 1e-12f ? Mathf::Clamp01(Vec3::Dot(p - a, ab) / l2) : 0.0f;
        if ((p - (a + ab * t)).SqrLength() < reach * reach) return true;
    }
    return false;
}

void RopeSolver::SolveContacts(Ball& b, Rope& r, float h) {
    const float reach = b.radius + r.thickness_;
    auto& x = r.x_;
    auto& px = r.prev_;
    auto& w = r.w_;
    if (r.oneWay_) {
        auto passing = std::find_if(r.passing_.begin(), r.passing_.end(),
                                    [&](const Ref<Rigidbody>& rb) { return rb.Get() == b.raw; });
        if (passing != r.passing_.end()) {
            if (!WithinReach(x, b.pos, reach) && !WithinReach(x, b.prev, reach)) r.passing_.erase(passing);
            return;
        }
    }
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        if (Beyond(b.pos, x[i], x[i + 1], reach)) continue;
        Vec3 a = x[i], ab = x[i + 1] - a;
        float l2 = ab.SqrLength();
        float t = l2 > 1e-12f ? Mathf::Clamp01(Vec3::Dot(b.pos - a, ab) / l2) : 0.0f;
        Vec3 q = a + ab * t;
        Vec3 d = b.pos - q;
        float dist = d.Length();
        if (dist >= reach) continue;
        // Which side the ball was on at the start of the substep decides the push direction,
        // so a ball that crossed the line within one substep is pushed back, not through.
        Vec3 pa = px[i], pab = px[i + 1] - pa;
        Vec3 pq = pa + pab * t;
        Vec3 side = b.prev - pq;
        Vec3 n;
        float depth;
        if (dist > 1e-6f) {
            n = d / dist;
            depth = reach - dist;
            if (Vec3::Dot(side, n) < 0 && side.SqrLength() > 1e-12f) {
                n = -n;
                depth = reach + dist;
            }
        } else {
            Vec3 perp{-ab.y, ab.x, 0};
            perp = perp.Normalized();
            if (Vec3::Dot(side, perp) < 0) perp = -perp;
            n = perp;
            depth = reach;
        }
        // A ball meeting a one-way rope from below (pushed down, not held up) goes through it.
        if (r.oneWay_ && n.y < 0 && !r.IsTouching(b.raw)) {
            r.passing_.push_back(Ref<Rigidbody>(b.raw));
            return;
        }
        float wa = w[i] * (1 - t), wb = w[i + 1] * t;
        float wsum = b.invMass + wa * (1 - t) + wb * t;
        if (wsum <= 0) continue;
        float lambda = depth / wsum;
        b.pos += n * (b.invMass * lambda);
        x[i] -= n * (wa * lambda);
        x[i + 1] -= n * (wb * lambda);
        r.lanesState_ = Rope::kLanesStale;
        // Static friction: a ball creeping along the rope by less than friction x push is held
        // where it is on the rope (this is what lets it come to rest in the rope's dent).
        // A rope running through its pin slides through it: its particles, spread evenly over each
        // half, move along the rope as the halves change length, but the rope itself does not; only
        // its motion across the rope carries the ball (else a pin moved towards a ball lying on the
        // shortening half pushed it ahead along that half into the end pin).
        Vec3 qNow = Vec3::Lerp(x[i], x[i + 1], t);
        Vec3 ropeMove = qNow - pq;
        if (r.throughPin_) ropeMove = n * Vec3::Dot(ropeMove, n);
        Vec3 slip = (b.pos - b.prev) - ropeMove;
        slip -= n * Vec3::Dot(slip, n);
        float slipLen = slip.Length();
        if (slipLen > 0 && slipLen < friction_ * depth) b.pos -= slip * (b.invMass / wsum);
        b.pushSub += n * (b.invMass * lambda);
        b.ropeVelSub = ropeMove / h;
        b.touchedSub = true;
        b.touched = true;
        if (b.contactCount < Ball::kMaxContacts) {
            int k = b.contactCount++;
            b.contactRope[k] = &r;
            b.contactSegment[k] = static_cast<int32_t>(i);
            b.contactT[k] = t;
            b.contactNormal[k] = n;
        }
        if (std::find_if(r.touchingNow_.begin(), r.touchingNow_.end(),
                         [&](const Ref<Rigidbody>& rb) { return rb.Get() == b.raw; }) == r.touchingNow_.end())
            r.touchingNow_.push_back(Ref<Rigidbody>(b.raw));
    }
}

// A rope running through its control pin: each segment gets the same stretch (the same tension, all
// segments having one compliance), the two halves sharing the rope's whole rest length. Takes the
// segments' lengths from the chain solve's lanes.
void RopeSolver::ShareLengthThroughPin(Rope& r) {
    const size_t m = r.rest_.size(), k = static_cast<size_t>(r.controlIndex_);
    const float* len = r.lanes_.len.data();
    float left = 0, right = 0;
    for (size_t i = 0; i < k; ++i) left += len[i];
    for (size_t i = k; i < m; ++i) right += len[i];
    const float stretch = (left + right - r.restTotal_) / static_cast<float>(m);
    // Each half keeps some length, so a pin pulled right up to an end pin does not empty its half.
    const float minHalf = 0.02f * r.restTotal_;
    const float restLeft = std::clamp(left - stretch * static_cast<float>(k), minHalf, r.restTotal_ - minHalf);
    const float segLeft = restLeft / static_cast<float>(k),
                segRight = (r.restTotal_ - restLeft) / static_cast<float>(m - k);
    std::fill(r.rest_.begin(), r.rest_.begin() + static_cast<std::ptrdiff_t>(k), segLeft);
    std::fill(r.rest_.begin() + static_cast<std::ptrdiff_t>(k), r.rest_.end(), segRight);
}

namespace {

// The chain solve's row terms, written once for both a float and four lanes of floats: each lane
// does exactly the float's arithmetic, so both give the same bits.
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));

template <class T>
T Load(const float* p) {
    if constexpr (std::is_same_v<T, float>) {
        return *p;
    } else {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
}
void Store(float* p, float v) { *p = v; }
void Store(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }
template <class T>
T Splat(float v) {
    if constexpr (std::is_same_v<T, float>) return v;
    else return T{v, v, v, v};
}
float Sqrt(float v) { return std::sqrt(v); }
F4 Sqrt(F4 v) {
#if defined(__SSE__)
    return _mm_sqrt_ps(v);
#else
    return F4{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}
bool Less(float a, float b) { return a < b; }
I4 Less(F4 a, F4 b) { return a < b; }
bool Either(bool a, bool b) { return a || b; }
I4 Either(I4 a, I4 b) { return a | b; }
float Select(bool m, float a, float b) { return m ? a : b; }
F4 Select(I4 m, F4 a, F4 b) {
    return __builtin_bit_cast(F4, (m & __builtin_bit_cast(I4, a)) | (~m & __builtin_bit_cast(I4, b)));
}
F4 Abs(F4 v) {
    return __builtin_bit_cast(F4, __builtin_bit_cast(I4, v) & I4{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff});
}
F4 Max(F4 a, F4 b) { return Select(Less(a, b), b, a); }
float Abs(float v) { return std::fabs(v); }
float Max(float a, float b) { return std::max(a, b); }
float Clamp(float v, float c) { return std::clamp(v, -c, c); }
F4 Clamp(F4 v, F4 c) { return Select(Less(c, v), c, Select(Less(v, -c), -c, v)); }

// Whether any of the first m segments was slack in the chain solve.
bool AnySlack(const float* slack, size_t m) {
    F4 any = Splat<F4>(0);
    size_t i = 0;
    for (; i + 4 <= m; i += 4) any = Max(any, Load<F4>(&slack[i]));
    bool found = any[0] != 0 || any[1] != 0 || any[2] != 0 || any[3] != 0;
    for (; i < m && !found; ++i) found = slack[i] != 0;
    return found;
}

// Segment lengths and directions of rows i.. (a direction is kept where a segment has no length).
template <class T>
void Directions(RopeLanes& l, size_t i) {
    const T dx = Load<T>(&l.x[i]) - Load<T>(&l.x[i + 1]);
    const T dy = Load<T>(&l.y[i]) - Load<T>(&l.y[i + 1]);
    const T dz = Load<T>(&l.z[i]) - Load<T>(&l.z[i + 1]);
    const T len = Sqrt(dx * dx + dy * dy + dz * dz);
    const auto has = Less(Splat<T>(1e-9f), len);
    Store(&l.len[i], len);
    Store(&l.nx[i], Select(has, dx / len, Load<T>(&l.nx[i])));
    Store(&l.ny[i], Select(has, dy / len, Load<T>(&l.ny[i])));
    Store(&l.nz[i], Select(has, dz / len, Load<T>(&l.nz[i])));
}

// Rows i..: slack, diagonal and right-hand side, and (where the next row exists) the couplings to it
// (upper: row i's to row i + 1, lower: row i + 1's to row i). The stretching rate turns with the
// segments, and so the couplings take in how each segment's motion across it turns its rate: without
// that the iterations of a moving rope closed in on the solution only linearly.
template <class T>
void Terms(RopeLanes& l, const float* rest, const float* lambda, const float* w, size_t i, bool next, float gamma,
           float alphaT, bool turn, float* diag, float* rhs, float* upper, float* lower) {
    const T len = Load<T>(&l.len[i]);
    const auto slack = Less(len, Load<T>(&rest[i]));
    const T nx = Load<T>(&l.nx[i]), ny = Load<T>(&l.ny[i]), nz = Load<T>(&l.nz[i]);
    const T dux = Load<T>(&l.ux[i]) - Load<T>(&l.ux[i + 1]), duy = Load<T>(&l.uy[i]) - Load<T>(&l.uy[i + 1]),
            duz = Load<T>(&l.uz[i]) - Load<T>(&l.uz[i + 1]);
    const T rate = nx * dux + ny * duy + nz * duz;
    const T wNext = Load<T>(&w[i + 1]);
    Store(&l.slack[i], Select(slack, Splat<T>(1), Splat<T>(0)));
    Store(&diag[i], Select(slack, Splat<T>(1), Splat<T>(1 + gamma) * (Load<T>(&w[i]) + wNext) + Splat<T>(alphaT)));
    Store(&rhs[i],
          Select(slack, Splat<T>(0),
                 -(len - Load<T>(&rest[i])) - Splat<T>(alphaT) * Load<T>(&lambda[i]) - Splat<T>(gamma) * rate));
    if (!next) return;
    const T lenNext = Load<T>(&l.len[i + 1]);
    const T mx = Load<T>(&l.nx[i + 1]), my = Load<T>(&l.ny[i + 1]), mz = Load<T>(&l.nz[i + 1]);
    const T dot = nx * mx + ny * my + nz * mz;
    const auto either = Either(slack, Less(lenNext, Load<T>(&rest[i + 1])));
    const T base = Splat<T>(1 + gamma) * dot;
    if (!turn) {
        Store(&upper[i], Select(either, Splat<T>(0), -wNext * base));
        Store(&lower[i], Select(either, Splat<T>(0), -wNext * base));
        return;
    }
    const T dvx = Load<T>(&l.ux[i + 1]) - Load<T>(&l.ux[i + 2]), dvy = Load<T>(&l.uy[i + 1]) - Load<T>(&l.uy[i + 2]),
            dvz = Load<T>(&l.uz[i + 1]) - Load<T>(&l.uz[i + 2]);
    const T rateNext = mx * dvx + my * dvy + mz * dvz;
    // Neither segment is slack where these are kept, so both have at least their rest length. Far from
    // the solution (a segment swung across by more than kMaxTurn of its length) the turn is cut to that.
    const T cut = Splat<T>(kMaxTurn);
    const T turnUp = Clamp((mx * dux + my * duy + mz * duz - rate * dot) / len, cut);
    const T turnLow = Clamp((nx * dvx + ny * dvy + nz * dvz - rateNext * dot) / lenNext, cut);
    Store(&upper[i], Select(either, Splat<T>(0), -wNext * (base + Splat<T>(gamma) * turnUp)));
    Store(&lower[i], Select(either, Splat<T>(0), -wNext * (base + Splat<T>(gamma) * turnLow)));
}

// Particles p..: moved along their two segments' directions by the rows' corrections; most keeps the
// largest move along any axis.
template <class T>
void Move(RopeLanes& l, const float* w, const float* dl, size_t p, T& most) {
    const T wp = Load<T>(&w[p]);
    const T before = wp * Load<T>(&dl[p - 1]), after = wp * Load<T>(&dl[p]);
    const T dx = Load<T>(&l.nx[p]) * after - Load<T>(&l.nx[p - 1]) * before;
    const T dy = Load<T>(&l.ny[p]) * after - Load<T>(&l.ny[p - 1]) * before;
    const T dz = Load<T>(&l.nz[p]) * after - Load<T>(&l.nz[p - 1]) * before;
    Store(&l.x[p], Load<T>(&l.x[p]) + dx);
    Store(&l.y[p], Load<T>(&l.y[p]) + dy);
    Store(&l.z[p], Load<T>(&l.z[p]) + dz);
    most = Max(most, Max(Abs(dx), Max(Abs(dy), Abs(dz))));
}

// The forward sweep's step on one row, after the row before it left its factors in pd, pr (first: the
// block's first row, which has none).
inline void EliminateRow(float* diag, const float* upper, const float* lower, float* rhs, size_t m, size_t row,
                         bool first, float& pd, float& pr) {
    float denom = diag[row], rr = rhs[row];
    if (!first) {
        denom -= lower[row - 1] * pd;
        rr -= lower[row - 1] * pr;
    }
    if (std::fabs(denom) < 1e-12f) {
        pd = pr = 0;
    } else {
        pd = row + 1 < m ? upper[row] / denom : 0.0f;
        pr = rr / denom;
    }
    diag[row] = pd;
    rhs[row] = pr;
}

// Forward sweeps of the blocks [start[b], start[b + 1]), side by side (two blocks, a rope's halves
// either side of its control pin, with their factors kept in registers).
void Eliminate(float* diag, const float* upper, const float* lower, float* rhs, size_t m, const size_t* start,
               size_t blocks) {
    if (blocks == 2) {
        const size_t la = start[1], lb = m - start[1];
        float pda = 0, pra = 0, pdb = 0, prb = 0;
        for (size_t j = 0; j < std::max(la, lb); ++j) {
            if (j < la) EliminateRow(diag, upper, lower, rhs, m, j, j == 0, pda, pra);
            if (j < lb) EliminateRow(diag, upper, lower, rhs, m, start[1] + j, j == 0, pdb, prb);
        }
        return;
    }
    float pd[kMaxBlocks] = {}, pr[kMaxBlocks] = {};
    size_t longest = 0;
    for (size_t b = 0; b < blocks; ++b) longest = std::max(longest, start[b + 1] - start[b]);
    for (size_t j = 0; j < longest; ++j)
        for (size_t b = 0; b < blocks; ++b)
            if (start[b] + j < start[b + 1])
                EliminateRow(diag, upper, lower, rhs, m, start[b] + j, j == 0, pd[b], pr[b]);
}

// Back substitutions of the blocks, side by side.
void Substitute(const float* diag, const float* rhs, float* dl, const size_t* start, size_t blocks) {
    if (blocks == 2) {
        const size_t la = start[1], lb = start[2] - start[1];
        float na = 0, nb = 0;
        for (size_t j = 0; j < std::max(la, lb); ++j) {
            if (j < la) {
                const size_t row = la - 1 - j;
                dl[row] = na = rhs[row] - (j > 0 ? diag[row] * na : 0.0f);
            }
            if (j < lb) {
                const size_t row = start[2] - 1 - j;
                dl[row] = nb = rhs[row] - (j > 0 ? diag[row] * nb : 0.0f);
            }
        }
        return;
    }
    size_t longest = 0;
    for (size_t b = 0; b < blocks; ++b) longest = std::max(longest, start[b + 1] - start[b]);
    for (size_t j = 0; j < longest; ++j)
        for (size_t b = 0; b < blocks; ++b) {
            if (start[b + 1] - start[b] <= j) continue;
            const size_t row = start[b + 1] - 1 - j;
            dl[row] = rhs[row] - (j > 0 ? diag[row] * dl[row + 1] : 0.0f);
        }
}

}  // namespace

float RopeSolver::SolveChain(Rope& r, float h) {
    // One Newton step of all the rope's distance constraints at once: for a chain the system is
    // tridiagonal, so it is solved exactly in O(n) (a Gauss-Seidel sweep would need many sweeps to
    // carry a heavy ball's weight to the pins). The rows are worked out four at a time.
    auto& x = r.x_;
    const size_t m = r.rest_.size(), n = x.size();
    const float alphaT = r.compliance_ / (h * h);
    // Stretch damping (XPBD's gamma): resists the rate of stretching, so the rope takes a ball's
    // landing like a damped spring instead of throwing it back.
    const float gamma = r.compliance_ * r.stretchDamping_ / h;
    RopeLanes& l = r.lanes_;
    // Each particle's weight with the mass of the balls it carries; divisions only where one lies.
    const float* W = r.wFree_.data();
    if (r.extraMassSet_) {
        float* carrying = r.weight_.data();
        for (size_t k = 0; k < n; ++k) {
            const float extra = r.extraMass_[k];
            carrying[k] = extra == 0 || r.w_[k] == 0 ? r.wFree_[k] : 1.0f / (1.0f / r.w_[k] + extra);
        }
        W = carrying;
    }
    // The lanes carry the particles from one chain solve to the next while nothing else moves them.
    if (r.lanesState_ == Rope::kLanesStale)
        for (size_t k = 0; k < n; ++k) {
            l.x[k] = x[k].x;
            l.y[k] = x[k].y;
            l.z[k] = x[k].z;
            l.px[k] = r.prev_[k].x;
            l.py[k] = r.prev_[k].y;
            l.pz[k] = r.prev_[k].z;
        }
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Store(&l.ux[i], Load<F4>(&l.x[i]) - Load<F4>(&l.px[i]));
        Store(&l.uy[i], Load<F4>(&l.y[i]) - Load<F4>(&l.py[i]));
        Store(&l.uz[i], Load<F4>(&l.z[i]) - Load<F4>(&l.pz[i]));
    }
    for (; i < n; ++i) {
        l.ux[i] = l.x[i] - l.px[i];
        l.uy[i] = l.y[i] - l.py[i];
        l.uz[i] = l.z[i] - l.pz[i];
    }
    for (i = 0; i + 4 <= m; i += 4) Directions<F4>(l, i);
    for (; i < m; ++i) Directions<float>(l, i);
    if (r.throughPin_ && r.controlIndex_ > 0 && static_cast<size_t>(r.controlIndex_) < m) ShareLengthThroughPin(r);
    // A rope resists stretching only: a segment shorter than its rest length is slack and left out
    // (its row solves to zero), so a pin moved towards an end pin never buckles the rope.
    float* diag = r.diag_.data();
    float* rhs = r.rhs_.data();
    float* upper = r.upper_.data();
    float* lower = r.lower_.data();
    // A rope a ball pushes in this step is solved with the plain couplings: the ball's push turns its
    // segments far in a substep, where the turn's terms would overshoot.
    const bool turn = r.touchingNow_.empty();
    float* dl = r.dl_.data();
    const float* rest = r.rest_.data();
    for (i = 0; i + 4 < m; i += 4)
        Terms<F4>(l, rest, r.lambda_.data(), W, i, true, gamma, alphaT, turn, diag, rhs, upper, lower);
    for (; i < m; ++i)
        Terms<float>(l, rest, r.lambda_.data(), W, i, i + 1 < m, gamma, alphaT, turn, diag, rhs, upper, lower);

    // Thomas algorithm; diag_ and rhs_ are overwritten by the forward sweep's factors. A pinned
    // particle inside the rope (the control pin's) couples its two segments' rows by zero, so the rope
    // falls into blocks whose sweeps run side by side: each sweep waits on its own divisions only.
    static_assert(std::size(decltype(Rope::chainStart_){}) == kMaxBlocks + 1);
    if (r.chainBlocks_ == 0) {
        r.chainBlocks_ = 1;
        r.chainStart_[0] = 0;
        for (size_t p = 1; p < m && r.chainBlocks_ < kMaxBlocks; ++p)
            if (r.w_[p] == 0) r.chainStart_[r.chainBlocks_++] = p;
        r.chainStart_[r.chainBlocks_] = m;
    }
    const size_t* start = r.chainStart_;
    const size_t blocks = r.chainBlocks_;
    if (blocks > 1) {
        std::copy(diag, diag + m, r.diagIn_.data());
        std::copy(rhs, rhs + m, r.rhsIn_.data());
    }
    Eliminate(diag, upper, lower, rhs, m, start, blocks);
    // Split, a block's first row did not subtract the zero coupling to the row before it. That leaves
    // it bit for bit as it would be, but for the sign of a zero right-hand side: where that differs, the
    // block is swept again after the one before it, as one sweep over all rows would have.
    for (size_t b = 1; b < blocks; ++b) {
        const size_t q = start[b];
        const float* diagIn = r.diagIn_.data();
        const float* rhsIn = r.rhsIn_.data();
        if (SameBits(diagIn[q] - lower[q - 1] * diag[q - 1], diagIn[q]) &&
            SameBits(rhsIn[q] - lower[q - 1] * rhs[q - 1], rhsIn[q]))
            continue;
        std::copy(diagIn + q, diagIn + start[b + 1], diag + q);
        std::copy(rhsIn + q, rhsIn + start[b + 1], rhs + q);
        float pd = diag[q - 1], pr = rhs[q - 1];
        for (size_t row = q; row < start[b + 1]; ++row) EliminateRow(diag, upper, lower, rhs, m, row, false, pd, pr);
    }
    Substitute(diag, rhs, dl, start, blocks);
    // The same for the back substitution, whose blocks' last rows did not take in the row after them.
    for (size_t b = blocks - 1; b-- > 0;) {
        const size_t q = start[b + 1] - 1;
        const float exact = rhs[q] - diag[q] * dl[q + 1];
        if (SameBits(exact, dl[q])) continue;
        dl[q] = exact;
        for (size_t row = q; row-- > start[b];) dl[row] = rhs[row] - diag[row] * dl[row + 1];
    }

    float* lambda = r.lambda_.data();
    for (i = 0; i + 4 <= m; i += 4) Store(&lambda[i], Load<F4>(&lambda[i]) + Load<F4>(&dl[i]));
    for (; i < m; ++i) lambda[i] += dl[i];
    // The end particles have one segment each.
    const float first = W[0] * dl[0], last = W[m] * dl[m - 1];
    l.x[0] += l.nx[0] * first;
    l.y[0] += l.ny[0] * first;
    l.z[0] += l.nz[0] * first;
    l.x[m] -= l.nx[m - 1] * last;
    l.y[m] -= l.ny[m - 1] * last;
    l.z[m] -= l.nz[m - 1] * last;
    F4 most4 = Splat<F4>(0);
    float moved =
        std::max({std::fabs(l.nx[0] * first), std::fabs(l.ny[0] * first), std::fabs(l.nz[0] * first),
                  std::fabs(l.nx[m - 1] * last), std::fabs(l.ny[m - 1] * last), std::fabs(l.nz[m - 1] * last)});
    size_t p = 1;
    for (; p + 4 <= m; p += 4) Move<F4>(l, W, dl, p, most4);
    for (; p < m; ++p) Move<float>(l, W, dl, p, moved);
    moved = std::max({moved, most4[0], most4[1], most4[2], most4[3]});
    // Slack stretches are drawn in straight towards their ends, as an elastic band would be (their
    // speed kept: the pull is a shape, not a push).
    if (r.slackSmoothing_ > 0 && AnySlack(l.slack.data(), m))
        for (size_t k = 1; k < m; ++k) {
            if (l.slack[k - 1] == 0 || l.slack[k] == 0 || r.w_[k] == 0) continue;
            const float s = r.slackSmoothing_;
            const float dx = ((l.x[k - 1] + l.x[k + 1]) * 0.5f - l.x[k]) * s,
                        dy = ((l.y[k - 1] + l.y[k + 1]) * 0.5f - l.y[k]) * s,
                        dz = ((l.z[k - 1] + l.z[k + 1]) * 0.5f - l.z[k]) * s;
            l.x[k] += dx;
            l.y[k] += dy;
            l.z[k] += dz;
            moved = std::max({moved, std::fabs(dx), std::fabs(dy), std::fabs(dz)});
            l.px[k] += dx;
            l.py[k] += dy;
            l.pz[k] += dz;
            r.prev_[k] += Vec3{dx, dy, dz};
        }
    r.lanesState_ = Rope::kLanesAhead;
    return moved;
}

void RopeSolver::SyncParticles(Rope& r) {
    if (r.lanesState_ != Rope::kLanesAhead) return;
    const RopeLanes& l = r.lanes_;
    for (size_t k = 0; k < r.x_.size(); ++k) r.x_[k] = {l.x[k], l.y[k], l.z[k]};
    r.lanesState_ = Rope::kLanesSame;
}

bool RopeSolver::RopesStillUnder(const Ball& b) const {
    bool any = false;
    for (const Rope* r : ropes_) {
        bool holds = std::any_of(r->touchingNow_.begin(), r->touchingNow_.end(),
                                 [&](const Ref<Rigidbody>& rb) { return rb.Get() == b.raw; });
        if (!holds) continue;
        any = true;
        for (int i = 0; i < 3; ++i)
            if ((r->pinTo_[i] - r->pinFrom_[i]).SqrLength() > 1e-12f) return false;
    }
    return any;
}

void RopeSolver::EndStep(float dt) {
    for (Ball& b : balls_) {
        Stamp* st = nullptr;
        for (Stamp& s : stamps_)
            if (s.body.Get() == b.raw) st = &s;
        if (!b.touched) {
            if (st) st->stillSteps = 0;
            continue;
        }
        // The world integrates v += a dt, then x += v dt: give it the velocity that lands on the solve.
        b.landing = (b.pos - b.start) / dt;
        // A ball that has only crept for a while in ropes that do not move is at rest: hold it, so it
        // does not wander along the rope's dent for ever.
        if (st && sleepSteps_ > 0) {
            bool still = b.landing.Length() < sleepSpeed_ && RopesStillUnder(b);
            st->stillSteps = still ? st->stillSteps + 1 : 0;
            if (st->stillSteps >= sleepSteps_) {
                b.pos = b.start;
                b.landing = {};
            }
        }
        Vec3 set = b.landing - b.accel * dt;
        b.raw->body_->setLinearVelocity(btVector3(set.x, set.y, 0));
    }
    // Contact-enter notices for the ropes' objects.
    for (Rope* r : ropes_) {
        for (const Ref<Rigidbody>& now : r->touchingNow_) {
            Rigidbody* rb = now.Get();
            if (!rb || r->IsTouching(rb)) continue;
            Vec3 c = rb->GetTransform().Position();
            Vec3 q = c;
            float best = 1e30f;
            for (size_t i = 0; i + 1 < r->x_.size(); ++i) {
                Vec3 a = r->x_[i], ab = r->x_[i + 1] - a;
                float l2 = ab.SqrLength();
                float t = l2 > 0 ? Mathf::Clamp01(Vec3::Dot(c - a, ab) / l2) : 0;
                Vec3 p = a + ab * t;
                if ((c - p).SqrLength() < best) best = (c - p).SqrLength(), q = p;
            }
            Vec3 n = (q - c).Normalized();  // from the ball into the rope
            float radius = 0;
            for (const Ball& b : balls_)
                if (b.raw == rb) radius = b.radius;
            notices_.push_back({Ref<Rope>(r), now, n, c + n * radius, -rb->Velocity()});
        }
        if (PhysicsWorld::costs)
            (r->touchingNow_.empty() ? PhysicsWorld::costs->idle : PhysicsWorld::costs->carrying) += r->cost_;
        SleepIfQuiet(*r, dt);
        r->touching_.swap(r->touchingNow_);
    }
}

namespace {

// Whether the box lo-hi, grown by m, overlaps the box boxMin-boxMax in the plane.
bool PlaneBoxesMeet(Vec3 lo, Vec3 hi, Vec3 boxMin, Vec3 boxMax, float m) {
    return lo.x - m <= boxMax.x && hi.x + m >= boxMin.x && lo.y - m <= boxMax.y && hi.y + m >= boxMin.y;
}

}  // namespace

bool RopeSolver::Overlaps(Vec3 lo, Vec3 hi, const Rope& r, float m) {
    return PlaneBoxesMeet(lo, hi, r.boundsMin_, r.boundsMax_, m);
}

void RopeSolver::PieceBoxes(Rope& r, float dt) {
    const size_t n = r.x_.size();
    const size_t per = (n + Rope::kPieces - 1) / Rope::kPieces;
    int32_t k = 0;
    for (size_t first = 0; first < n; first += per, ++k) {
        const size_t end = std::min(n, first + per + 1);  // a piece shares its last particle with the next
        Vec3 lo = r.x_[first], hi = lo;
        for (size_t i = first; i < end; ++i) {
            const Vec3 p = r.x_[i], q = p + r.v_[i] * dt;
            lo = {std::min({lo.x, p.x, q.x}), std::min({lo.y, p.y, q.y}), 0};
            hi = {std::max({hi.x, p.x, q.x}), std::max({hi.y, p.y, q.y}), 0};
        }
        r.pieceMin_[k] = lo;
        r.pieceMax_[k] = hi;
    }
    r.pieceCount_ = k;
    // The pins' targets join the pieces their particles are in.
    const size_t pinned[3] = {0, n - 1, r.controlIndex_ >= 0 ? static_cast<size_t>(r.controlIndex_) : 0};
    for (int i = 0; i < 3; ++i) {
        const size_t piece = std::min(pinned[i] / per, static_cast<size_t>(k - 1));
        const Vec3 p = r.pinTo_[i];
        Vec3& lo = r.pieceMin_[piece];
        Vec3& hi = r.pieceMax_[piece];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
    }
}

bool RopeSolver::NearPieces(Vec3 lo, Vec3 hi, const Rope& r, float m) {
    for (int32_t k = 0; k < r.pieceCount_; ++k)
        if (PlaneBoxesMeet(lo, hi, r.pieceMin_[k], r.pieceMax_[k], m)) return true;
    return false;
}

bool RopeSolver::Near(const Ball& b, const Rope& r, float margin) {
    return Overlaps(b.lo, b.hi, r, b.radius + r.thickness_ + kReachMargin + margin);
}

void RopeSolver::WakeOrKeepAsleep(Rope& r) {
    for (const Ball& b : balls_) {
        if (Near(b, r, kWakeMargin)) {
            // Its pieces' boxes are those of its last awake step: it is solved with the balls in this one.
            r.Wake();
            r.ballClose_ = true;
            return;
        }
    }
    ForgetPassing(r);
}

void RopeSolver::ForgetPassing(Rope& r) {
    if (!r.passing_.empty())
        for (const Ball& b : balls_)
            r.passing_.erase(std::remove_if(r.passing_.begin(), r.passing_.end(),
                                            [&](const Ref<Rigidbody>& rb) { return rb.Get() == b.raw; }),
                             r.passing_.end());
}

void RopeSolver::SleepIfQuiet(Rope& r, float dt) {
    if (!r.bound_ || r.asleep_ || r.easing_ || ropeSleepSteps_ <= 0) return;
    bool quiet = r.touchingNow_.empty() && !r.pinsMoved_;
    for (size_t i = 0; quiet && i < balls_.size(); ++i) quiet = !Near(balls_[i], r, kSleepMargin);
    if (quiet && !r.ballNear_ && ropeEaseTime_ > 0 && r.hasRest_ && r.AtRestPins()) {
        bool close = true;
        const float speed2 = ropeEaseSpeed_ * ropeEaseSpeed_, reach2 = ropeEaseReach_ * ropeEaseReach_;
        for (size_t i = 0; close && i < r.x_.size(); ++i)
            close = r.v_[i].SqrLength() <= speed2 && (r.x_[i] - r.restShape_[i]).SqrLength() <= reach2;
        if (close) {
            r.StartEase(ropeEaseTime_);
            return;
        }
    }
    const float limit = ropeSleepSpeed_ * dt;
    for (size_t i = 0; quiet && i < r.x_.size(); ++i) quiet = (r.x_[i] - r.stepStart_[i]).SqrLength() <= limit * limit;
    r.stillSteps_ = quiet ? r.stillSteps_ + 1 : 0;
    if (r.stillSteps_ < ropeSleepSteps_) return;
    r.asleep_ = true;
    std::fill(r.v_.begin(), r.v_.end(), Vec3{});
    // The first rest at these pins is kept: a later one may still be a little bent.
    if (!r.hasRest_ || !r.AtRestPins()) r.KeepRest();
}

void RopeSolver::AfterWorldStep() {
    for (size_t i = 0; i < notices_.size(); ++i) {
        Notice n = notices_[i];
        Rope* rope = n.rope.Get();
        Rigidbody* rb = n.body.Get();
        if (!rope || !rb) continue;
        rope->BodyEntered.Raise(rb);
        if (!rope->Alive() || !rb->Alive()) continue;
        Collision c;
        c.rigidbody = rb;
        c.gameObject = rb->GetGameObject();
        for (Collider* col : rb->colliders_)
            if (dynamic_cast<SphereCollider*>(col)) c.collider = col;
        c.normal = n.normal;  // from the ball into the rope
        c.point = n.point;
        c.relativeVelocity = n.velocity;
        GameObject* o = rope->GetGameObject();
        const auto& cs = o->Components();
        for (size_t k = 0; k < cs.size(); ++k) {
            Component* comp = cs[k].get();
            if (!comp->Alive() || !comp->IsActiveAndEnabled()) continue;
            try {
                comp->OnContact(c);
            } catch (const std::exception& ex) {
                Log::Error(std::string(comp->TypeName()) + ".OnContact failed: " + ex.what());
            }
            if (!o->Alive()) break;
        }
    }
    notices_.clear();
}

}  // namespace hop
