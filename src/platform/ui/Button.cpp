#include "platform/ui/Button.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/ui/CanvasGroup.h"

namespace hop {

HOP_REGISTER_COMPONENT(Button);

bool Button::IsInteractable() const { return interactable && GroupsInteractable(*gameObject()); }

void Button::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable() || pressed_) return;
    pressed_ = true;
    restScale_ = transform().LocalScale();
    if (pressScale != 1.0f) transform().SetLocalScale(restScale_ * pressScale);
}

void Button::OnPointerUp(const PointerEventData&) {
    clickArmed_ = pressed_;
    Release();
}

void Button::OnPointerClick(const PointerEventData&) {
    // Only a press that began while interactable clicks, and only if still interactable at release.
    bool armed = clickArmed_;
    clickArmed_ = false;
    if (armed && IsInteractable()) OnClick.Raise();
}

void Button::OnDisabled() {
    clickArmed_ = false;
    Release();
}

void Button::Release() {
    if (!pressed_) return;
    pressed_ = false;
    if (pressScale != 1.0f) transform().SetLocalScale(restScale_);
}

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("pressScale", pressScale);
}

}  // namespace hop
