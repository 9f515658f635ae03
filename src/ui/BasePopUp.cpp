/*
 * Switches a popup's canvas on and off, and gathers the popups beneath the one manager that holds
 * the instance slot.
 */
#include "ui/BasePopUp.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(PopUpManager);

void BasePopUp::Fields(hop::FieldVisitor& v) { v("root", root); }

void BasePopUp::Show() {
    if (hop::Canvas* c = root.Get()) c->SetEnabled(true);
}

void BasePopUp::Hide() {
    if (hop::Canvas* c = root.Get()) c->SetEnabled(false);
}

bool BasePopUp::IsShown() const {
    hop::Canvas* c = root.Get();
    return c && c->Enabled();
}

void PopUpManager::OnCreated() {
    // A second manager fails the claim and returns before the search, so its list stays empty.
    if (!s_instance.Claim(this)) {
        hop::Destroy(this);
        return;
    }
    std::vector<BasePopUp*> found;
    GetGameObject()->GetComponentsInChildren<BasePopUp>(found, true);
    basePopUpList.assign(found.begin(), found.end());
}

}  // namespace Root::Scripts::UI
