#include "elements/Shaker.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Shaker);

hop::Transform* Shaker::TR() const {
    hop::GameObject* g = tr.Get();
    return g ? &g->transform() : nullptr;
}

void Shaker::SetTR(hop::Transform* t) { tr = t ? t->gameObject() : nullptr; }

void Shaker::Fields(hop::FieldVisitor& v) {
    v("tr", tr);
    v("vector3", vector3);
    v("duration", duration);
    v("vibration", vibration);
    v("elasticity", elasticity);
    v("use", use);
}

void Shaker::OnContact(const hop::Collision&) {
    if (!use) return;
    Launch();
}

void Shaker::Launch() {
    if (_tweener.IsPlaying()) return;
    hop::Transform* t = TR();
    if (!t) return;
    _tweener = hop::Tweens::PunchScale(*t, vector3, duration, vibration, elasticity).SetLink(this);
}

void Shaker::OnDestroyed() { _tweener.Kill(); }

}  // namespace Root::Scripts::Elements
