/*
 * Keeps a rope's settings and state, lays its particles out between the pins and moves it into and
 * out of rest, while the RopeSolver, a friend, steps it directly on the private arrays. Changing
 * the pins, particle count or rest length only clears bound_; Bind then rebuilds the arrays and
 * the shape. Attach, OnEnabled and OnDisabled keep registered_ in step with the solver's list.
 * KeepRest remembers a rest shape, StartEase and AdvanceEase bring the particles back to it and to
 * sleep, and Wake ends both.
 */
#include "platform/rope/Rope.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rope/RopeSolver.h"

namespace hop {

HOP_REGISTER_COMPONENT(Rope);

Rope::Rope() = default;

// Leaves the solver's list if the rope is still in it.
Rope::~Rope() {
    if (RopeSolver* s = solver_.RawUnchecked(); s && registered_ && solver_) s->Remove(this);
}

void Rope::Fields(FieldVisitor& v) {
    // The visitor may write to the fields, so the old values are kept to tell whether the shape
    // must be rebuilt.
    int32_t n = particleCount_;
    float scale = restLengthScale_;
    v("solver", solver_);
    v("startPin", startPin_);
    v("endPin", endPin_);
    v("controlPin", controlPin_);
    v("particleCount", particleCount_);
    v("restLengthScale", restLengthScale_);
    v("compliance", compliance_);
    v("damping", damping_);
    v("stretchDamping", stretchDamping_);
    v("thickness", thickness_);
    v("particleMass", particleMass_);
    v("gravityScale", gravityScale_);
    v("slackSmoothing", slackSmoothing_);
    v("throughPin", throughPin_);
    v("pinFollowSpeed", pinFollowSpeed_);
    v("oneWay", oneWay_);
    // Bind needs two ends and at least one particle between them for the control pin.
    particleCount_ = std::max(particleCount_, 3);
    if (particleMass_ < 1e-4f) particleMass_ = 1e-4f;
    if (n != particleCount_ || scale != restLengthScale_) bound_ = false;
    // Saving only reads the fields, so it leaves a sleeping rope asleep.
    if (v.GetMode() != FieldVisitor::Mode::Save) Wake();
}

void Rope::Attach(RopeSolver* solver) {
    RopeSolver* old = solver_.Get();
    // An active rope that has this solver but is not in its list yet still goes on to be added.
    if (old == solver && (registered_ || !IsActiveAndEnabled())) return;
    if (old && registered_) old->Remove(this);
    registered_ = false;
    solver_ = solver;
    // An inactive rope only remembers the solver; OnEnabled adds it later.
    if (solver && IsActiveAndEnabled()) {
        solver->Add(this);
        registered_ = true;
    }
}

void Rope::OnEnabled() {
    if (!solver_) {
        if (Scene* sc = GetGameObject()->GetScene()) solver_ = sc->FindFirst<RopeSolver>();
    }
    // Testing registered_ keeps a rope that Attach has already added from being added twice.
    if (RopeSolver* s = solver_.Get(); s && !registered_) {
        s->Add(this);
        registered_ = true;
    }
}

void Rope::OnDisabled() {
    if (RopeSolver* s = solver_.Get(); s && registered_) s->Remove(this);
    // Not stepped while off: drawn as it is, not between the shapes of a step long gone.
    stepStart_ = x_;
    registered_ = false;
    touching_.clear();
    passing_.clear();
}

// Safe to follow an earlier disable: registered_ is false by then, so the rope is not removed
// again.
void Rope::OnDestroyed() { OnDisabled(); }

void Rope::SetPins(GameObject* start, GameObject* end, Rigidbody* control) {
    startPin_ = start;
    endPin_ = end;
    controlPin_ = control;
    bound_ = false;
}

void Rope::SetParticleCount(int32_t n) {
    particleCount_ = std::max(n, 3);
    bound_ = false;
}

void Rope::SetRestLengthScale(float s) {
    restLengthScale_ = std::max(s, 0.1f);
    bound_ = false;
}

Vec3 Rope::Position() const { return GetTransform().Position(); }

// Rebuilds at once instead of at the next step. Without both end pins the rope stays unbound.
void Rope::Rebind() {
    bound_ = false;
    Bind();
}

// Both end pins must exist; Bind checks that first. All positions are flattened to z = 0, and
// without a control pin c is the midpoint.
void Rope::PinTargets(Vec3& a, Vec3& b, Vec3& c) const {
    a = startPin_->GetTransform().Position();
    b = endPin_->GetTransform().Position();
    a.z = b.z = 0;
    if (Rigidbody* pin = controlPin_.Get()) {
        c = pin->GetTransform().Position();
        c.z = 0;
    } else {
        c = (a + b) * 0.5f;
    }
}

bool Rope::Bind() {
    // Returning before anything is touched leaves the old particles in place while a pin is
    // missing.
    if (!startPin_ || !endPin_) return false;
    Vec3 a, b, c;
    PinTargets(a, b, c);
    const int n = std::max(particleCount_, 3);
    x_.assign(static_cast<size_t>(n), Vec3{});
    prev_.assign(x_.size(), Vec3{});
    v_.assign(x_.size(), Vec3{});
    // These are inverse masses: 0.02 gives 50, and 0 marks a particle that the solver must not
    // move.
    w_.assign(x_.size(), 1.0f / particleMass_);
    rest_.assign(x_.size() - 1, 0.0f);
    lambda_.assign(rest_.size(), 0.0f);
    extraMass_.assign(x_.size(), 0.0f);
    extraMassSet_ = false;
    chainBlocks_ = 0;
    weight_.assign(x_.size(), 0.0f);
    diag_.assign(rest_.size(), 0.0f);
    upper_.assign(rest_.size(), 0.0f);
    lower_.assign(rest_.size(), 0.0f);
    rhs_.assign(rest_.size(), 0.0f);
    diagIn_.assign(rest_.size(), 0.0f);
    rhsIn_.assign(rest_.size(), 0.0f);
    dl_.assign(rest_.size(), 0.0f);
    lanesState_ = kLanesStale;
    for (auto* v :
         {&lanes_.x, &lanes_.y, &lanes_.z, &lanes_.px, &lanes_.py, &lanes_.pz, &lanes_.ux, &lanes_.uy, &lanes_.uz})
        v->assign(x_.size(), 0.0f);
    for (auto* v : {&lanes_.nx, &lanes_.ny, &lanes_.nz, &lanes_.len, &lanes_.slack}) v->assign(rest_.size(), 0.0f);
    if (controlPin_) {
        float l1 = (c - a).Length(), l2 = (b - c).Length();
        // Shares the segments by length: 25 particles with halves of 1 and 3 give 24 * 1 / 4, so
        // particle 6 is bound to the pin. The clamp leaves a segment on either side, which also
        // keeps both interpolations below from dividing by zero.
        int k = l1 + l2 > 0 ? static_cast<int>(std::lround(static_cast<float>(n - 1) * l1 / (l1 + l2))) : (n - 1) / 2;
        k = std::clamp(k, 1, n - 2);
        for (int i = 0; i <= k; ++i)
            x_[static_cast<size_t>(i)] = Vec3::Lerp(a, c, static_cast<float>(i) / static_cast<float>(k));
        for (int i = k; i < n; ++i)
            x_[static_cast<size_t>(i)] = Vec3::Lerp(c, b, static_cast<float>(i - k) / static_cast<float>(n - 1 - k));
        controlIndex_ = k;
        w_[static_cast<size_t>(k)] = 0;
    } else {
        for (int i = 0; i < n; ++i)
            x_[static_cast<size_t>(i)] = Vec3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
        controlIndex_ = -1;
    }
    w_.front() = w_.back() = 0;
    wFree_.resize(w_.size());
    // Rounding can make the double reciprocal differ from w in its last bit, so this is no plain
    // copy. Pinned particles stay at 0 instead of dividing by it.
    for (size_t i = 0; i < w_.size(); ++i) wFree_[i] = w_[i] == 0 ? 0.0f : 1.0f / (1.0f / w_[i]);
    restTotal_ = 0;
    for (size_t i = 0; i + 1 < x_.size(); ++i) {
        // A 0.2 segment at scale 1.1 may grow to 0.22 before it pulls, which is what lets the rope
        // sag.
        rest_[i] = (x_[i + 1] - x_[i]).Length() * restLengthScale_;
        restTotal_ += rest_[i];
    }
    prev_ = x_;
    stepStart_ = x_;
    // Start and goal are equal, so a fresh rope sees no pin movement.
    pinFrom_[0] = pinTo_[0] = a;
    pinFrom_[1] = pinTo_[1] = b;
    pinFrom_[2] = pinTo_[2] = c;
    touching_.reserve(4);
    touchingNow_.reserve(4);
    ignores_.reserve(4);
    passing_.reserve(4);
    restShape_.assign(x_.size(), Vec3{});
    easeFrom_.assign(x_.size(), Vec3{});
    easeVel_.assign(x_.size(), Vec3{});
    // Must come before Wake, which would otherwise hand over the velocities of an ease that
    // belonged to the old shape.
    easing_ = false;
    bound_ = true;
    Wake();
    // Weightless and with every segment at its rest length, the rope is laid out at rest.
    hasRest_ = false;
    if (gravityScale_ == 0 && restLengthScale_ == 1) KeepRest();
    return true;
}

void Rope::Wake() {
    if (easing_) {
        // The solver goes on from where the ease has brought the particles, at the ease's speed.
        for (size_t i = 0; i < x_.size(); ++i) v_[i] = w_[i] == 0 ? Vec3{} : EaseVelocity(i);
        prev_ = x_;  // same size: no allocation
        // The particles and velocities here are now the newest, so the solver's lanes have to be
        // filled again.
        lanesState_ = kLanesStale;
        easing_ = false;
    }
    asleep_ = false;
    stillSteps_ = 0;
}

// Copies into an array Bind has already sized. The pins are remembered too, because the shape only
// fits while they stay there.
void Rope::KeepRest() {
    std::copy(x_.begin(), x_.end(), restShape_.begin());
    for (int i = 0; i < 3; ++i) restPins_[i] = pinTo_[i];
    hasRest_ = true;
}

bool Rope::AtRestPins() const {
    // Compared as squares to save the root; a pin may drift by a hundred-thousandth of a unit and
    // still count as unmoved.
    constexpr float kSame = 1e-5f;
    for (int i = 0; i < 3; ++i)
        if ((pinTo_[i] - restPins_[i]).SqrLength() > kSame * kSame) return false;
    return true;
}

// The duration must be above zero, since the ease divides by it. Pinned particles start without
// speed so that they do not swing off their pins.
void Rope::StartEase(float duration) {
    std::copy(x_.begin(), x_.end(), easeFrom_.begin());
    for (size_t i = 0; i < x_.size(); ++i) easeVel_[i] = w_[i] == 0 ? Vec3{} : v_[i];
    easeElapsed_ = 0;
    easeDuration_ = duration;
    easing_ = true;
}

// The ease is a cubic from where the particles were, at the speed they had, to the rest shape, where
// they arrive at rest: no jump in place or speed at either end.
Vec3 Rope::EaseVelocity(size_t i) const {
    const float s = Mathf::Clamp01(easeElapsed_ / easeDuration_);
    // Slopes of the two cubic weights. At s = 0 they are 0 and 1, leaving the starting velocity;
    // at s = 1 both are 0, so the particle arrives at rest.
    const float d00 = 6 * s * s - 6 * s, d10 = 3 * s * s - 4 * s + 1;
    return (easeFrom_[i] - restShape_[i]) * (d00 / easeDuration_) + easeVel_[i] * d10;
}

void Rope::AdvanceEase(float dt) {
    easeElapsed_ += dt;
    if (easeElapsed_ >= easeDuration_) {
        // Copies the rest shape itself rather than evaluating the cubic at its end, so no rounding
        // error is left in a sleeping rope.
        std::copy(restShape_.begin(), restShape_.end(), x_.begin());
        std::fill(v_.begin(), v_.end(), Vec3{});
        lanesState_ = kLanesStale;
        easing_ = false;
        asleep_ = true;
        return;
    }
    const float s = easeElapsed_ / easeDuration_;
    // The first weight falls from 1 to 0 and fades out the offset from rest; the second is 0 at
    // both ends and carries the starting speed. Halfway they are 0.5 and 0.125 times the duration.
    const float h00 = (2 * s - 3) * s * s + 1, h10 = ((s - 2) * s + 1) * s * easeDuration_;
    for (size_t i = 0; i < x_.size(); ++i)
        x_[i] = restShape_[i] + (easeFrom_[i] - restShape_[i]) * h00 + easeVel_[i] * h10;
    lanesState_ = kLanesStale;
}

void Rope::DrawnParticles(float fraction, std::vector<Vec3>& out) const {
    out.resize(x_.size());
    // A particle that moved this far in one step jumped (the rope's pins were moved, not swung).
    constexpr float kMaxStepDistance = 1.5f;
    // A changed particle count also counts as a jump, as there is nothing to pair the particles
    // with. One jumping particle is enough to draw the whole rope as it is, so it is never half
    // blended.
    bool jumped = stepStart_.size() != x_.size();
    for (size_t i = 0; i < x_.size() && !jumped; ++i)
        jumped = (x_[i] - stepStart_[i]).SqrLength() > kMaxStepDistance * kMaxStepDistance;
    if (jumped || fraction >= 1) {
        std::copy(x_.begin(), x_.end(), out.begin());
        return;
    }
    for (size_t i = 0; i < x_.size(); ++i) out[i] = Vec3::Lerp(stepStart_[i], x_[i], fraction);
}

// Nearest point of the centre line to p (p itself without particles).
static Vec3 NearestOnLine(const std::vector<Vec3>& x, Vec3 p) {
    float best = 1e30f;
    Vec3 at = p;
    for (size_t i = 0; i + 1 < x.size(); ++i) {
        Vec3 a = x[i], ab = x[i + 1] - a;
        float l2 = ab.SqrLength();
        // Projects p onto the segment and clamps to its ends; a segment without length uses its
        // first point.
        float t = l2 > 0 ? Mathf::Clamp01(Vec3::Dot(p - a, ab) / l2) : 0;
        Vec3 q = a + ab * t;
        float d2 = (p - q).SqrLength();
        if (d2 < best) {
            best = d2;
            at = q;
        }
    }
    return at;
}

// An unbound rope answers with a huge distance, so it reads as out of reach.
float Rope::DistanceTo(Vec3 p) const { return x_.size() < 2 ? 1e15f : (p - NearestOnLine(x_, p)).Length(); }

Vec3 Rope::AwayFrom(Vec3 p) const {
    Vec3 d = p - NearestOnLine(x_, p);
    float l = d.Length();
    // On the line there is no direction to give, and dividing would blow up, so the result is
    // zero.
    return l > 1e-6f ? d / l : Vec3{};
}

bool Rope::IsTouching(const Rigidbody* body) const {
    for (const auto& r : touching_)
        if (r.Get() == body) return true;
    return false;
}

// With clearAfter equal to steps, the ignore has no chance to end early.
void Rope::IgnoreBodyFor(Rigidbody* body, int32_t steps) { IgnoreBody(body, steps, steps); }

void Rope::IgnoreBody(Rigidbody* body, int32_t steps, int32_t clearAfter) {
    if (!body || steps <= 0) return;
    for (Ignore& ig : ignores_)
        if (ig.body.Get() == body) {
            // Asking again never shortens the wait: with 10 steps left, a request for 5 keeps 10.
            // The elapsed count starts over and the new clearAfter replaces the old.
            ig.steps = std::max(ig.steps, steps);
            ig.elapsed = 0;
            ig.clearAfter = clearAfter;
            return;
        }
    ignores_.push_back({Ref<Rigidbody>(body), steps, 0, clearAfter});
}

bool Rope::IsIgnoring(const Rigidbody* body) const {
    // An entry whose steps have run out no longer counts, even while it is still in the list.
    for (const Ignore& ig : ignores_)
        if (ig.body.Get() == body && ig.steps > 0) return true;
    return false;
}

}  // namespace hop

namespace hop {
bool Rope::IsPassing(const Rigidbody* body) const {
    for (const auto& r : passing_)
        if (r.Get() == body) return true;
    return false;
}
}  // namespace hop
