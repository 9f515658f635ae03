#pragma once
// Rigidbody: a simulated (dynamic) or script-moved (kinematic) body. Its shape is made of the solid
// colliders on its object and on descendants without a nearer body. Play is in the x-y plane: a body
// moves only in x and y and turns only about z. A dynamic body's transform is written every step;
// a kinematic body follows its transform (tweens, SetPosition) every step.

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btRigidBody;
class btCompoundShape;

namespace hop {

class Collider;
class PhysicsWorld;
namespace physics_detail {
class DynamicsWorld;
}

enum class ForceMode {
    Force,           // mass * distance / time^2, over the next step
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, ignoring mass
    Acceleration,    // distance / time^2, over the next step, ignoring mass
};

class Rigidbody : public Component {
public:
    HOP_COMPONENT(Rigidbody)
    Rigidbody();
    ~Rigidbody() override;

    void Fields(FieldVisitor& v) override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    bool IsKinematic() const { return isKinematic_; }
    // A switch either way stops the body: a kinematic body moves only as it is moved, and one made
    // dynamic again starts at rest.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    // Linear and angular drag per second: each step v *= max(0, 1 - drag * dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
    // Continuous collision for fast bodies (a swept sphere), on by default.
    bool ContinuousCollision() const { return continuous_; }
    void SetContinuousCollision(bool on);

    // World placement of the body's object. SetPosition / SetRotation teleport at once (the transform
    // moves too); MovePosition / MoveRotation move a kinematic body there over the next step, so that
    // what it pushes on the way is pushed. On a dynamic body the Move forms teleport.
    Vec3 Position() const;
    void SetPosition(Vec3 position);
    Quat Rotation() const;
    void SetRotation(Quat rotation);
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    // World velocity (units per second) and spin (radians per second, about z). A kinematic body
    // reads the velocity of its last move; setting it has no effect.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 angularVelocity);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Torque about the world axes; Force and Acceleration act over the next step only.
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

    // Centre of mass in the object's local frame: from the colliders unless set.
    Vec3 CenterOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(Vec3 local);
    void ResetCenterOfMass();
    // Diagonal inertia tensor in the body frame: from the colliders and mass unless set.
    Vec3 InertiaTensor() const { return inertia_; }
    void SetInertiaTensor(Vec3 inertia);
    void ResetInertiaTensor();

    // Bumped whenever game code replaces or kicks the velocity (SetVelocity, impulses, velocity
    // changes): the rope uses it to tell a launch from a bounce.
    uint32_t VelocityStamp() const { return velocityStamp_; }
    // Solid colliders that make up the body's shape.
    size_t AttachedColliderCount() const { return colliders_.size(); }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    friend class RopeSolver;
    friend class physics_detail::DynamicsWorld;
    void Build();  // (re)creates the Bullet shape from the attached colliders and (re)enters the world
    void UpdateMassProperties();
    void Wake();
    void ApplyFlags();
    void UpdateCcd();
    void SyncColliders();
    void AttachCollider(Collider* c);
    void DetachCollider(Collider* c);
    void Teleport(Vec3 p, Quat q);

    float mass_ = 1;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool continuous_ = true;

    Vec3 centerOfMass_;
    bool customCenterOfMass_ = false;
    Vec3 inertia_{1, 1, 1};
    bool customInertia_ = false;
    uint32_t velocityStamp_ = 0;

    // World bookkeeping.
    btRigidBody* body_ = nullptr;
    btCompoundShape* shape_ = nullptr;
    std::vector<Collider*> colliders_;  // solid colliders, in compound child order
    bool inWorld_ = false;
    bool shapeDirty_ = true;
    bool direct_ = false;   // the one collider's own shape, not a compound
    Vec3 writtenPosition_;  // placement last written to / read from the transform
    Quat writtenRotation_;
    Vec3 movePosition_;
    Quat moveRotation_;
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    Vec3 stepStartVelocity_;
    // Solid contacts of the last step: a point on the other surface and the normal into this body.
    static constexpr int kMaxPlanes = 4;
    int32_t planeCount_ = 0;
    Vec3 planePoint_[kMaxPlanes];
    Vec3 planeNormal_[kMaxPlanes];
    float planeDepth_[kMaxPlanes] = {};
    Vec3 pendingForce_;
    Vec3 pendingTorque_;
    int32_t listIndex_ = -1;
    // The velocities Bullet gives a kinematic body that stayed where it was over a step: worked out once
    // for its Bullet transform's bits and the step length, then reused while both are the same.
    struct KinematicRest {
        alignas(16) float at[16];
        alignas(16) float linear[4];
        alignas(16) float angular[4];
        float step = 0;
        bool valid = false;
    } kinematicRest_;
};

}  // namespace hop
