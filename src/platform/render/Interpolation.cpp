#include "platform/render/Interpolation.h"

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

namespace {
Vec3 PlaceEmitter(const GameObject* emitter, Vec3 world) { return RenderInterpolation::Instance().DrawnPoint(emitter, world); }

const StartupRegistrar kInstall(StartupPhase::BeforeSceneLoad, [] {
    Engine::AddSystem(&RenderInterpolation::Instance());
    ParticleSystem::SetEmitterPlacement(&PlaceEmitter);
});

// A step longer than this is a jump (a reset or a teleport), not motion to spread over a frame.
constexpr float kMaxStepDistance = 1.5f;

bool Near(Vec3 a, Vec3 b) { return (a - b).Length() < 1e-4f; }
bool Near(Quat a, Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 1 - 1e-6f; }
}  // namespace

bool RenderInterpolation::enabled = true;

RenderInterpolation& RenderInterpolation::Instance() {
    static RenderInterpolation system;
    return system;
}

void RenderInterpolation::PhysicsStep(float) {
    Scene* scene = Engine::ActiveScene();
    if (!scene) return;
    ++step_;
    static std::vector<Rigidbody*> bodies;
    bodies.clear();
    scene->FindAll(bodies);
    for (Rigidbody* body : bodies) {
        GameObject* obj = body->gameObject();
        const Transform& t = obj->transform();
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        auto [it, added] = entries_.try_emplace(obj);
        Entry& e = it->second;
        if (added || e.object.Get() != obj || e.step != step_ - 1) {
            e.object = obj;
            e.prevPos = p;
            e.prevRot = q;
        } else {
            e.prevPos = e.curPos;
            e.prevRot = e.curRot;
        }
        e.curPos = p;
        e.curRot = q;
        e.step = step_;
    }
    // Bodies gone or off since the last step.
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->second.step == step_ ? std::next(it) : entries_.erase(it);
}

bool RenderInterpolation::PoseOf(const GameObject* key, const Entry& e, float f, DrawnPose& pose) {
    GameObject* obj = e.object.Get();
    if (!obj || obj != key) return false;
    const Transform& t = obj->transform();
    Vec3 p = t.Position();
    Quat q = t.Rotation();
    // Moved since the step, or jumped in it: drawn where it is.
    if (!Near(p, e.curPos) || !Near(q, e.curRot)) return false;
    if ((e.curPos - e.prevPos).Length() > kMaxStepDistance) return false;
    pose.from = p;
    pose.to = Vec3::Lerp(e.prevPos, e.curPos, f);
    pose.turn = Quat::Slerp(e.prevRot, e.curRot, f) * q.Inverse();
    pose.moved = !Near(pose.to, p) || !Near(pose.turn, Quat{});
    return pose.moved;
}

void RenderInterpolation::Prepare() {
    poses_.clear();
    if (!enabled) return;
    const float f = Time::StepFraction();
    for (auto& [key, e] : entries_) {
        DrawnPose pose;
        if (PoseOf(key, e, f, pose)) poses_.emplace(key, pose);
    }
}

Vec3 RenderInterpolation::DrawnPoint(const GameObject* obj, Vec3 world) const {
    if (!enabled || Time::InFixedStep() || entries_.empty()) return world;
    for (const GameObject* o = obj; o;) {
        auto it = entries_.find(o);
        DrawnPose pose;
        if (it != entries_.end() && PoseOf(o, it->second, Time::StepFraction(), pose)) return pose(world);
        const Transform* parent = o->transform().Parent();
        o = parent ? parent->gameObject() : nullptr;
    }
    return world;
}

const DrawnPose& RenderInterpolation::PoseFor(const GameObject* obj) const {
    static const DrawnPose kNone;
    if (poses_.empty()) return kNone;
    for (const GameObject* o = obj; o;) {
        auto it = poses_.find(o);
        if (it != poses_.end()) return it->second;
        const Transform* parent = o->transform().Parent();
        o = parent ? parent->gameObject() : nullptr;
    }
    return kNone;
}

}  // namespace hop
