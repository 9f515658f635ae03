/*
 * Starts an endless rotation tween on the referenced transform at the first frame. The settings in
 * data are read once there, so a change made later does not reach a tween already running.
 */
#include "elements/Rotator.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Rotator);

hop::Transform* Rotator::TR() const {
    hop::GameObject* g = tr.Get();
    return g ? &g->GetTransform() : nullptr;
}

void Rotator::SetTR(hop::Transform* t) { tr = t ? t->GetGameObject() : nullptr; }

void Rotator::Fields(hop::FieldVisitor& v) {
    v("tr", tr);
    // A template spells the record's keys with a lower-case first letter.
    v("angle", data.Angle);
    v("duration", data.Duration);
    v("use", data.Use);
}

void Rotator::OnFirstFrame() {
    if (!data.Use) return;
    hop::Transform* t = TR();
    if (!t) return;
    const hop::Vec3 angle = data.Angle;
    const float duration = data.Duration;
    // A full turn about z ends in the pose it began in, so a single tween can loop with no jump.
    // Any other angle needs its way back: z = 90 turns +90, then -90, and the loop starts again
    // from the first pose.
    if (angle.z != 360 && angle.z != -360) {
        hop::Vec3 back{-angle.x, -angle.y, -angle.z};
        _sequence = hop::Sequence::Create();
        _sequence.Append(hop::Tweens::Rotate(*t, angle, duration, hop::RotateMode::LocalAxisAdd))
            .Append(hop::Tweens::Rotate(*t, back, duration, hop::RotateMode::LocalAxisAdd))
            .SetEase(hop::Ease::Linear)
            .SetLoops(-1)
            .SetLink(this);
    } else {
        _tweener = hop::Tweens::Rotate(*t, angle, duration, hop::RotateMode::LocalAxisAdd)
                       .SetEase(hop::Ease::Linear)
                       .SetLoops(-1)
                       .SetLink(this);
    }
}

void Rotator::OnDestroyed() {
    // At most one of the two was started.
    _sequence.Kill();
    _tweener.Kill();
}

}  // namespace Root::Scripts::Elements
