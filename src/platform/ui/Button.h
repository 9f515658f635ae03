#pragma once
// Button: raises OnClick when a press and its release both land on it. It needs a raycast target on its
// object or below it (an Image) to be hit. While pressed it is drawn scaled by pressScale about its pivot
// (1: no feedback); the feedback is drawn only, so its transform's scale stays free for tweens and the
// release is tested against its full size. A button that is not interactable, or is below a group that
// is not, ignores the pointer but still blocks presses to what lies beneath.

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
    // The drawn scale now: pressScale while pressed, else 1.
    float FeedbackScale() const { return pressed_ ? pressScale : 1.0f; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisabled() override;
    void Fields(FieldVisitor& v) override;

private:
    bool pressed_ = false;
    bool clickArmed_ = false;
};

}  // namespace hop
