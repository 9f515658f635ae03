#pragma once
// Button: raises OnClick when a press and its release both land on it. It needs a raycast target on its
// object or below it (an Image) to be hit. A press shrinks its transform to pressScale of its scale over
// pressDuration seconds (1: no feedback) and the release grows it back; the release is hit-tested with
// the button at its rest scale, so a release at the edge of the shrunken button still clicks. A button
// that is not interactable, or is below a group that is not, ignores the pointer but still blocks
// presses to what lies beneath. A click plays the button's clickSound, or the default click sound when
// it has none.

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Transform.h"
#include "platform/services/SoundCue.h"
#include "platform/tween/Tween.h"
#include "platform/ui/PointerHandler.h"

namespace hop {

class Button : public Component, public PointerHandler {
public:
    HOP_COMPONENT(Button)
    bool interactable = true;
    float pressScale = 0.95f;
    float pressDuration = 0.08f;
    SoundCue clickSound;
    Event<> OnClick;

    // The click of every button without its own clickSound (the game sets it from its scene).
    static void SetDefaultClickSound(const SoundCue& cue) { s_defaultClick = cue; }

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // Runs fn with the button at its rest scale (the release's hit test), then puts the press back.
    template <class Fn>
    void AtRest(Fn&& fn) {
        if (!scaled_) return fn();
        Vec3 now = GetTransform().LocalScale();
        GetTransform().SetLocalScale(restScale_);
        fn();
        GetTransform().SetLocalScale(now);
    }

    void OnCreated() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnDisabled() override;
    void Fields(FieldVisitor& v) override;

private:
    void ScaleTo(Vec3 scale);

    bool pressed_ = false;
    bool clickArmed_ = false;
    bool scaled_ = false;  // shrunk by a press, not yet given back its rest scale
    Vec3 restScale_{1, 1, 1};
    Tween scaleTween_;
    static inline SoundCue s_defaultClick;
};

}  // namespace hop
