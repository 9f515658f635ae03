#pragma once
// Button: raises OnClick when a press and its release both land on it. It needs a raycast target on its
// object or below it (an Image) to be hit. While pressed, its object is scaled by pressScale (1: no
// feedback) and restored on release. A button that is not interactable, or is below a group that is not,
// ignores the pointer but still blocks presses to what lies beneath.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/ui/PointerHandler.h"

namespace hop {

class Button : public Component, public PointerHandler {
    HOP_COMPONENT(Button)
public:
    bool interactable = true;
    float pressScale = 0.95f;
    Event<> OnClick;

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisabled() override;
    void Fields(FieldVisitor& v) override;

private:
    void Release();
    bool pressed_ = false;
    bool clickArmed_ = false;
    Vec3 restScale_ = Vec3::One();
};

}  // namespace hop
