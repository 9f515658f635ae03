#include "elements/Mover.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Mover);

hop::Transform* Mover::TR() const {
    hop::GameObject* g = tr.Get();
    return g ? &g->GetTransform() : nullptr;
}

void Mover::SetTR(hop::Transform* t) { tr = t ? t->GetGameObject() : nullptr; }

void Mover::Fields(hop::FieldVisitor& v) {
    v("tr", tr);
    // A template spells the record's keys with a lower-case first letter.
    v("targetPos", data.TargetPos);
    v("duration", data.Duration);
    v("use", data.Use);
}

void Mover::OnFirstFrame() {
    if (!data.Use) return;
    hop::Transform* t = TR();
    if (!t) return;
    hop::Vec3 p = GetTransform().Position();
    // The return point is taken in world terms while the legs move the local position: the two agree
    // because level items hang under parents placed at the origin.
    _startPos = {p.x, p.y};
    _sequence = hop::Sequence::Create();
    _sequence.Append(hop::Tweens::MoveLocal(*t, {data.TargetPos.x, data.TargetPos.y, 0}, data.Duration))
        .Append(hop::Tweens::MoveLocal(*t, {_startPos.x, _startPos.y, 0}, data.Duration))
        .SetLoops(-1)
        .SetLink(this);
}

void Mover::OnDestroyed() { _sequence.Kill(); }

}  // namespace Root::Scripts::Elements
