/*
 * Answers a collision with a scale punch: OnContact checks Use and hands over to Launch, which can
 * also be called directly and does not look at Use itself.
 */
#include "elements/Shaker.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Shaker);

hop::Transform* Shaker::TR() const {
    hop::GameObject* g = tr.Get();
    return g ? &g->GetTransform() : nullptr;
}

void Shaker::SetTR(hop::Transform* t) { tr = t ? t->GetGameObject() : nullptr; }

void Shaker::Fields(hop::FieldVisitor& v) {
    v("tr", tr);
    // A template spells the record's keys with a lower-case first letter.
    v("vector3", data.Vector3);
    v("duration", data.Duration);
    v("vibration", data.Vibration);
    v("elasticity", data.Elasticity);
    v("use", data.Use);
}

void Shaker::OnContact(const hop::Collision&) {
    if (!data.Use) return;
    Launch();
}

void Shaker::Launch() {
    // One punch at a time: a second one started now would write the same scale as the first, and
    // _tweener would lose hold of the first, leaving OnDestroyed unable to kill it.
    if (_tweener.IsPlaying()) return;
    hop::Transform* t = TR();
    if (!t) return;
    _tweener = hop::Tweens::PunchScale(*t, data.Vector3, data.Duration, data.Vibration, data.Elasticity).SetLink(this);
}

void Shaker::OnDestroyed() { _tweener.Kill(); }

}  // namespace Root::Scripts::Elements
