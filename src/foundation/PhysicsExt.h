#pragma once
// Line casts into a caller-owned hit array.

#include <cstdint>
#include <span>

#include "platform/engine/Math.h"
#include "platform/physics/Physics.h"

namespace Utility {

class PhysicsExt {
public:
    // Hits of solid colliders on the layers of layerMask along the segment from pointA to pointB,
    // nearest first, written into raycastHits without allocating; returns how many were written.
    static int32_t LinecastNonAlloc(hop::Vec3 pointA, hop::Vec3 pointB, std::span<hop::RaycastHit> raycastHits,
                                    uint32_t layerMask) {
        return hop::Physics::Linecast(pointA, pointB, raycastHits, layerMask);
    }
};

}  // namespace Utility
