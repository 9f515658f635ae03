/*
 * Passes pointer events from the UI on to static events while control is enabled. Presses and
 * drags are dropped when it is disabled, but releases are not. Hub events switch it, and only
 * while the component itself is enabled, since it subscribes and unsubscribes with that.
 */
#include "controls/ControlPanel.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(ControlPanel);

void ControlPanel::Fields(hop::FieldVisitor& v) { v("image", _image); }

void ControlPanel::OnCreated() {
    if (!s_instance.Claim(this)) {
        hop::Destroy(this);
        return;
    }
    // An image already set through the fields is kept.
    if (!_image) _image = GetGameObject()->GetComponent<hop::Image>();
}

void ControlPanel::OnEnabled() {
    Hub::EnableControl.Subscribe<&ControlPanel::OnEnableControl>(this);
    Hub::DisableControl.Subscribe<&ControlPanel::OnDisableControl>(this);
}

void ControlPanel::OnDisabled() {
    Hub::EnableControl.Unsubscribe<&ControlPanel::OnEnableControl>(this);
    Hub::DisableControl.Unsubscribe<&ControlPanel::OnDisableControl>(this);
}

void ControlPanel::OnPointerDown(const hop::PointerEventData& e) {
    if (!_enabled) return;
    _prevMP = e.position;
    PointerDown.Raise();
}

void ControlPanel::OnDrag(const hop::PointerEventData& e) {
    if (!_enabled) return;
    // After a press at (100, 100), drags to (110, 105) and (115, 105) raise (10, 5) and then (5,
    // 0).
    hop::Vec2 delta = e.position - _prevMP;
    _prevMP = e.position;
    Drag.Raise(delta);
}

// A release always gets through, so a pull begun before the control was switched off still ends.
void ControlPanel::OnPointerUp(const hop::PointerEventData&) { PointerUp.Raise(); }

void ControlPanel::OnEnableControl() {
    _enabled = true;
    if (hop::Image* image = _image.Get()) image->SetEnabled(true);
}

void ControlPanel::OnDisableControl() {
    _enabled = false;
    if (hop::Image* image = _image.Get()) image->SetEnabled(false);
}

}  // namespace Root::Scripts::Control
