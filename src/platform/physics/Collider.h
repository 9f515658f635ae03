#pragma once
// Colliders: sphere, box and capsule shapes, solid or trigger. A solid collider belongs to the
// nearest Rigidbody on its object or an ancestor; without one it is static and follows its
// transform when moved. A trigger is a volume with no contact response: it reports entries only.
// Switch a collider with SetEnabled. Sizes are in the object's local units (scaled by its transform).

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace hop {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    ~Collider() override;
    void Fields(FieldVisitor& v) override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Centre of the shape in the object's local frame.
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);
    // The body this collider moves with (null for a static collider or a trigger of its own).
    Rigidbody* AttachedRigidbody() const { return attached_; }

    // The smallest sphere around the shape, in world units (radius) and world position (centre).
    float WorldBoundingRadius() const;
    float WorldInnerRadius() const;
    Vec3 WorldCenter() const;

    void OnEnabled() override;
    void OnDisabled() override;

protected:
    Collider() = default;
    // A new Bullet shape of unscaled local size.
    virtual btCollisionShape* MakeShape() const = 0;
    virtual float LocalBoundingRadius() const = 0;
    // Radius of the largest ball inside the shape, in local units.
    virtual float LocalInnerRadius() const = 0;
    // Scaling handed to Bullet for the object's lossy scale (spheres and capsules stay round).
    virtual Vec3 ShapeScaling(Vec3 lossyScale) const { return lossyScale; }
    void ShapeChanged();
    // The transform's lossy scale, kept while nothing up its chain changes (asked every step of the
    // ropes' knobs and balls).
    Vec3 LossyScale() const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class Physics;
    void Attach();  // joins the nearest body, or the world on its own
    void Detach();
    void SyncOwnObject();
    bool isTrigger_ = false;
    Vec3 center_;

    // World bookkeeping.
    btCollisionShape* shape_ = nullptr;
    btCollisionObject* object_ = nullptr;  // own collision object (static or trigger), or null
    Rigidbody* attached_ = nullptr;
    Vec3 appliedScale_{1, 1, 1};
    Vec3 writtenPosition_;
    Quat writtenRotation_;
    // Own collision object: the transform counter when it was last placed (0: place it at the next
    // sync). Nothing up its chain changed since then means nothing to place.
    uint64_t syncedAt_ = 0;
    // WorldCenter() and LossyScale() as worked out when the transform counter read centerAt_ /
    // scaleAt_ (0: none), the centre for centerFor_.
    mutable uint64_t centerAt_ = 0, scaleAt_ = 0;
    mutable Vec3 worldCenter_, centerFor_, lossyScale_;
    bool registered_ = false;
    int32_t listIndex_ = -1;
};

class SphereCollider final : public Collider {
public:
    HOP_COMPONENT(SphereCollider)
    void Fields(FieldVisitor& v) override;
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // Radius in world units (the largest axis of the object's scale).
    float WorldRadius() const;

protected:
    btCollisionShape* MakeShape() const override;
    float LocalBoundingRadius() const override;
    float LocalInnerRadius() const override { return radius_; }
    Vec3 ShapeScaling(Vec3 s) const override;

private:
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
public:
    HOP_COMPONENT(BoxCollider)
    void Fields(FieldVisitor& v) override;
    // Full edge lengths.
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

protected:
    btCollisionShape* MakeShape() const override;
    float LocalBoundingRadius() const override;
    float LocalInnerRadius() const override;

private:
    Vec3 size_{1, 1, 1};
};

class CapsuleCollider final : public Collider {
public:
    HOP_COMPONENT(CapsuleCollider)
    void Fields(FieldVisitor& v) override;
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    // Total length along the axis, caps included (at least twice the radius).
    float Height() const { return height_; }
    void SetHeight(float height);
    // Axis: 0 = x, 1 = y, 2 = z.
    int32_t Direction() const { return direction_; }
    void SetDirection(int32_t axis);

protected:
    btCollisionShape* MakeShape() const override;
    float LocalBoundingRadius() const override;
    float LocalInnerRadius() const override { return radius_; }
    Vec3 ShapeScaling(Vec3 s) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int32_t direction_ = 1;
};

}  // namespace hop
