#include "elements/Rotator.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Rotator);

hop::Transform* Rotator::TR() const {
    hop::GameObject* g = tr.Get();
    return g ? &g->transform() : nullptr;
}

void Rotator::SetTR(hop::Transform* t) { tr = t ? t->gameObject() : nullptr; }

void Rotator::Fields(hop::FieldVisitor& v) {
    v("tr", tr);
    v("angle", angle);
    v("duration", duration);
    v("use", use);
}

void Rotator::OnFirstFrame() {
    if (!use) return;
    hop::Transform* t = TR();
    if (!t) return;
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
    _sequence.Kill();
    _tweener.Kill();
}

}  // namespace Root::Scripts::Elements
