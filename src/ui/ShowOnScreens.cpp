/*
 * Listens for ScreenShown while enabled and sets the canvas from a lookup of the shown screen in
 * its list.
 */
#include "ui/ShowOnScreens.h"

#include <algorithm>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "ui/ScreenManager.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(ShowOnScreens);

void ShowOnScreens::Fields(hop::FieldVisitor& v) {
    v("canvas", canvas);
    v("screens", screens);
}

void ShowOnScreens::OnCreated() {
    // Fills in only an unset reference, so a canvas given through the fields takes precedence over
    // this object's own.
    if (!canvas) canvas = GetGameObject()->GetComponent<hop::Canvas>();
}

void ShowOnScreens::OnEnabled() { ScreenManager::ScreenShown.Subscribe<&ShowOnScreens::OnScreenShown>(this); }

void ShowOnScreens::OnDisabled() { ScreenManager::ScreenShown.Unsubscribe<&ShowOnScreens::OnScreenShown>(this); }

void ShowOnScreens::OnScreenShown(ScreenType shown) {
    // With an empty list the lookup fails for every screen and the canvas goes off.
    if (hop::Canvas* c = canvas.Get()) c->SetEnabled(std::find(screens.begin(), screens.end(), shown) != screens.end());
}

}  // namespace Root::Scripts::UI
