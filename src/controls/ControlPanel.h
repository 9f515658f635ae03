#pragma once
// The input surface: a full-screen, invisible UI element over the game view. It turns the UI's
// pointer events into three static lists that any part can hear without a reference to the panel.
// Drag carries the raw movement since the previous accepted press or drag, in screen pixels.

#include "core/Hub.h"
#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"

namespace Root::Scripts::Control {

class ControlPanel final : public hop::Component, public hop::PointerHandler {
public:
    HOP_COMPONENT(ControlPanel)
    static constexpr auto& PointerDown = ControlPanelEvents::PointerDown;
    static constexpr auto& Drag = ControlPanelEvents::Drag;
    static constexpr auto& PointerUp = ControlPanelEvents::PointerUp;

    static ControlPanel* Instance() { return s_instance.Get(); }

    void OnPointerDown(const hop::PointerEventData& e) override;
    void OnDrag(const hop::PointerEventData& e) override;
    void OnPointerUp(const hop::PointerEventData& e) override;

    void OnEnableControl();
    void OnDisableControl();

    bool ControlEnabled() const { return _enabled; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<ControlPanel> s_instance;

    hop::Ref<hop::Image> _image;  // what makes the panel hit-testable
    hop::Vec2 _prevMP;
    bool _enabled = true;
};

}  // namespace Root::Scripts::Control
