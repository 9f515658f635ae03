/*
 * Takes a snapshot of the interface by asking the screen manager, the popup manager, the active
 * scene and the UI system in turn. A screen or popup counts only if it is marked as shown and its
 * object is also shown on a canvas. Where a manager or the scene does not exist, the result is a
 * null or an empty list, not an error.
 */
#include "ui/UiStateDump.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/BasePopUp.h"
#include "ui/ScreenManager.h"

namespace Root::Scripts::UI {

const char* ScreenDumpName(ScreenType type) {
    // Has no default case, so a compiler can warn when a new screen is left without a name.
    switch (type) {
        case ScreenType::LobbyScreen:
            return "Lobby";
        case ScreenType::InGameScreen:
            return "InGame";
        case ScreenType::LevelCompleteScreen:
            return "LevelComplete";
        case ScreenType::LevelFailedScreen:
            return "LevelFailed";
        case ScreenType::Undefined:
            break;
    }
    return nullptr;
}

namespace {

// The first match in list order wins. A shown screen without a dump name does not end the search.
const char* ShownScreen() {
    if (ScreenManager* m = ScreenManager::Instance())
        for (const hop::Ref<BaseScreen>& s : m->BaseScreenList())
            if (BaseScreen* screen = s.Get();
                screen && screen->IsShown() && hop::IsShownOnCanvas(*screen->GetGameObject()))
                if (const char* name = ScreenDumpName(screen->ScreenType())) return name;
    return nullptr;
}

const char* ShownPopUp() {
    if (PopUpManager* m = PopUpManager::Instance())
        for (const hop::Ref<BasePopUp>& p : m->BasePopUpList())
            if (BasePopUp* popUp = p.Get(); popUp && popUp->IsShown() && hop::IsShownOnCanvas(*popUp->GetGameObject()))
                return popUp->TypeName();
    return nullptr;
}

void Buttons(std::vector<UiStateDump::Button>& out) {
    hop::Scene* scene = hop::Engine::ActiveScene();
    if (!scene) return;
    std::vector<hop::Button*> buttons;
    scene->FindAll(buttons);
    for (hop::Button* b : buttons) {
        // Covered buttons are kept and flagged, while inactive, non-interactable and hidden ones
        // are left out.
        if (!b->IsActiveAndEnabled() || !b->IsInteractable() || !hop::IsShownOnCanvas(*b->GetGameObject())) continue;
        out.push_back({b->GetGameObject()->Name(), hop::ScreenRectOf(*b->GetGameObject()), hop::IsCovered(*b)});
    }
}

void Texts(std::vector<UiStateDump::Text>& out) {
    // The lambda captures nothing, so the output vector travels through ctx. Graphics that are not
    // Text fail the cast and are skipped.
    hop::UiSystem::Instance().Walk(
        [](void* ctx, const hop::UiVisit& v) {
            if (auto* t = dynamic_cast<const hop::Text*>(v.graphic))
                static_cast<std::vector<UiStateDump::Text>*>(ctx)->push_back({t->GetGameObject()->Name(), t->text});
        },
        &out);
}

}  // namespace

UiStateDump UiStateDump::Dump() {
    UiStateDump d;
    d.screen = ShownScreen();
    d.popup = ShownPopUp();
    // The hook is null until something sets it, so it is tested before the call.
    d.ad = ShowingAd ? ShowingAd() : nullptr;
    Buttons(d.buttons);
    Texts(d.texts);
    return d;
}

}  // namespace Root::Scripts::UI
