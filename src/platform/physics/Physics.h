#pragma once
// The physics world's public face: gravity, the layer collision matrix and ray and line casts.
// The world itself steps with the engine (fixed 0.02 s) and is created on first use.

#include <cstdint>
#include <limits>
#include <span>

#include "platform/engine/Math.h"

namespace hop {

class Collider;
class Rigidbody;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;  // surface normal at the hit, facing the ray
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
};

constexpr uint32_t kAllLayers = 0xffffffffu;

class Physics {
public:
    static Vec3 Gravity();
    static void SetGravity(Vec3 gravity);

    // Collision matrix between layers 0..31; every pair collides unless switched off.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    // The layers a layer collides with, as a mask.
    static uint32_t CollisionMask(int layer);
    static void ResetCollisionMatrix();

    // Writes the hits along the ray, nearest first, into the caller's array without allocating;
    // returns how many were written (at most hits.size()). Triggers are skipped unless asked for.
    static int32_t Raycast(Vec3 origin, Vec3 direction, std::span<RaycastHit> hits,
                           float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                           bool hitTriggers = false);
    // The nearest hit only.
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(), uint32_t layerMask = kAllLayers,
                        bool hitTriggers = false);
    // A ray from a towards b, of length |b - a|.
    static int32_t Linecast(Vec3 a, Vec3 b, std::span<RaycastHit> hits, uint32_t layerMask = kAllLayers,
                            bool hitTriggers = false);

    // The collider's axis-aligned box in world units, as placed now (for picking and layout checks).
    static void WorldBounds(const Collider& c, Vec3& min, Vec3& max);
    // How deep two colliders' shapes, as placed now, reach into each other: > 0 when they overlap,
    // 0 when they only touch or are apart. Triggers count as their shapes.
    static float Penetration(const Collider& a, const Collider& b);

    // Steps the world once outside the engine loop (benchmarks and harnesses drive it directly).
    static void Step(float dt);
    // Number of world steps taken since start (for "ignore for n steps" bookkeeping).
    static int64_t StepCount();

private:
    struct PlacedShape;
};

}  // namespace hop
