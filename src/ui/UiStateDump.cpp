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

hop::Json ShownScreen() {
    if (ScreenManager* m = ScreenManager::Instance())
        for (const hop::Ref<BaseScreen>& s : m->BaseScreenList())
            if (BaseScreen* screen = s.Get();
                screen && screen->IsShown() && hop::IsShownOnCanvas(*screen->GetGameObject()))
                if (const char* name = ScreenDumpName(screen->ScreenType())) return name;
    return nullptr;
}

hop::Json ShownPopUp() {
    if (PopUpManager* m = PopUpManager::Instance())
        for (const hop::Ref<BasePopUp>& p : m->BasePopUpList())
            if (BasePopUp* popUp = p.Get(); popUp && popUp->IsShown() && hop::IsShownOnCanvas(*popUp->GetGameObject()))
                return popUp->TypeName();
    return nullptr;
}

hop::Json Buttons() {
    hop::Json out = hop::Json::array();
    hop::Scene* scene = hop::Engine::ActiveScene();
    if (!scene) return out;
    std::vector<hop::Button*> buttons;
    scene->FindAll(buttons);
    for (hop::Button* b : buttons) {
        if (!b->IsActiveAndEnabled() || !b->IsInteractable() || !hop::IsShownOnCanvas(*b->GetGameObject())) continue;
        hop::UiRect r = hop::ScreenRectOf(*b->GetGameObject());
        out.push_back({{"name", b->GetGameObject()->Name()},
                       {"rect", {r.min.x, r.min.y, r.Width(), r.Height()}},
                       {"blocked", hop::IsCovered(*b)}});
    }
    return out;
}

hop::Json Texts() {
    hop::Json out = hop::Json::array();
    hop::UiSystem::Instance().Walk(
        [](void* ctx, const hop::UiVisit& v) {
            if (auto* t = dynamic_cast<const hop::Text*>(v.graphic))
                static_cast<hop::Json*>(ctx)->push_back({{"name", t->GetGameObject()->Name()}, {"text", t->text}});
        },
        &out);
    return out;
}

}  // namespace

hop::Json UiStateDump::Dump() {
    const char* ad = ShowingAd ? ShowingAd() : nullptr;
    return {{"screen", ShownScreen()},
            {"popup", ShownPopUp()},
            {"ad", ad ? hop::Json(ad) : hop::Json(nullptr)},
            {"buttons", Buttons()},
            {"texts", Texts()}};
}

}  // namespace Root::Scripts::UI
