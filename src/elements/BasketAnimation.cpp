/*
 * Plays a three-step local rotation on the object in tr and keeps the running sequence, which the
 * component kills when it is destroyed. Without a tr object, launching does nothing.
 */
#include "elements/BasketAnimation.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(BasketAnimation);

void BasketAnimation::Fields(hop::FieldVisitor& v) {
    v("firstTarget", firstTarget);
    v("secondTarget", secondTarget);
    v("duration", duration);
    v("ease", ease);
    v("tr", tr);
}

void BasketAnimation::LaunchEffect() {
    hop::GameObject* g = tr.Get();
    if (!g) return;
    hop::Transform& t = g->GetTransform();
    _initialRotation = t.LocalEulerAngles();
    _sequence = hop::Sequence::Create();
    // The steps last duration, a half and a third of it: a duration of 0.6 gives 0.6 + 0.3 + 0.2 =
    // 1.1 seconds in all.
    _sequence.Append(hop::Tweens::RotateLocal(t, firstTarget, duration))
        .Append(hop::Tweens::RotateLocal(t, secondTarget, duration * 0.5f))
        .Append(hop::Tweens::RotateLocal(t, _initialRotation, duration / 3))
        .SetEase(ease);
}

}  // namespace Root::Scripts::Elements
