/*
 * Registers the lobby and in-game screens, and has the lobby show itself and then its logo when
 * initialised.
 */
#include "ui/Screens.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(LobbyScreen);
HOP_REGISTER_COMPONENT(InGameScreen);

void LobbyScreen::Fields(hop::FieldVisitor& v) {
    BaseScreen::Fields(v);
    v("logo", logo);
}

void LobbyScreen::Init() {
    Show();
    if (Logo* l = logo.Get()) l->TryToShow();
}

}  // namespace Root::Scripts::UI
