/*
 * Starts the side buttons' slides and handles the settings button's tap.
 */
#include "ui/SideButtons.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/ui/UiTweens.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(MoveAnimation);
HOP_REGISTER_COMPONENT(SettingsButton);
HOP_REGISTER_COMPONENT(SkinButton);

void MoveAnimation::Fields(hop::FieldVisitor& v) {
    v("duration", duration);
    v("rt", _rt);
    v("showPos", showPos);
    v("hidePos", hidePos);
}

void MoveAnimation::OnCreated() {
    if (!_rt) _rt = GetGameObject()->GetComponent<hop::RectTransform>();
}

void MoveAnimation::Launch(hop::Vec2 target) {
    // Killed first, since two live tweens would pull the same rect towards different targets.
    _tweener.Kill();
    if (hop::RectTransform* rt = _rt.Get()) _tweener = hop::UiTweens::AnchorPos(*rt, target, duration);
}

void SettingsButton::OnBtnClick() {
    // Init is virtual; in SettingsPopUp it is the call that shows the popup.
    if (BasePopUp* p = popUp.Get()) p->Init();
}

}  // namespace Root::Scripts::UI
