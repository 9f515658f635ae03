/*
 * Gives a component one Bullet rigid body and keeps that body in line with the component's
 * Transform, its attached colliders and its settings, with motion held to the XY plane. Attaching
 * or detaching a collider only marks the shape dirty; Wake then rebuilds through Build, which
 * chooses a shape, places the colliders in it, works out mass and flags, and puts the body back
 * into the world. Bullet's body origin is the centre of mass, not the Transform's position, so
 * code that places the body or a child shape has to apply centerOfMass_.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace hop {

HOP_REGISTER_COMPONENT(Rigidbody);

namespace {

// Shape of a body without solid colliders: it moves but touches nothing.
btSphereShape& ProxyShape() {
    // Shared by the bodies that have no colliders, so it must not be deleted with any one of them.
    // Build hands it over through a local pointer and never stores it in shape_, which is what
    // gets deleted.
    static btSphereShape s(0.05f);
    return s;
}

Vec3 Planar(Vec3 v) { return {v.x, v.y, 0}; }

}  // namespace

Rigidbody::Rigidbody() {
    colliders_.reserve(4);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, &ProxyShape());
    body_ = new btRigidBody(info);
    body_->setUserIndex(kKindBody);
    body_->setUserPointer(this);
    body_->setActivationState(DISABLE_DEACTIVATION);
    // Without this flag Bullet overwrites a body's gravity with the world's when the body is
    // added, which would undo useGravity_. ApplyFlags sets gravity for each body instead.
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // The factors scale what the solver may change: no motion along z, and rotation about z only.
    body_->setLinearFactor(btVector3(1, 1, 0));
    body_->setAngularFactor(btVector3(0, 0, 1));
    body_->setDamping(0, 0);
    body_->setFriction(0.5f);
    body_->setRollingFriction(0);
    body_->setRestitution(0);
}

Rigidbody::~Rigidbody() {
    // The body must leave the world before it is deleted, and the compound goes after the body
    // that points to it. Collider shapes are not freed here, since a Bullet compound does not own
    // its children.
    if (inWorld_ && PhysicsWorld::IfExists()) PhysicsWorld::IfExists()->Dynamics().removeRigidBody(body_);
    if (PhysicsWorld* w = PhysicsWorld::IfExists()) w->RemoveBody(this);
    for (Collider* c : colliders_) c->attached_ = nullptr;
    delete body_;
    delete shape_;
}

void Rigidbody::Fields(FieldVisitor& v) {
    bool wasKinematic = isKinematic_;
    v("mass", mass_);
    v("isKinematic", isKinematic_);
    v("useGravity", useGravity_);
    v("drag", drag_);
    v("angularDrag", angularDrag_);
    v("continuous", continuous_);
    if (v.GetMode() != FieldVisitor::Mode::Save && inWorld_) {
        bool k = isKinematic_;
        // The visitor has already overwritten isKinematic_, so SetKinematic would see no change
        // and return early. Restoring the old value first lets it clear the velocities and rebuild
        // the body in its new broadphase group.
        isKinematic_ = wasKinematic;
        SetKinematic(k);
        UpdateMassProperties();
        ApplyFlags();
    }
}

void Rigidbody::OnEnabled() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.AddBody(this);
    writtenPosition_ = GetTransform().Position();
    writtenRotation_ = GetTransform().Rotation();
    // Solid colliders below that have no nearer body move with this one.
    std::vector<Collider*> found;
    GetGameObject()->GetComponentsInChildren<Collider>(found);
    for (Collider* c : found)
        if (c->registered_ && c->GetGameObject()->GetComponentInParent<Rigidbody>() == this) {
            // Attaching afresh makes a collider that was registered earlier choose its body again,
            // now that this one exists.
            c->Detach();
            c->Attach();
        }
    shapeDirty_ = true;
    Wake();
}

void Rigidbody::OnDisabled() {
    PhysicsWorld* w = PhysicsWorld::IfExists();
    if (!w) return;
    if (inWorld_) w->Dynamics().removeRigidBody(body_);
    inWorld_ = false;
    w->RemoveBody(this);
    // Collects both the colliders that point at this body and those in its own list, each once.
    // Working from a copy matters because DetachCollider erases from colliders_. All are detached
    // before any active one is attached again.
    std::vector<Collider*> mine;
    for (Collider* c : w->AllColliders())
        if (c->attached_ == this) mine.push_back(c);
    for (Collider* c : colliders_)
        if (std::find(mine.begin(), mine.end(), c) == mine.end()) mine.push_back(c);
    for (Collider* c : mine) c->Detach();
    colliders_.clear();
    for (Collider* c : mine)
        if (c->Alive() && c->IsActiveAndEnabled()) c->Attach();
}

void Rigidbody::AttachCollider(Collider* c) {
    if (std::find(colliders_.begin(), colliders_.end(), c) == colliders_.end()) colliders_.push_back(c);
    // Only marks the shape, so several attachments in a row cost a single rebuild at the next
    // Wake.
    shapeDirty_ = true;
}

void Rigidbody::DetachCollider(Collider* c) {
    auto it = std::find(colliders_.begin(), colliders_.end(), c);
    if (it == colliders_.end()) return;
    colliders_.erase(it);
    shapeDirty_ = true;
}

void Rigidbody::Wake() {
    if (listIndex_ < 0 || !shapeDirty_) return;
    Build();
}

void Rigidbody::Build() {
    PhysicsWorld& w = PhysicsWorld::Get();
    shapeDirty_ = false;
    // The body comes out while its old shape still exists; its broadphase entry and cached
    // contacts refer to that shape. Adding it again below also applies the new group and mask.
    if (inWorld_) w.Dynamics().removeRigidBody(body_);
    delete shape_;
    shape_ = nullptr;
    btCollisionShape* use = &ProxyShape();
    // One collider at the body's centre is used as it is: Bullet sweeps only convex shapes for
    // continuous collision, and a compound is not one.
    direct_ = false;
    if (colliders_.size() == 1) {
        Collider* c = colliders_[0];
        Quat qi = GetTransform().Rotation().Inverse();
        Vec3 local = qi * (c->GetTransform().TransformPoint(c->center_) - GetTransform().Position());
        Quat rot = qi * c->GetTransform().Rotation();
        float angle = Quat::Angle(rot, Quat::Identity());
        if (local.Length() < 1e-6f && angle < 1e-3f && !customCenterOfMass_) {
            direct_ = true;
            centerOfMass_ = {};
            use = c->shape_;
            // SyncColliders does not write these in the direct case, yet UpdateMassProperties
            // reads the position as the collider's offset from the centre of mass, so it has to be
            // zero here.
            c->writtenPosition_ = {};
            c->writtenRotation_ = Quat::Identity();
        }
    }
    if (!colliders_.empty() && !direct_) {
        shape_ = new btCompoundShape(true, static_cast<int>(colliders_.size()));
        // Child order must match colliders_, because SyncColliders updates children by index. The
        // identity transforms are placeholders until it runs.
        for (Collider* c : colliders_) {
            btTransform t;
            t.setIdentity();
            shape_->addChildShape(t, c->shape_);
        }
        use = shape_;
    }
    body_->setCollisionShape(use);
    for (Collider* c : colliders_) c->appliedScale_ = {0, 0, 0};  // force a child refresh
    SyncColliders();
    UpdateMassProperties();
    ApplyFlags();
    Vec3 p = GetTransform().Position();
    Quat q = GetTransform().Rotation();
    // Moves from the Transform's pose to Bullet's origin. With the Transform at (2, 0, 0) and a
    // centre of mass of (0.5, 0, 0), the body sits at (2.5, 0, 0); turned 90 degrees about z, it
    // sits at (2, 0.5, 0).
    btTransform bt(ToBt(q), ToBt(p));
    btTransform com;
    com.setIdentity();
    com.setOrigin(ToBt(centerOfMass_));
    body_->setWorldTransform(bt * com);
    // Bullet derives a kinematic body's velocity from the gap between this transform and the world
    // transform, so leaving the old one would look like a sudden fast move.
    body_->setInterpolationWorldTransform(bt * com);
    writtenPosition_ = p;
    writtenRotation_ = q;
    int group = isKinematic_ ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter;
    // An empty mask keeps a body without colliders out of every pair. AllFilter has all bits set,
    // so each XOR clears one, and a kinematic body pairs with neither static nor kinematic groups.
    int mask = colliders_.empty() ? 0
                                  : (isKinematic_ ? btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                                        btBroadphaseProxy::KinematicFilter
                                                  : btBroadphaseProxy::AllFilter);
    body_->setUserIndex2(0);  // its box is set by the next step
    w.BeforeAdd();
    w.Dynamics().addRigidBody(body_, group, mask);
    inWorld_ = true;
}

// Brings shapes up to date with collider Transforms that moved or were scaled. A direct shape can
// take a new scale in place but has no child offset to change, so movement off centre marks it for
// a rebuild. In a compound, only children that differ from what was last written are touched.
void Rigidbody::SyncColliders() {
    if (colliders_.empty()) return;
    if (direct_) {
        Collider* c = colliders_[0];
        Vec3 scale = c->GetTransform().LossyScale();
        if (!(scale == c->appliedScale_)) {
            c->shape_->setLocalScaling(ToBt(c->ShapeScaling(scale)));
            c->appliedScale_ = scale;
            body_->setUserIndex2(0);
            UpdateCcd();
        }
        Quat qi = GetTransform().Rotation().Inverse();
        Vec3 local = qi * (c->GetTransform().TransformPoint(c->center_) - GetTransform().Position());
        if (local.Length() > 1e-6f || Quat::Angle(qi * c->GetTransform().Rotation(), Quat::Identity()) > 1e-3f)
            shapeDirty_ = true;  // the collider moved off centre: a compound from the next step
        return;
    }
    Transform& t = GetTransform();
    Vec3 p = t.Position();
    Quat qi = t.Rotation().Inverse();
    bool changed = false;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        Transform& ct = c->GetTransform();
        Vec3 scale = ct.LossyScale();
        // Child offsets are measured from the centre of mass: a collider centred at x = 1 with the
        // centre of mass at x = 0.25 is placed at x = 0.75.
        Vec3 local = qi * (ct.TransformPoint(c->center_) - p) - centerOfMass_;
        Quat rot = qi * ct.Rotation();
        if (scale == c->appliedScale_ && local == c->writtenPosition_ && rot == c->writtenRotation_) continue;
        if (!(scale == c->appliedScale_)) {
            c->shape_->setLocalScaling(ToBt(c->ShapeScaling(scale)));
            c->appliedScale_ = scale;
        }
        c->writtenPosition_ = local;
        c->writtenRotation_ = rot;
        // Passing false puts off the bounds update, so several moved children share the one
        // recalculation below.
        shape_->updateChildTransform(static_cast<int>(i), btTransform(ToBt(rot), ToBt(local)), false);
        changed = true;
    }
    if (changed) {
        body_->setUserIndex2(0);
        shape_->recalculateLocalAabb();
        UpdateCcd();
    }
}

void Rigidbody::UpdateCcd() {
    if (!continuous_ || colliders_.empty()) {
        // A zero threshold turns Bullet's continuous collision off.
        body_->setCcdMotionThreshold(0);
        body_->setCcdSweptSphereRadius(0);
        return;
    }
    float inner = 1e9f;
    // The smallest collider decides, as it is the first that could pass through something. An
    // inner radius of 0.5 gives a sweep once a step moves the body more than 0.25, using a sphere
    // of radius 0.45 that stays inside the shape.
    for (Collider* c : colliders_) inner = std::min(inner, c->WorldInnerRadius());
    body_->setCcdMotionThreshold(inner * 0.5f);
    body_->setCcdSweptSphereRadius(inner * 0.9f);
}

// Works out the centre of mass, then the inertia, then hands both to Bullet. The order matters
// because the inertia uses child offsets measured from the centre. Values set by the caller are
// kept and skip their part.
void Rigidbody::UpdateMassProperties() {
    // Centre of mass from the colliders' centres, weighted by their size.
    if (!customCenterOfMass_) {
        Vec3 sum;
        float weight = 0;
        Transform& t = GetTransform();
        Vec3 p = t.Position();
        Quat qi = t.Rotation().Inverse();
        for (Collider* c : colliders_) {
            float r = c->WorldBoundingRadius();
            // The cube of the radius stands in for volume. Radius 1 at x = 0 and radius 2 at x = 3
            // weigh 1 and 8, which puts the centre at 24 / 9, about 2.67.
            float wgt = r * r * r;
            sum += (qi * (c->GetTransform().TransformPoint(c->center_) - p)) * wgt;
            weight += wgt;
        }
        Vec3 com = weight > 0 ? sum / weight : Vec3{};
        if (direct_) com = {};
        if (!(com == centerOfMass_)) {
            centerOfMass_ = com;
            // Every child offset is relative to the centre that just changed, so all are written
            // again before the inertia reads them. The body itself is not moved here; Build and
            // ResetCenterOfMass place it afterwards.
            for (Collider* c : colliders_) c->appliedScale_ = {0, 0, 0};
            SyncColliders();
        }
    }
    if (!customInertia_) {
        Vec3 inertia;
        if (colliders_.empty()) {
            // Solid sphere formula with radius 0.5, so a mass of 1 gives 0.1 on each axis and a
            // body without colliders can still turn.
            float r = 0.5f;
            inertia = Vec3::One() * (0.4f * mass_ * r * r);
        } else {
            float total = 0;
            for (Collider* c : colliders_) {
                float r = c->WorldBoundingRadius();
                total += r * r * r;
            }
            for (size_t i = 0; i < colliders_.size(); ++i) {
                Collider* c = colliders_[i];
                float r = c->WorldBoundingRadius();
                // Mass is shared out by the same cubed radii, or equally when they are all zero.
                float m = total > 0 ? mass_ * r * r * r / total : mass_ / static_cast<float>(colliders_.size());
                btVector3 li;
                c->shape_->calculateLocalInertia(m, li);
                Vec3 d = c->writtenPosition_;
                // Parallel axis rule: a part of mass 2 at offset (3, 0, 0) adds 18 about y and z
                // and nothing about x.
                inertia += FromBt(li) +
                           Vec3{m * (d.y * d.y + d.z * d.z), m * (d.x * d.x + d.z * d.z), m * (d.x * d.x + d.y * d.y)};
            }
        }
        inertia_ = inertia;
    }
    if (isKinematic_) {
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        body_->setMassProps(mass_, ToBt(inertia_));
    }
    body_->updateInertiaTensor();
}

void Rigidbody::ApplyFlags() {
    // Bullet's setMassProps marks an object static when its mass is zero. Build, Fields and
    // SetKinematic therefore call this after UpdateMassProperties, so that a kinematic body ends
    // up with only the kinematic flag.
    int flags =
        body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT & ~btCollisionObject::CF_STATIC_OBJECT;
    if (isKinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body_->setCollisionFlags(flags);
    body_->setUserIndex2(0);
    body_->setActivationState(DISABLE_DEACTIVATION);
    Vec3 g = PhysicsWorld::Get().Gravity();
    body_->setGravity(useGravity_ && !isKinematic_ ? ToBt(g) : btVector3(0, 0, 0));
    UpdateCcd();
}

void Rigidbody::SetMass(float mass) {
    // Bullet treats zero mass as immovable, and AddForce divides by the mass. Zero, negative and
    // NaN input all end up at the floor.
    mass_ = mass > 1e-6f ? mass : 1e-6f;
    UpdateMassProperties();
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (isKinematic_ == kinematic) return;
    isKinematic_ = kinematic;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Forces gathered before the switch must not act on the body after it.
    pendingForce_ = pendingTorque_ = {};
    ++velocityStamp_;
    if (listIndex_ >= 0) {
        Build();  // back into the world in the other broadphase group
    } else {
        UpdateMassProperties();
        ApplyFlags();
    }
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    ApplyFlags();
}

void Rigidbody::SetContinuousCollision(bool on) {
    continuous_ = on;
    UpdateCcd();
}

Vec3 Rigidbody::Position() const { return GetTransform().Position(); }
Quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

// Places the Transform and the Bullet body together at once, and drops any move still waiting,
// which would otherwise pull the body away from its new pose.
void Rigidbody::Teleport(Vec3 p, Quat q) {
    Transform& t = GetTransform();
    t.SetPositionAndRotation(p, q);
    writtenPosition_ = t.Position();
    writtenRotation_ = t.Rotation();
    btTransform com;
    com.setIdentity();
    com.setOrigin(ToBt(centerOfMass_));
    btTransform bt = btTransform(ToBt(q), ToBt(p)) * com;
    body_->setUserIndex2(0);
    body_->setWorldTransform(bt);
    body_->setInterpolationWorldTransform(bt);
    // Refreshes the broadphase box now, so the body is found at its new place without waiting for
    // a step.
    if (inWorld_) PhysicsWorld::Get().Dynamics().updateSingleAabb(body_);
    hasMovePosition_ = hasMoveRotation_ = false;
}

void Rigidbody::SetPosition(Vec3 position) { Teleport(position, GetTransform().Rotation()); }
void Rigidbody::SetRotation(Quat rotation) { Teleport(GetTransform().Position(), rotation); }

void Rigidbody::MovePosition(Vec3 position) {
    // A dynamic body jumps there at once; a kinematic one only records the target.
    if (!isKinematic_) return SetPosition(position);
    movePosition_ = position;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(Quat rotation) {
    if (!isKinematic_) return SetRotation(rotation);
    moveRotation_ = rotation;
    hasMoveRotation_ = true;
}

Vec3 Rigidbody::Velocity() const { return FromBt(body_->getLinearVelocity()); }

void Rigidbody::SetVelocity(Vec3 velocity) {
    if (isKinematic_) return;
    body_->setLinearVelocity(ToBt(Planar(velocity)));
    // The stamp counts changes to linear velocity made through this class, including impulses and
    // the reset in SetKinematic. Angular changes leave it alone.
    ++velocityStamp_;
}

Vec3 Rigidbody::AngularVelocity() const { return FromBt(body_->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (isKinematic_) return;
    body_->setAngularVelocity(btVector3(0, 0, w.z));
}

// Force and Acceleration pile up in pendingForce_, while Impulse and VelocityChange alter the
// velocity immediately. With mass 2, an acceleration of 10 adds a force of 20, and an impulse of
// 10 adds a speed of 5.
void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (isKinematic_) return;
    force = Planar(force);
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingForce_ += force * mass_;
            break;
        case ForceMode::Impulse:
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force / mass_));
            ++velocityStamp_;
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + ToBt(force));
            ++velocityStamp_;
            break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (isKinematic_) return;
    torque = {0, 0, torque.z};
    // The floor keeps the impulse division finite when the inertia about z is zero.
    float izz = inertia_.z > 1e-9f ? inertia_.z : 1e-9f;
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingTorque_ += torque * izz;
            break;
        case ForceMode::Impulse:
            body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(torque / izz));
            break;
        case ForceMode::VelocityChange:
            body_->setAngularVelocity(body_->getAngularVelocity() + ToBt(torque));
            break;
    }
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
    customCenterOfMass_ = true;
    // The pose is read first and restored by Teleport at the end: the Transform stays put while
    // Bullet's origin shifts to the new centre.
    Vec3 p = Position();
    Quat q = Rotation();
    centerOfMass_ = local;
    for (Collider* c : colliders_) c->appliedScale_ = {0, 0, 0};
    SyncColliders();
    UpdateMassProperties();
    Teleport(p, q);
}

void Rigidbody::ResetCenterOfMass() {
    Vec3 p = Position();
    Quat q = Rotation();
    customCenterOfMass_ = false;
    UpdateMassProperties();
    Teleport(p, q);
}

void Rigidbody::SetInertiaTensor(Vec3 inertia) {
    // From here on, changes of mass or colliders leave the inertia as given, until
    // ResetInertiaTensor.
    customInertia_ = true;
    inertia_ = inertia;
    UpdateMassProperties();
}

void Rigidbody::ResetInertiaTensor() {
    customInertia_ = false;
    UpdateMassProperties();
}

}  // namespace hop
