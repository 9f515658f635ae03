/*
 * Gives elements their answer to a hit by the ball: a light haptic, and for the second base class
 * an effect at the ball's position too. Contacts only set a flag and wake the physics hook; the
 * next step answers and clears the flag, and the one after puts the hook to sleep.
 */
#include "elements/HitElements.h"

#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/services/Haptics.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Basket);
HOP_REGISTER_COMPONENT(Pin);
HOP_REGISTER_COMPONENT(Ring);
HOP_REGISTER_COMPONENT(Star);
HOP_REGISTER_COMPONENT(Platform);
HOP_REGISTER_COMPONENT(Wall);

void PulseElement::OnContact(const hop::Collision& collision) {
    if (!BallOf(collision)) return;
    // Several contacts before the next step merge into a single pulse.
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void PulseElement::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    hop::Haptics::LightImpact();
    _activate = false;
}

void HitEffectElement::Fields(hop::FieldVisitor& v) { v("visualEffect", _visualEffect); }

void HitEffectElement::OnCreated() {
    if (!_visualEffect) _visualEffect = GetGameObject()->GetComponent<VisualEffect>();
}

void HitEffectElement::OnContact(const hop::Collision& collision) {
    Character::Player* ball = BallOf(collision);
    if (!ball) return;
    // Taken at the contact, since the ball may have moved on by the step that plays the effect;
    // the last contact wins.
    _position = ball->GetTransform().Position();
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void HitEffectElement::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    hop::Haptics::LightImpact();
    if (VisualEffect* effect = _visualEffect.Get()) effect->Play(_position);
    _activate = false;
}

}  // namespace Root::Scripts::Elements
