/*
 * A ball contact sets a flag and wakes the physics hook; the next step gives the haptic pulse,
 * starts the bounce animation and throws the ball. The throw does not depend on the animation,
 * which is skipped when there is no renderer.
 */
#include "elements/Spring.h"

#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Haptics.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Spring);

void Spring::Fields(hop::FieldVisitor& v) {
    v("skinnedMeshRenderer", _skinnedMeshRenderer);
    v("startValue", startValue);
    v("targetValue", targetValue);
    v("duration", duration);
    v("power", power);
}

void Spring::OnCreated() {
    // A renderer set by the template is kept; the search is the fallback.
    if (!_skinnedMeshRenderer) _skinnedMeshRenderer = GetGameObject()->GetComponentInChildren<hop::Renderer>(true);
}

void Spring::OnContact(const hop::Collision& collision) {
    if (!BallOf(collision)) return;
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void Spring::OnPhysicsStep() {
    if (!_activate) {
        SleepHook(hop::kHookPhysics);  // until a contact asks for a step
        return;
    }
    _activate = false;
    hop::Haptics::LightImpact();
    SpringAnimation();
    if (Character::Player* player = Character::Player::Instance()) {
        hop::Vec3 up = GetTransform().Up();
        // Cleared first so the ball leaves at power however it arrived: falling at 8 onto an
        // upright spring with power 10, it would otherwise leave at 2.
        player->ResetVelocity();
        player->AddForce({up.x, up.y}, power, hop::ForceMode::VelocityChange);
    }
}

void Spring::SpringAnimation() {
    hop::Renderer* r = _skinnedMeshRenderer.Get();
    if (!r) return;
    auto press = [r](float to, float time) {
        return hop::Tweens::To<float>([r] { return r->GetBlendShapeWeight(kShape); },
                                      [r](float w) { r->SetBlendShapeWeight(kShape, w); }, to, time)
            .SetTarget(r);
    };
    // The defaults press to 100, 50 and 25, returning to startValue after each, with legs of 1/3,
    // 1/2 and 1 second: about 3.7 seconds in all.
    _spingAnimationSequence = hop::Sequence::Create();
    _spingAnimationSequence.Append(press(targetValue, duration / 3))
        .Append(press(startValue, duration / 3))
        .Append(press(targetValue * 0.5f, duration * 0.5f))
        .Append(press(startValue, duration * 0.5f))
        .Append(press(targetValue * 0.25f, duration))
        .Append(press(startValue, duration))
        .SetTarget(r);
}

void Spring::OnDestroyed() { _spingAnimationSequence.Kill(); }

}  // namespace Root::Scripts::Elements
