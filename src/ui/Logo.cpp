/*
 * Shows the logo's root object on the first request and hides it on each later one, using a flag
 * that is set once and not cleared here.
 */
#include "ui/Logo.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(Logo);

void Logo::Fields(hop::FieldVisitor& v) { v("root", root); }

void Logo::TryToShow() {
    if (_alreadyShowingInThisSession) {
        Hide();
        return;
    }
    _alreadyShowingInThisSession = true;
    Show();
}

void Logo::Show() {
    if (hop::GameObject* g = root.Get()) g->SetActive(true);
}

void Logo::Hide() {
    if (hop::GameObject* g = root.Get()) g->SetActive(false);
}

}  // namespace Root::Scripts::UI
