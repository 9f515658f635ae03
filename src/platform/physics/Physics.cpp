/*
 * Answers questions about the physics world through static calls: ray and line casts, bounds and
 * overlap of colliders, and the layer matrix kept in PhysicsWorld. The casts all meet in one
 * Raycast, where AllHits filters objects and sorts hits straight into the caller's array. Bounds
 * and overlap build throwaway shapes instead, so they also work for a collider that is not
 * registered. Calls that go through PhysicsWorld::Get create the world if there is none.
 */
#include "platform/physics/Physics.h"

#include <cmath>
#include <memory>

#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace hop {

namespace {

// Collects every hit along a ray into the caller's array, nearest first, dropping the farthest
// when it is full.
struct AllHits final : btCollisionWorld::RayResultCallback {
    AllHits(btVector3 from, btVector3 to, float length, std::span<RaycastHit> out, uint32_t mask, bool triggers)
        : from_(from), to_(to), length_(length), out_(out), mask_(mask), triggers_(triggers) {}

    // Rejects whole objects before their shapes are tested. A body is judged by the layer of its
    // own object, not by those of its child colliders, and one without colliders cannot be hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!triggers_ && !o->hasContactResponse()) return false;
        GameObject* g = nullptr;
        if (o->getUserIndex() == kKindCollider) g = static_cast<Collider*>(o->getUserPointer())->GetGameObject();
        else if (o->getUserIndex() == kKindBody) {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            if (!rb->AttachedColliderCount()) return false;
            g = rb->GetGameObject();
        }
        if (!g) return false;
        return (mask_ >> (g->Layer() & 31)) & 1u;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // In a body's compound Bullet reports the child's index as the triangle index; without it
        // ColliderOf falls back to the body's first collider.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
        if (!c) return m_closestHitFraction;
        if (r.m_collisionObject->getUserIndex() == kKindBody && c->IsTrigger()) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.distance = r.m_hitFraction * length_;
        hit.point = FromBt(from_.lerp(to_, r.m_hitFraction));
        hit.normal = FromBt(n).Normalized();
        hit.collider = c;
        hit.rigidbody = c->AttachedRigidbody();
        // Insert by distance.
        size_t cap = out_.size();
        if (cap == 0) return m_closestHitFraction;
        size_t pos = count;
        while (pos > 0 && out_[pos - 1].distance > hit.distance) --pos;
        if (pos >= cap) return m_closestHitFraction;
        // With room for 3 holding 1, 4 and 6, a hit at 3 gets pos 1 and last 2: 4 moves to the
        // end, 6 is dropped and 3 goes into slot 1.
        size_t last = count < cap ? count : cap - 1;
        for (size_t i = last; i > pos; --i) out_[i] = out_[i - 1];
        out_[pos] = hit;
        if (count < cap) ++count;
        m_collisionObject = r.m_collisionObject;
        return m_closestHitFraction;  // keep looking: every hit counts
    }

    btVector3 from_, to_;
    float length_;
    std::span<RaycastHit> out_;
    uint32_t mask_;
    bool triggers_;
    size_t count = 0;
};

// Length used for an infinite maxDistance, since the ray needs a finite end point.
constexpr float kFarRay = 1e4f;

// The deepest penetration among the contact points of one pair test.
struct DeepestContact final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Distance is negative inside: -0.2 gives a depth of 0.2, while separated shapes leave it
        // at 0.
        if (-p.getDistance() > depth) depth = -p.getDistance();
        return 0;
    }
    float depth = 0;
};

}  // namespace

// A free-standing copy of the collider's shape at its world placement, for queries that must not
// depend on how the collider is registered (alone, or as a child of a body's compound).
struct Physics::PlacedShape {
    explicit PlacedShape(const Collider& c) : shape(c.MakeShape()) {
        const Transform& t = c.GetTransform();
        shape->setLocalScaling(ToBt(c.ShapeScaling(t.LossyScale())));
        object.setCollisionShape(shape.get());
        object.setWorldTransform(btTransform(ToBt(t.Rotation()), ToBt(c.WorldCenter())));
    }
    // Declared before object so that it is destroyed after it, as object points at this shape.
    std::unique_ptr<btCollisionShape> shape;
    btCollisionObject object;
};

void Physics::WorldBounds(const Collider& c, Vec3& min, Vec3& max) {
    PlacedShape placed(c);
    btVector3 lo, hi;
    placed.shape->getAabb(placed.object.getWorldTransform(), lo, hi);
    min = FromBt(lo);
    max = FromBt(hi);
}

float Physics::Penetration(const Collider& a, const Collider& b) {
    PlacedShape pa(a), pb(b);
    DeepestContact cb;
    // This call runs the pair's algorithm directly, past the near callback, so layers and trigger
    // flags have no say.
    PhysicsWorld::Get().Dynamics().contactPairTest(&pa.object, &pb.object, cb);
    return cb.depth;
}

Vec3 Physics::Gravity() { return PhysicsWorld::Get().Gravity(); }
void Physics::SetGravity(Vec3 gravity) { PhysicsWorld::Get().SetGravity(gravity); }

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld& w = PhysicsWorld::Get();
    a &= 31;
    b &= 31;
    if (ignore) {
        // Both halves are kept in step, so either order of layers reads the same: for 3 and 5,
        // masks[3] loses bit 5 and masks[5] loses bit 3.
        w.masks[a] &= ~(1u << b);
        w.masks[b] &= ~(1u << a);
    } else {
        w.masks[a] |= 1u << b;
        w.masks[b] |= 1u << a;
    }
}

bool Physics::GetIgnoreLayerCollision(int a, int b) { return !((PhysicsWorld::Get().masks[a & 31] >> (b & 31)) & 1u); }
uint32_t Physics::CollisionMask(int layer) { return PhysicsWorld::Get().masks[layer & 31]; }
void Physics::ResetCollisionMatrix() {
    for (uint32_t& m : PhysicsWorld::Get().masks) m = 0xffffffffu;
}

int32_t Physics::Raycast(Vec3 origin, Vec3 direction, std::span<RaycastHit> hits, float maxDistance, uint32_t layerMask,
                         bool hitTriggers) {
    Vec3 d = direction.Normalized();
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (d == Vec3{} || hits.empty() || !(maxDistance > 0)) return 0;
    float len = std::isfinite(maxDistance) ? maxDistance : kFarRay;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
    AllHits cb(from, to, len, hits, layerMask, hitTriggers);
    PhysicsWorld::Get().Dynamics().rayTest(from, to, cb);
    return static_cast<int32_t>(cb.count);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      bool hitTriggers) {
    // With room for one, AllHits keeps the nearest; hit stays untouched when nothing is found.
    return Raycast(origin, direction, std::span<RaycastHit>(&hit, 1), maxDistance, layerMask, hitTriggers) > 0;
}

int32_t Physics::Linecast(Vec3 a, Vec3 b, std::span<RaycastHit> hits, uint32_t layerMask, bool hitTriggers) {
    float len = (b - a).Length();
    // Equal end points give no direction to cast in.
    if (len <= 0) return 0;
    return Raycast(a, b - a, hits, len, layerMask, hitTriggers);
}

// A step of zero or less, or one asked for during another, does nothing and is not counted.
void Physics::Step(float dt) { PhysicsWorld::Get().Step(dt); }
int64_t Physics::StepCount() { return PhysicsWorld::Get().StepCount(); }

}  // namespace hop
