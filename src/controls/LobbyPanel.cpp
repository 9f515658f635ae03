/*
 * Passes each lobby touch to the ControlPanel instance, if there is one, and starts the ball on a
 * press.
 */
#include "controls/LobbyPanel.h"

#include "ball/Player.h"
#include "controls/ControlPanel.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(LobbyPanel);

void LobbyPanel::OnPointerDown(const hop::PointerEventData& e) {
    if (ControlPanel* panel = ControlPanel::Instance()) panel->OnPointerDown(e);
    // Checked apart from the panel, so the ball enters Start even when no panel exists.
    if (Character::Player* player = Character::Player::Instance()) player->SetState(Character::State::Start);
}

void LobbyPanel::OnDrag(const hop::PointerEventData& e) {
    if (ControlPanel* panel = ControlPanel::Instance()) panel->OnDrag(e);
}

void LobbyPanel::OnPointerUp(const hop::PointerEventData& e) {
    if (ControlPanel* panel = ControlPanel::Instance()) panel->OnPointerUp(e);
}

}  // namespace Root::Scripts::Control
