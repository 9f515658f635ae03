#pragma once
// Drawing between physics steps. Bodies move in fixed steps of 0.02 s while frames come every
// 1/60 s, so a body drawn at its step pose advances by zero or one step per frame and the camera
// following the ball beats visibly. After each step this system keeps every body's last two poses;
// the drawing places a body (and everything under it) between them by Time::StepFraction(). It
// changes only what is drawn, never a transform. A body moved outside the steps (a reset, a
// teleport) is drawn where it is.

#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace hop {

class GameObject;

// World points of an interpolated object's subtree to their drawn places.
struct DrawnPose {
    Vec3 from;  // the body's world position now
    Vec3 to;    // where it is drawn
    Quat turn;  // rotation from its world rotation now to the drawn one
    bool moved = false;
    Vec3 operator()(Vec3 world) const { return moved ? to + turn * (world - from) : world; }
};

class RenderInterpolation final : public EngineSystem {
public:
    static RenderInterpolation& Instance();
    RenderInterpolation() { order = 50; }  // after the physics world has written the poses

    void PhysicsStep(float fixedDelta) override;
    void OnSceneUnload() override;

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
    // One per body's object, kept at the object's slot: lookups walking up a renderer's parents are
    // an index and a generation check, and nothing is allocated once the table has grown.
    struct Entry {
        GameObject* object = nullptr;
        uint32_t gen = 0;
        Vec3 prevPos, curPos;
        Quat prevRot, curRot;
        int64_t step = -1;      // the last step that recorded it
        int64_t prepared = -1;  // the Prepare whose pose it holds
        DrawnPose pose;
    };
    // The live entry of obj (stepped in the last step), or null.
    const Entry* Find(const GameObject* obj) const;
    // The drawn pose of one entry at step fraction f; false when it is drawn where it is.
    static bool PoseOf(const Entry& e, float f, DrawnPose& pose);

    std::vector<Entry> entries_;     // by object slot
    std::vector<uint32_t> stepped_;  // slots recorded in the last step
    int64_t step_ = 0;
    int64_t prepared_ = 0;
};

}  // namespace hop
