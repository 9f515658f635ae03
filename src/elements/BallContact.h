#pragma once
// Elements react only to the ball: a collider is the ball's when its object carries the Player.

#include "ball/Player.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace Root::Scripts::Elements {

inline Character::Player* BallOf(const hop::Collider* collider) {
    return collider ? collider->GetGameObject()->GetComponent<Character::Player>() : nullptr;
}
inline Character::Player* BallOf(const hop::Collision& collision) { return BallOf(collision.collider); }

}  // namespace Root::Scripts::Elements
