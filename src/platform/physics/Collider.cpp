/*
 * Ties sphere, box and capsule colliders to Bullet. Attach picks one of two homes: a solid
 * collider with a live body near it becomes part of that body, while a trigger, or a solid
 * collider without a body, gets its own collision object, which SyncOwnObject places again when
 * the transform changes. Edits to size, centre or trigger state go through ShapeChanged, which
 * detaches, drops the shape and attaches again.
 */
#include "platform/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

HOP_REGISTER_COMPONENT(SphereCollider);
HOP_REGISTER_COMPONENT(BoxCollider);
HOP_REGISTER_COMPONENT(CapsuleCollider);

namespace {

float MaxAbs(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
Vec3 Abs(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Starts at the object itself and climbs its parents. Disabled bodies are passed over, so a
// collider can end up on a body further up.
Rigidbody* NearestBody(GameObject* o) {
    for (Transform* t = &o->GetTransform(); t; t = t->Parent()) {
        Rigidbody* rb = t->GetGameObject()->GetComponent<Rigidbody>();
        if (rb && rb->IsActiveAndEnabled()) return rb;
    }
    return nullptr;
}

}  // namespace

Collider::~Collider() {
    if (registered_) Detach();
    delete object_;
    delete shape_;
}

void Collider::Fields(FieldVisitor& v) {
    bool trigger = isTrigger_;
    Vec3 center = center_;
    v("isTrigger", isTrigger_);
    v("center", center_);
    // Loading can change values under a live collider, so they are compared with the copies taken
    // above; saving changes nothing and skips this.
    if (v.GetMode() != FieldVisitor::Mode::Save && registered_ && (trigger != isTrigger_ || !(center == center_)))
        ShapeChanged();
}

void Collider::OnEnabled() { Attach(); }
void Collider::OnDisabled() { Detach(); }

void Collider::Attach() {
    if (registered_) return;
    if (!shape_) {
        shape_ = MakeShape();
        appliedScale_ = {0, 0, 0};
    }
    PhysicsWorld& w = PhysicsWorld::Get();
    registered_ = true;
    Rigidbody* rb = NearestBody(GetGameObject());
    if (rb && rb->listIndex_ < 0) rb = nullptr;  // not in the world yet: it gathers its colliders itself
    attached_ = rb;
    // Returning here leaves listIndex_ at -1, which is how Detach tells a body's collider from one
    // with its own object. A trigger goes on below but keeps attached_, so that ShouldCollide can
    // drop its pairs with that body.
    if (rb && !isTrigger_) {
        rb->AttachCollider(this);
        rb->Wake();
        return;
    }
    if (!object_) {
        object_ = new btCollisionObject();
        object_->setUserIndex(kKindCollider);
        object_->setUserPointer(this);
    }
    object_->setCollisionShape(shape_);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object_->setCollisionFlags(flags);
    object_->setUserIndex2(0);  // its box is set by the next step (PhysicsWorld)
    object_->setFriction(0.5f);
    object_->setRestitution(0);
    appliedScale_ = {0, 0, 0};
    // No unit rotation equals four zeros and a zero stamp defeats the early return, so the sync
    // below places the object whatever was written before.
    writtenRotation_ = {0, 0, 0, 0};
    syncedAt_ = 0;
    // Placed before it is added, because Bullet works out the first box from the transform it
    // finds. With listIndex_ still -1 the sync stops short of the box update.
    SyncOwnObject();
    w.BeforeAdd();
    // The mask leaves out the static group this object is itself in, so two colliders with their
    // own objects, triggers included, never pair up.
    w.Dynamics().addCollisionObject(object_, btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    w.AddCollider(this);
}

void Collider::Detach() {
    if (!registered_) return;
    registered_ = false;
    PhysicsWorld* w = PhysicsWorld::IfExists();
    if (listIndex_ >= 0) {
        if (w) {
            w->Dynamics().removeCollisionObject(object_);
            w->RemoveCollider(this);
        }
    } else if (attached_) {
        attached_->DetachCollider(this);
        attached_->Wake();
    }
    attached_ = nullptr;
}

void Collider::SyncOwnObject() {
    const Transform& t = GetTransform();
    if (syncedAt_ != 0 && !t.ChangedSince(syncedAt_)) return;
    syncedAt_ = Transform::Stamp();
    Vec3 scale, p;
    Quat q;
    t.World(center_, p, q, scale);
    bool rescaled = false;
    if (!(scale == appliedScale_)) {
        shape_->setLocalScaling(ToBt(ShapeScaling(scale)));
        appliedScale_ = scale;
        // Spoils the match below, so a change of scale alone still gets as far as the box update.
        writtenRotation_ = {0, 0, 0, 0};
        rescaled = true;
    }
    if (p == writtenPosition_ && q == writtenRotation_) return;
    // Bullet's box of a sphere is its centre give or take its radius: one turned about its centre
    // (saws, rings, stars) keeps the box it was given.
    const bool sameBox = !rescaled && shape_->getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
                         std::memcmp(&p, &writtenPosition_, sizeof p) == 0;
    writtenPosition_ = p;
    writtenRotation_ = q;
    btTransform bt(ToBt(q), ToBt(p));
    object_->setWorldTransform(bt);
    object_->setInterpolationWorldTransform(bt);
    PhysicsWorld* w = PhysicsWorld::IfExists();
    auto* proxy = static_cast<btDbvtProxy*>(object_->getBroadphaseHandle());
    if (!w || listIndex_ < 0 || !proxy) return;
    // Setting the box the proxy holds would leave the broadphase as it is (the leaf holds it, no pair is
    // looked for) but for listing the proxy in the current stage, which the step's box pass does.
    if (sameBox && proxy->stage != btDbvtBroadphase::STAGECOUNT && object_->getUserIndex2() == kBoxSet) return;
    w->Dynamics().updateSingleAabb(object_);
}

// Being a trigger decides whether the collider joins a body, so a change has to go through Attach
// again.
void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vec3 center) {
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    bool was = registered_;
    // Detaching comes before the delete because Bullet may still be using the shape. An
    // unregistered collider gets its new shape at its next Attach.
    if (was) Detach();
    delete shape_;
    shape_ = nullptr;
    if (was) Attach();
}

float Collider::WorldBoundingRadius() const { return LocalBoundingRadius() * MaxAbs(LossyScale()); }

// Only x and y count, here and in BoxCollider::LocalInnerRadius: size (2, 1, 0.2) at scale (1, 3,
// 1) gives 0.5 * 1 = 0.5.
float Collider::WorldInnerRadius() const {
    Vec3 s = Abs(LossyScale());
    return LocalInnerRadius() * std::min(s.x, s.y);
}

Vec3 Collider::WorldCenter() const {
    const Transform& t = GetTransform();
    // The centre is compared as well because changing center_ leaves the transform's stamp alone.
    if (centerAt_ == 0 || t.ChangedSince(centerAt_) || std::memcmp(&centerFor_, &center_, sizeof center_) != 0) {
        worldCenter_ = t.TransformPoint(center_);
        centerFor_ = center_;
        centerAt_ = Transform::Stamp();
    }
    return worldCenter_;
}

Vec3 Collider::LossyScale() const {
    const Transform& t = GetTransform();
    if (scaleAt_ == 0 || t.ChangedSince(scaleAt_)) {
        lossyScale_ = t.LossyScale();
        scaleAt_ = Transform::Stamp();
    }
    return lossyScale_;
}

// ---- sphere ----

void SphereCollider::Fields(FieldVisitor& v) {
    float r = radius_;
    Collider::Fields(v);
    v("radius", radius_);
    if (v.GetMode() != FieldVisitor::Mode::Save && r != radius_) ShapeChanged();
}

void SphereCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 1e-4f);
    ShapeChanged();
}

