#pragma once
// The on-screen drag indicator: a knob (UI) offset from a fixed base by the pin's displacement, and in
// the world two circles joined by a tapering line between base and knob, growing with the distance.
// It has no input of its own: the control pin feeds it while pulling.

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Template.h"
#include "platform/render/LineRenderer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"

namespace Root::Scripts::Control {

class VirtualJoystick final : public hop::Component {
public:
    HOP_COMPONENT(VirtualJoystick)
    static VirtualJoystick* Instance() { return s_instance.Get(); }

    // d = rest position - pin's local position: d.y > 0 pulled down, d.x > 0 pulled to the left.
    void CalculatePosition(hop::Vec2 d);
    void ShowCircles();
    void HideCircles();
    void ResetTweener();
    void Reset();
    void ForceReset();
    bool IsShown() const { return _isShowNow; }

    hop::GameObject* MovableCircle() const { return _movableObject.Get(); }
    hop::GameObject* NonMovableCircle() const { return _nonMovableObject.Get(); }
    hop::RectTransform* Knob() const { return movablePart.Get(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override { s_instance.Release(this); }
    void OnPhysicsStep() override;

    hop::Ref<hop::LineRenderer> lineRenderer;
    hop::Ref<hop::RectTransform> nonMovablePart;
    hop::Ref<hop::RectTransform> movablePart;
    hop::EaseSetting curve;
    float step = 0.1f;
    float resetDuration = 0.15f;
    float minX = 0, maxX = 0;
    float minY = 0, maxY = 0;
    std::shared_ptr<hop::Template> nonMovableCircle;
    std::shared_ptr<hop::Template> movableCircle;
    hop::Vec2 scaleNonMovableCircle{1, 1};
    hop::Vec2 scaleMovableCircle{1, 1};
    float minLength = 0;
    float maxLength = 2;
    float minWidthTrail = 0.05f;
    float maxWidthTrail = 0.2f;

private:
    void Init();
    void ResetFirstAndLast();

    static inline hop::InstanceSlot<VirtualJoystick> s_instance;
    hop::Ref<hop::GameObject> _movableObject;
    hop::Ref<hop::GameObject> _nonMovableObject;
    bool _isShowNow = false;
    hop::Tween _resetTweener;
    std::vector<hop::Vec3> _points;
};

}  // namespace Root::Scripts::Control
