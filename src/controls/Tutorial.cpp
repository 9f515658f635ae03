/*
 * Turns game events into two calls: Launch, which shows the root object and starts the finger's
 * looping path, and Remove, which hides it and stops the path. The _active flag guards both, so
 * repeated events change nothing. The event subscriptions last while the component is enabled, and
 * Animation rebuilds the waypoint list at each launch.
 */
#include "controls/Tutorial.h"

#include "core/Hub.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(Tutorial);

void Tutorial::Fields(hop::FieldVisitor& v) {
    v("root", root);
    v("sleepSecondsToShow", sleepSecondsToShow);
    v("rectTransforms", rectTransforms);
    v("animationDuration", animationDuration);
    v("pathType", pathType);
    v("pathMode", pathMode);
    v("finger", finger);
}

void Tutorial::OnEnabled() {
    // Room for sixteen waypoints up front; a longer path still works but grows the buffer.
    _waypoints.reserve(16);
    Hub::LevelLoaded.Subscribe<&Tutorial::OnLevelLoaded>(this);
    Hub::LevelStarted.Subscribe<&Tutorial::OnLevelStarted>(this);
    Hub::SleepTime.Subscribe<&Tutorial::SleepTime>(this);
    ControlPanelEvents::PointerUp.Subscribe<&Tutorial::ControlPanelOnPointerUp>(this);
    ControlPanelEvents::PointerDown.Subscribe<&Tutorial::ControlPanelOnPointerDown>(this);
}

// Must mirror the subscriptions in OnEnabled one for one, or a disabled hand would still be
// called.
void Tutorial::OnDisabled() {
    Hub::LevelLoaded.Unsubscribe<&Tutorial::OnLevelLoaded>(this);
    Hub::LevelStarted.Unsubscribe<&Tutorial::OnLevelStarted>(this);
    Hub::SleepTime.Unsubscribe<&Tutorial::SleepTime>(this);
    ControlPanelEvents::PointerUp.Unsubscribe<&Tutorial::ControlPanelOnPointerUp>(this);
    ControlPanelEvents::PointerDown.Unsubscribe<&Tutorial::ControlPanelOnPointerDown>(this);
}

void Tutorial::OnLevelLoaded(int32_t levelNumber) {
    // With the limit at 3, loading level 3 launches the hand and loading level 4 removes it.
    if (levelNumber > kLastTutorialLevel) Remove();
    else Launch();
}

void Tutorial::SleepTime(float seconds) {
    // Strictly longer: at the default of 10, a report of exactly 10 seconds shows nothing.
    if (seconds > sleepSecondsToShow) Launch();
}

void Tutorial::Launch() {
    // Idle reports may go on while the hand is showing; without this check each would restart the
    // path from its first waypoint.
    if (_active) return;
    _active = true;
    Show();
    Animation();
}

void Tutorial::Remove() {
    if (!_active) return;
    _active = false;
    Hide();
    _fingerAnimationTweener.Kill();
}

void Tutorial::Show() {
    if (hop::GameObject* r = root.Get()) r->SetActive(true);
}

void Tutorial::Hide() {
    if (hop::GameObject* r = root.Get()) r->SetActive(false);
}

void Tutorial::Animation() {
    _fingerAnimationTweener.Kill();
    hop::RectTransform* f = finger.Get();
    if (!f) return;
    std::vector<hop::Vec3>& waypoints = _waypoints;  // kept: showing the hand in play allocates nothing
    waypoints.clear();
    for (const hop::Ref<hop::RectTransform>& r : rectTransforms)
        if (const hop::RectTransform* rt = r.Get()) {
            hop::Vec2 p = rt->AnchoredPosition();
            waypoints.push_back({p.x, p.y, 0});
        }
    // With no waypoint to follow, the finger stays where it is and no tween starts.
    if (waypoints.empty()) return;
    f->SetAnchoredPosition({waypoints[0].x, waypoints[0].y});
    _fingerAnimationTweener = hop::Tweens::PathLocal(f->GetTransform(), std::span<const hop::Vec3>(waypoints),
                                                     animationDuration, pathType, pathMode, 10)
                                  .SetLoops(-1, hop::LoopType::Restart);
}

}  // namespace Root::Scripts::Control
