/*
 * Records each active body's pose after a physics step and blends the last two for drawing.
 * PhysicsStep fills a table indexed by object slot, Prepare turns its current entries into poses
 * for the frame, and PoseFor hands those out, so Prepare has to run first. DrawnPoint blends on
 * the spot instead. Entries are not wiped between steps or frames: step_ and prepared_ mark which
 * are current, and the generation tells a reused slot from the object recorded there.
 */
#include "platform/render/Interpolation.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

namespace {
Vec3 PlaceEmitter(const GameObject* emitter, Vec3 world) {
    return RenderInterpolation::Instance().DrawnPoint(emitter, world);
}

const StartupRegistrar kInstall(StartupPhase::BeforeSceneLoad, [] {
    Engine::AddSystem(&RenderInterpolation::Instance());
    ParticleSystem::SetEmitterPlacement(&PlaceEmitter);
});

// A step longer than this is a jump (a reset or a teleport), not motion to spread over a frame.
constexpr float kMaxStepDistance = 1.5f;

bool Near(Vec3 a, Vec3 b) { return (a - b).Length() < 1e-4f; }
// q and -q are the same rotation, so the sign of the dot product is dropped.
bool Near(Quat a, Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-6f; }
}  // namespace

bool RenderInterpolation::enabled = true;

RenderInterpolation& RenderInterpolation::Instance() {
    static RenderInterpolation system;
    return system;
}

void RenderInterpolation::OnSceneUnload() {
    entries_.clear();
    stepped_.clear();
}

// The world's own list of enabled bodies: no scan of the scene's components.
void RenderInterpolation::PhysicsStep(float) {
    PhysicsWorld* world = PhysicsWorld::IfExists();
    if (!world || !Engine::ActiveScene()) return;
    ++step_;
    stepped_.clear();
    for (Rigidbody* body : world->Bodies()) {
        GameObject* obj = body->GetGameObject();
        if (!obj->ActiveInHierarchy()) continue;
        const Transform& t = obj->GetTransform();
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        const uint32_t slot = obj->Slot();
        // Growing at least twofold keeps resizes rare: with 6 entries, slot 6 gives 12, not 7. A
        // resize can move the entries, so the reference is taken afterwards.
        if (slot >= entries_.size()) entries_.resize(std::max<size_t>(slot + 1, entries_.size() * 2));
        Entry& e = entries_[slot];
        if (e.step == step_) continue;  // two bodies on one object
        // A new object in the slot, or one that missed a step, has no pose from the step before,
        // so both poses start equal and it does not slide in from an old place. A fresh entry's
        // step of -1 cannot match either, as step_ - 1 is at least 0 here.
        if (e.object != obj || e.gen != obj->Gen() || e.step != step_ - 1) {
            e.object = obj;
            e.gen = obj->Gen();
            e.prevPos = p;
            e.prevRot = q;
        } else {
            e.prevPos = e.curPos;
            e.prevRot = e.curRot;
        }
        e.curPos = p;
        e.curRot = q;
        e.step = step_;
        stepped_.push_back(slot);
    }
}

const RenderInterpolation::Entry* RenderInterpolation::Find(const GameObject* obj) const {
    const uint32_t slot = obj->Slot();
    if (slot >= entries_.size()) return nullptr;
    const Entry& e = entries_[slot];
    return e.step == step_ && e.object == obj && e.gen == obj->Gen() && obj->Alive() ? &e : nullptr;
}

bool RenderInterpolation::PoseOf(const Entry& e, float f, DrawnPose& pose) {
    const Transform& t = e.object->GetTransform();
    Vec3 p = t.Position();
    Quat q = t.Rotation();
    // Moved since the step, or jumped in it: drawn where it is.
    if (!Near(p, e.curPos) || !Near(q, e.curRot)) return false;
    if ((e.curPos - e.prevPos).Length() > kMaxStepDistance) return false;
    // Steps at x = 0 and x = 0.3 with f = 0.5 give to = 0.15, so without rotation a child point at
    // x = 1.3 is drawn at 1.15. turn first undoes the present rotation q, then applies the blended
    // one.
    pose.from = p;
    pose.to = Vec3::Lerp(e.prevPos, e.curPos, f);
    pose.turn = Quat::Slerp(e.prevRot, e.curRot, f) * q.Inverse();
    pose.moved = !Near(pose.to, p) || !Near(pose.turn, Quat{});
    return pose.moved;
}

void RenderInterpolation::Prepare() {
    // Raised even when disabled, so poses of earlier frames stop matching in PoseFor.
    ++prepared_;
    if (!enabled) return;
    const float f = Time::StepFraction();
    for (uint32_t slot : stepped_) {
        Entry& e = entries_[slot];
        // Removed since the step: its memory may already be gone, so the generation is checked first.
        if (Object::Generation(slot) != e.gen) continue;
        if (PoseOf(e, f, e.pose)) e.prepared = prepared_;
    }
}

Vec3 RenderInterpolation::DrawnPoint(const GameObject* obj, Vec3 world) const {
    if (!enabled || Time::InFixedStep() || stepped_.empty()) return world;
    for (const GameObject* o = obj; o;) {
        DrawnPose pose;
        // A body that PoseOf rejects does not end the walk; its ancestors are tried next.
        if (const Entry* e = Find(o); e && PoseOf(*e, Time::StepFraction(), pose)) return pose(world);
        const Transform* parent = o->GetTransform().Parent();
        o = parent ? parent->GetGameObject() : nullptr;
    }
    return world;
}

// The result can point into entries_: a later step, Prepare or scene unload may move, overwrite or
// clear it.
const DrawnPose& RenderInterpolation::PoseFor(const GameObject* obj) const {
    static const DrawnPose kNone;
    if (!enabled || stepped_.empty()) return kNone;
    for (const GameObject* o = obj; o;) {
        if (const Entry* e = Find(o); e && e->prepared == prepared_) return e->pose;
        const Transform* parent = o->GetTransform().Parent();
        o = parent ? parent->GetGameObject() : nullptr;
    }
    return kNone;
}

}  // namespace hop
