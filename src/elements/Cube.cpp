#include "elements/Cube.h"

#include <cstdio>

#include "core/CustomDebug.h"
#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Haptics.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Cube);

void Cube::Fields(hop::FieldVisitor& v) { v("power", power); }

void Cube::OnContact(const hop::Collision& collision) {
    if (!BallOf(collision)) return;
    // The normal points from the ball into the cube; the push goes the other way.
    _dir = {-collision.normal.x, -collision.normal.y};
    _activate = true;
    WakeHook(hop::kHookPhysics);
    char line[64];
    std::snprintf(line, sizeof line, "Cube dir (%.3f, %.3f)", _dir.x, _dir.y);
    CustomDebug::Log(line);
}

void Cube::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    _activate = false;
    hop::Haptics::LightImpact();
    if (Character::Player* player = Character::Player::Instance()) {
        player->ResetVelocity();
        player->AddForce(_dir, power, hop::ForceMode::VelocityChange);
    }
}

}  // namespace Root::Scripts::Elements
