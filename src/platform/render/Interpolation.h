#pragma once
// Drawing between physics steps. Bodies move in fixed steps of 0.02 s while frames come every
// 1/60 s, so a body drawn at its step pose advances by zero or one step per frame and the camera
// following the ball beats visibly. After each step this system keeps every body's last two poses;
// the drawing places a body (and everything under it) between them by Time::StepFraction(). It
// changes only what is drawn, never a transform. A body moved outside the steps (a reset, a
// teleport) is drawn where it is.

#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace hop {

class GameObject;

// World points of an interpolated object's subtree to their drawn places.
struct DrawnPose {
    Vec3 from;      // the body's world position now
    Vec3 to;        // where it is drawn
    Quat turn;      // rotation from its world rotation now to the drawn one
    bool moved = false;
    Vec3 operator()(Vec3 world) const { return moved ? to + turn * (world - from) : world; }
};

class RenderInterpolation final : public EngineSystem {
public:
    static RenderInterpolation& Instance();
    RenderInterpolation() { order = 50; }  // after the physics world has written the poses

    void PhysicsStep(float fixedDelta) override;
    void OnSceneUnload() override { entries_.clear(); }

    // Gathers this frame's drawn poses; call once before drawing.
    void Prepare();
    // The drawn pose of obj's nearest interpolated ancestor (itself included); identity when none.
    const DrawnPose& PoseFor(const GameObject* obj) const;

    // Where a world point of obj's subtree is drawn this frame, worked out from the step poses without
    // Prepare (for emitters placing particles in the frame hooks); the point itself inside a step.
    Vec3 DrawnPoint(const GameObject* obj, Vec3 world) const;

    // Off: every body is drawn at its step pose.
    static bool enabled;

private:
    struct Entry {
        Ref<GameObject> object;
        Vec3 prevPos, curPos;
        Quat prevRot, curRot;
        int64_t step = 0;
    };
    // The drawn pose of one entry at step fraction f; false when it is drawn where it is.
    static bool PoseOf(const GameObject* key, const Entry& e, float f, DrawnPose& pose);

    std::unordered_map<const GameObject*, Entry> entries_;
    std::unordered_map<const GameObject*, DrawnPose> poses_;
    int64_t step_ = 0;
};

}  // namespace hop
