#pragma once
// Transform: placement of a game object relative to its parent (local) and in the world.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace hop {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject* GetGameObject() const { return owner_; }
    Transform* Parent() const { return parent_; }
    // Re-parents; with worldPositionStays the world placement is kept, otherwise the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    // Room for n children, so parenting that many later allocates nothing.
    void ReserveChildren(size_t n) { children_.reserve(n); }
    Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
    // Child by name, or by a path of names such as "Body/Visual".
    Transform* Find(std::string_view path) const;
    int SiblingIndex() const;

    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { Assign(localPosition_, p); }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { Assign(localRotation_, q); }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { Assign(localScale_, s); }
    Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    // Product of the scales up the chain (ignores skew).
    Vec3 LossyScale() const;
    void SetPositionAndRotation(Vec3 p, Quat q) {
        SetPosition(p);
        SetRotation(q);
    }

    Vec3 TransformPoint(Vec3 local) const;
    // TransformPoint(localPoint), Rotation() and LossyScale() in one walk up the parents.
    void World(Vec3 localPoint, Vec3& point, Quat& rotation, Vec3& lossyScale) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
    Vec3 Up() const { return Rotation() * Vec3::Up(); }
    Vec3 Right() const { return Rotation() * Vec3::Right(); }

    void Translate(Vec3 delta) { SetPosition(Position() + delta); }
    // Rotates about the local axes by Euler degrees.
    void Rotate(Vec3 eulerDegrees) { SetLocalRotation(localRotation_ * Quat::Euler(eulerDegrees)); }

    // Every change of a transform's local placement (a write of other bits: writing what it holds is no
    // change) or parent takes a new number from one counter: whether this transform's world placement
    // may have changed since the counter read `stamp` is whether any transform up its chain changed
    // after that. Position() and Rotation() keep their last result until then.
    static uint64_t Stamp() { return s_stamp; }
    bool ChangedSince(uint64_t stamp) const {
        for (const Transform* t = this; t; t = t->parent_)
            if (t->stamp_ > stamp) return true;
        return false;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend void Destroy(GameObject*);
    void DetachFromParent();
    void Touch() { stamp_ = ++s_stamp; }
    template <class T>
    void Assign(T& field, const T& value) {
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        Touch();
    }
    static inline uint64_t s_stamp = 0;

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::One();
    uint64_t stamp_ = 0;
    // Position() and Rotation() as worked out when the counter read positionAt_ / rotationAt_ (0: none).
    mutable uint64_t positionAt_ = 0, rotationAt_ = 0;
    mutable Vec3 position_;
    mutable Quat rotation_;
};

}  // namespace hop
