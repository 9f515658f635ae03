/*
 * Turns one scene object on or off as the hub raises ToggleBackgroundForUI; it listens only
 * between OnEnabled and OnDisabled, and enabling does not itself set the object's state.
 */
#include "ui/BackgroundUI.h"

#include "core/Hub.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(BackgroundUI);

void BackgroundUI::Fields(hop::FieldVisitor& v) { v("background", background); }

void BackgroundUI::OnEnabled() { Hub::ToggleBackgroundForUI.Subscribe<&BackgroundUI::OnToggleBackgroundForUI>(this); }

void BackgroundUI::OnDisabled() {
    Hub::ToggleBackgroundForUI.Unsubscribe<&BackgroundUI::OnToggleBackgroundForUI>(this);
}

void BackgroundUI::OnToggleBackgroundForUI(bool enable) {
    if (hop::GameObject* g = background.Get()) g->SetActive(enable);
}

}  // namespace Root::Scripts::UI
