#include "ui/PullHint.h"

#include "controls/ControlPin.h"
#include "core/Hub.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(PullHint);

void PullHint::Fields(hop::FieldVisitor& v) { v("root", root); }

void PullHint::OnEnabled() {
    Hub::LevelLoaded.Subscribe<&PullHint::OnLevelLoaded>(this);
    Hub::Restart.Subscribe<&PullHint::OnRestart>(this);
    ControlPanelEvents::Drag.Subscribe<&PullHint::OnDrag>(this);
}

void PullHint::OnDisabled() {
    Hub::LevelLoaded.Unsubscribe<&PullHint::OnLevelLoaded>(this);
    Hub::Restart.Unsubscribe<&PullHint::OnRestart>(this);
    ControlPanelEvents::Drag.Unsubscribe<&PullHint::OnDrag>(this);
}

bool PullHint::Shown() const {
    hop::GameObject* g = root.Get();
    return g && g->ActiveSelf();
}

void PullHint::SetShown(bool shown) {
    if (hop::GameObject* g = root.Get()) g->SetActive(shown);
}

void PullHint::OnLevelLoaded(int32_t) { SetShown(true); }
void PullHint::OnRestart() { SetShown(true); }

// During a pull every drag moves the pin but one straight up from rest (the pin never rises above
// it), so the first drag down or sideways is the pull really starting.
void PullHint::OnDrag(hop::Vec2 delta) {
    if ((delta.y < 0 || delta.x != 0) && Control::ControlPin::IsDrag()) SetShown(false);
}

}  // namespace Root::Scripts::UI
