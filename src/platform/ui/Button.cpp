#include "platform/ui/Button.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/ui/CanvasGroup.h"

namespace hop {

HOP_REGISTER_COMPONENT(Button);

bool Button::IsInteractable() const { return interactable && GroupsInteractable(*gameObject()); }

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}

void Button::OnPointerUp(const PointerEventData&) {
    clickArmed_ = pressed_;
    pressed_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    // Only a press that began while interactable clicks, and only if still interactable at release.
    bool armed = clickArmed_;
    clickArmed_ = false;
    if (armed && IsInteractable()) OnClick.Raise();
}

void Button::OnDisabled() {
    clickArmed_ = false;
    pressed_ = false;
}

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("pressScale", pressScale);
}

}  // namespace hop
