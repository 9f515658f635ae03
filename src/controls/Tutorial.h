#pragma once
// The tutorial hand: a finger that runs along a path of UI waypoints, showing the pull. It shows when
// one of the first three levels is loaded and whenever the screen has been left alone for longer than
// sleepSecondsToShow after a release; a press, the level start or a later level's load puts it away.

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Root::Scripts::Control {

class Tutorial final : public hop::Component {
public:
    HOP_COMPONENT(Tutorial)
    // Levels up to this one show the hand when loaded.
    static constexpr int32_t kLastTutorialLevel = 3;

    hop::Ref<hop::GameObject> root;
    float sleepSecondsToShow = 10;
    std::vector<hop::Ref<hop::RectTransform>> rectTransforms;
    float animationDuration = 2;
    hop::PathType pathType = hop::PathType::Linear;
    hop::PathMode pathMode = hop::PathMode::Ignore;
    hop::Ref<hop::RectTransform> finger;

    void OnLevelLoaded(int32_t levelNumber);
    void OnLevelStarted() { Remove(); }
    void SleepTime(float seconds);
    void ControlPanelOnPointerDown() { Remove(); }
    void ControlPanelOnPointerUp() {}

    void Launch();
    void Remove();
    void Show();
    void Hide();
    void Animation();

    bool Active() const { return _active; }

    void Fields(hop::FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool _active = false;
    hop::Tween _fingerAnimationTweener;
    std::vector<hop::Vec3> _waypoints;
};

}  // namespace Root::Scripts::Control
