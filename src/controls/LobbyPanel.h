#pragma once
// The lobby's touch area. Its pointer events go on to the ControlPanel, so the touch that starts the
// level is already the beginning of a pull; a press also puts the ball into Start, after the panel has
// announced the press.

#include "platform/engine/Component.h"
#include "platform/ui/PointerHandler.h"

namespace Root::Scripts::Control {

class LobbyPanel final : public hop::Component, public hop::PointerHandler {
public:
    HOP_COMPONENT(LobbyPanel)
    void OnPointerDown(const hop::PointerEventData& e) override;
    void OnDrag(const hop::PointerEventData& e) override;
    void OnPointerUp(const hop::PointerEventData& e) override;
};

}  // namespace Root::Scripts::Control
