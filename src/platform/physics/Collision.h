#pragma once
// What a contact notice tells each side. Delivered to the components of both objects, once when
// the pair starts touching; `collider`, `rigidbody` and `gameObject` name the other side.

#include "platform/engine/Math.h"

namespace hop {

class Collider;
class Rigidbody;
class GameObject;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body (null for a static collider)
    GameObject* gameObject = nullptr;
    Vec3 normal;            // unit length, pointing from the other object into this one
    Vec3 point;             // world contact point (on the other object's surface)
    Vec3 relativeVelocity;  // velocity of this object relative to the other, before the step
};

}  // namespace hop