float SphereCollider::WorldRadius() const { return radius_ * MaxAbs(LossyScale()); }
btCollisionShape* SphereCollider::MakeShape() const { return new btSphereShape(radius_); }
float SphereCollider::LocalBoundingRadius() const { return radius_; }
Vec3 SphereCollider::ShapeScaling(Vec3 s) const {
    // Bullet scales a sphere by its x factor alone, so the largest goes into all three: (1, -3, 2)
    // gives 3 throughout.
    float m = MaxAbs(s);
    return {m, m, m};
}

// ---- box ----

void BoxCollider::Fields(FieldVisitor& v) {
    Vec3 size = size_;
    Collider::Fields(v);
    v("size", size_);
    if (v.GetMode() != FieldVisitor::Mode::Save && !(size == size_)) ShapeChanged();
}

void BoxCollider::SetSize(Vec3 size) {
    size_ = {std::max(size.x, 1e-4f), std::max(size.y, 1e-4f), std::max(size.z, 1e-4f)};
    ShapeChanged();
}

btCollisionShape* BoxCollider::MakeShape() const {
    // Bullet takes half extents: size (2, 1, 4) becomes (1, 0.5, 2).
    auto* b = new btBoxShape(ToBt(size_ * 0.5f));
    // Bullet keeps the margin inside box corners; a small margin keeps them sharp.
    b->setMargin(std::min(0.01f, 0.25f * std::min({size_.x, size_.y, size_.z})));
    return b;
}
float BoxCollider::LocalBoundingRadius() const { return (size_ * 0.5f).Length(); }
float BoxCollider::LocalInnerRadius() const { return 0.5f * std::min(size_.x, size_.y); }

// ---- capsule ----

void CapsuleCollider::Fields(FieldVisitor& v) {
    float r = radius_, h = height_;
    int32_t d = direction_;
    Collider::Fields(v);
    v("radius", radius_);
    v("height", height_);
    v("direction", direction_);
    // Clamped before the comparison, so a loaded 7 on a capsule already at 2 counts as no change.
    direction_ = std::clamp(direction_, 0, 2);
    if (v.GetMode() != FieldVisitor::Mode::Save && (r != radius_ || h != height_ || d != direction_)) ShapeChanged();
}

void CapsuleCollider::SetRadius(float radius) {
    radius_ = std::max(radius, 1e-4f);
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    height_ = std::max(height, 0.0f);
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int32_t axis) {
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

btCollisionShape* CapsuleCollider::MakeShape() const {
    // The caps take one radius at each end: height 2 and radius 0.5 leave a cylinder of 1. A
    // height under twice the radius leaves 0, which makes a sphere.
    float cyl = std::max(0.0f, height_ - 2 * radius_);
    switch (direction_) {
        case 0:
            return new btCapsuleShapeX(radius_, cyl);
        case 2:
            return new btCapsuleShapeZ(radius_, cyl);
        default:
            return new btCapsuleShape(radius_, cyl);
    }
}
float CapsuleCollider::LocalBoundingRadius() const { return std::max(radius_, height_ * 0.5f); }
Vec3 CapsuleCollider::ShapeScaling(Vec3 s) const {
    // Mirrored axes scale like plain ones. For direction 1, (1, 3, -2) gives (2, 3, 2).
    s = Abs(s);
    // Round across the axis: the largest of the two other scales.
    switch (direction_) {
        case 0: {
            float r = std::max(s.y, s.z);
            return {s.x, r, r};
        }
        case 2: {
            float r = std::max(s.x, s.y);
            return {r, r, s.z};
        }
        default: {
            float r = std::max(s.x, s.z);
            return {r, s.y, r};
        }
    }
}

}  // namespace hop
