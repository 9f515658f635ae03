/*
 * Finishes the level in two stages: the trigger stores the ball and wakes the physics hook, and
 * the next physics step plays the effect, the basket wobble and the haptic, then puts the ball in
 * its Finish state.
 */
#include "elements/Finish.h"

#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/services/Haptics.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Finish);

void Finish::Fields(hop::FieldVisitor& v) {
    v("basketAnimation", basketAnimation);
    v("visualEffect", _visualEffect);
}

void Finish::OnCreated() {
    if (!_visualEffect) _visualEffect = GetGameObject()->GetComponent<VisualEffect>();
}

void Finish::OnTrigger(hop::Collider& other) {
    Character::Player* ball = BallOf(&other);
    if (!ball) return;
    _player = ball;
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void Finish::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    // Cleared before the check below, so that a later entry into a used goal still lets the hook
    // go back to sleep.
    _activate = false;
    if (_alreadyActivated) return;
    if (VisualEffect* effect = _visualEffect.Get()) effect->Play(GetTransform().Position());
    if (BasketAnimation* basket = basketAnimation.Get()) basket->LaunchEffect();
    hop::Haptics::Success();
    if (Character::Player* player = _player.Get()) player->SetState(Character::State::Finish);
    // Nothing here resets this, so a goal fires once per object.
    _alreadyActivated = true;
}

}  // namespace Root::Scripts::Elements
