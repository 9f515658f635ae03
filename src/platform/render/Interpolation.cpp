#include "platform/render/Interpolation.h"

#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

namespace {
const StartupRegistrar kInstall(StartupPhase::BeforeSceneLoad,
                                [] { Engine::AddSystem(&RenderInterpolation::Instance()); });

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

void RenderInterpolation::Prepare() {
    poses_.clear();
    if (!enabled) return;
    const float f = Time::StepFraction();
    for (auto& [key, e] : entries_) {
        GameObject* obj = e.object.Get();
        if (!obj || obj != key) continue;
        const Transform& t = obj->transform();
        Vec3 p = t.Position();
        Quat q = t.Rotation();
        // Moved since the step, or jumped in it: drawn where it is.
        if (!Near(p, e.curPos) || !Near(q, e.curRot)) continue;
        if ((e.curPos - e.prevPos).Length() > kMaxStepDistance) continue;
        DrawnPose pose;
        pose.from = p;
        pose.to = Vec3::Lerp(e.prevPos, e.curPos, f);
        pose.turn = Quat::Slerp(e.prevRot, e.curRot, f) * q.Inverse();
        pose.moved = !Near(pose.to, p) || !Near(pose.turn, Quat{});
        if (pose.moved) poses_.emplace(key, pose);
    }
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
