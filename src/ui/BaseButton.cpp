/*
 * Routes a button's clicks to the virtual OnBtnClick while the component is enabled.
 */
#include "ui/BaseButton.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"

namespace Root::Scripts::UI {

void BaseButton::Fields(hop::FieldVisitor& v) {
    v("btn", _btn);
    v("popUp", popUp);
}

void BaseButton::OnCreated() {
    // Searches only when the fields left _btn empty, so a button assigned there is kept.
    if (!_btn) _btn = GetGameObject()->GetComponentInChildren<hop::Button>(true);
}

void BaseButton::OnEnabled() {
    if (hop::Button* b = _btn.Get()) b->OnClick.Subscribe<&BaseButton::Click>(this);
}

void BaseButton::OnDisabled() {
    if (hop::Button* b = _btn.Get()) b->OnClick.Unsubscribe<&BaseButton::Click>(this);
}

}  // namespace Root::Scripts::UI
