#pragma once
// Base of the full-screen screens. A screen is shown while its canvas is enabled; hiding switches
// only the canvas off, so the screen's routines and delayed calls keep running while it is hidden.

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Canvas.h"
#include "ui/ScreenType.h"

namespace Root::Scripts::UI {

class BaseScreen : public hop::Component {
public:
    Root::Scripts::UI::ScreenType ScreenType() const { return screenType; }
    bool IsBlockedFromBlockerNow() const { return _isBlockedFromBlockerNow; }
    bool IsShown() const;

    virtual void Hide();
    virtual void Init() { Show(); }
    void Show();
    // Nothing happens without a blocker.
    void ToggleBlocker(bool enable);
    // Holds the blocker up for duration seconds of scaled frame time, then calls onComplete. A duration
    // of zero or less completes inside the call that starts the routine.
    hop::Routine Delay(float duration, std::function<void()> onComplete);

    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<hop::Canvas> root;
    Root::Scripts::UI::ScreenType screenType = Root::Scripts::UI::ScreenType::Undefined;
    float delayBetweenShow = 0;
    float delayBetweenHide = 0;
    hop::Ref<hop::GameObject> blockerObj;

protected:
    BaseScreen() = default;

private:
    bool _isBlockedFromBlockerNow = false;
};

}  // namespace Root::Scripts::UI
