/*
 * A contact with the ball stores it and wakes the physics hook; the next step puts that ball in
 * the Destroy state.
 */
#include "elements/Saw.h"

#include "elements/BallContact.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Saw);

void Saw::OnContact(const hop::Collision& collision) {
    Character::Player* ball = BallOf(collision);
    if (!ball) return;
    _player = ball;
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void Saw::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    _activate = false;
    // The ball may be gone by now, so the reference is looked up again.
    if (Character::Player* player = _player.Get()) player->SetState(Character::State::Destroy);
}

}  // namespace Root::Scripts::Elements
