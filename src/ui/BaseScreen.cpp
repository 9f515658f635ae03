/*
 * Shows a screen through its canvas and runs the timed blocker.
 */
#include "ui/BaseScreen.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Time.h"

namespace Root::Scripts::UI {

void BaseScreen::Fields(hop::FieldVisitor& v) {
    v("root", root);
    v("screenType", screenType);
    v("delayBetweenShow", delayBetweenShow);
    v("delayBetweenHide", delayBetweenHide);
    v("blockerObj", blockerObj);
}

bool BaseScreen::IsShown() const {
    hop::Canvas* c = root.Get();
    return c && c->Enabled();
}

void BaseScreen::Show() {
    if (hop::Canvas* c = root.Get()) c->SetEnabled(true);
}

void BaseScreen::Hide() {
    if (hop::Canvas* c = root.Get()) c->SetEnabled(false);
}

void BaseScreen::ToggleBlocker(bool enable) {
    if (hop::GameObject* b = blockerObj.Get()) b->SetActive(enable);
}

hop::Routine BaseScreen::Delay(float duration, std::function<void()> onComplete) {
    ToggleBlocker(true);
    // Lets other code that raised the blocker see that a Delay now holds it and will lower it.
    _isBlockedFromBlockerNow = true;
    for (float time = duration; time > 0;) {
        // Subtracting before the wait counts the starting frame: 0.05 seconds at 0.02 per frame
        // waits three frames.
        time -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    ToggleBlocker(false);
    _isBlockedFromBlockerNow = false;
    // Runs last, so a Delay started by onComplete keeps its blocker and flag.
    if (onComplete) onComplete();
}

}  // namespace Root::Scripts::UI
