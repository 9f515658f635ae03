/*
 * Turns pointer events into clicks and press feedback. A press records whether the button was
 * interactable, the release hands that on as an armed click, and the click uses it up, so
 * OnPointerUp has to run before OnPointerClick. Disabling the button drops both marks and ends the
 * gesture without a click.
 */
#include "platform/ui/Button.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"

namespace hop {

HOP_REGISTER_COMPONENT(Button);

bool Button::IsInteractable() const { return interactable && GroupsInteractable(*GetGameObject()); }

void Button::ScaleTo(Vec3 scale) {
    // The running tween is ended first so that two of them never drive the scale at once.
    scaleTween_.Kill();
    if (pressDuration > 0) scaleTween_ = Tweens::Scale(GetTransform(), scale, pressDuration).SetLink(this);
    else GetTransform().SetLocalScale(scale);
}

void Button::OnCreated() { clickSound.Load(); }

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
    if (!pressed_) return;
    if (!scaled_) restScale_ = GetTransform().LocalScale();
    scaled_ = true;
    ScaleTo(restScale_ * pressScale);
}

void Button::OnPointerUp(const PointerEventData&) {
    clickArmed_ = pressed_;
    pressed_ = false;
    if (scaled_) ScaleTo(restScale_);
    scaled_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
    // Only a press that began while interactable clicks, and only if still interactable at release.
    bool armed = clickArmed_;
    // Cleared before the checks and before OnClick runs, so one release gives at most one click.
    clickArmed_ = false;
    if (!armed || !IsInteractable()) return;
    (clickSound.sound.empty() ? s_defaultClick : clickSound).Play();
    OnClick.Raise();
}

void Button::OnDisabled() {
    clickArmed_ = false;
    pressed_ = false;
    // Stopped before the scale is restored, otherwise the tween could write over restScale_
    // afterwards.
    scaleTween_.Kill();
    if (scaled_) GetTransform().SetLocalScale(restScale_);
    scaled_ = false;
}

void Button::Fields(FieldVisitor& v) {
    v("interactable", interactable);
    v("pressScale", pressScale);
    v("pressDuration", pressDuration);
    v("clickSound", clickSound);
}

}  // namespace hop
