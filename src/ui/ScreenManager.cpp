/*
 * Turns hub events into screen switches. OnCreated collects the screens below this object, and
 * each event handler then calls HideAll followed by one of the Init methods, which starts the
 * matching screen, raises ScreenShown and adjusts the buttons or joystick around it. Loading a
 * level and restarting one both lead to the lobby screen, and LevelStarted leads from there to the
 * in-game screen.
 */
#include "ui/ScreenManager.h"

#include "controls/VirtualJoystick.h"
#include "core/Hub.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(ScreenManager);

void ScreenManager::OnCreated() {
    // Only one manager may hold the slot. A second one destroys itself and returns before
    // collecting, so its screen list stays empty.
    if (!s_instance.Claim(this)) {
        hop::Destroy(this);
        return;
    }
    std::vector<BaseScreen*> found;
    GetGameObject()->GetComponentsInChildren<BaseScreen>(found, true);
    baseScreenList.assign(found.begin(), found.end());
}

// Keep this list and the one in OnDisabled in step when adding an event.
void ScreenManager::OnEnabled() {
    Hub::ShowLevelCompleteScreen.Subscribe<&ScreenManager::OnLevelCompleteScreen>(this);
    Hub::ShowLevelFailedScreen.Subscribe<&ScreenManager::OnLevelFailedScreen>(this);
    Hub::LevelLoaded.Subscribe<&ScreenManager::OnLevelLoaded>(this);
    Hub::Restart.Subscribe<&ScreenManager::OnRestart>(this);
    Hub::LevelStarted.Subscribe<&ScreenManager::OnLevelStarted>(this);
}

void ScreenManager::OnDisabled() {
    Hub::ShowLevelCompleteScreen.Unsubscribe<&ScreenManager::OnLevelCompleteScreen>(this);
    Hub::ShowLevelFailedScreen.Unsubscribe<&ScreenManager::OnLevelFailedScreen>(this);
    Hub::LevelLoaded.Unsubscribe<&ScreenManager::OnLevelLoaded>(this);
    Hub::Restart.Unsubscribe<&ScreenManager::OnRestart>(this);
    Hub::LevelStarted.Unsubscribe<&ScreenManager::OnLevelStarted>(this);
}

BaseScreen* ScreenManager::GetScreenByType(Root::Scripts::UI::ScreenType type) const {
    // The handles are checked because a screen may be destroyed after the list was built; such
    // entries are skipped.
    for (const hop::Ref<BaseScreen>& s : baseScreenList)
        if (BaseScreen* screen = s.Get(); screen && screen->ScreenType() == type) return screen;
    return nullptr;
}

void ScreenManager::HideAll() {
    // Hide is virtual, so each screen also runs its own cleanup, such as stopping an effect or
    // turning the UI background off.
    for (const hop::Ref<BaseScreen>& s : baseScreenList)
        if (BaseScreen* screen = s.Get()) screen->Hide();
}

// A missing screen leaves every screen hidden; the scene must hold one of each type.
void ScreenManager::Init(Root::Scripts::UI::ScreenType type) {
    if (BaseScreen* screen = GetScreenByType(type)) screen->Init();
    // Raised after the screen's own Init, and also when no screen of the type was found, so
    // listeners cannot take it as proof that one is showing.
    ScreenShown.Raise(type);
}

void ScreenManager::InitLobbyScreen() {
    Init(ScreenType::LobbyScreen);
    // The settings and skin buttons are told to show only if something is subscribed;
    // InitInGameScreen hides them under the same condition.
    if (SettingsButtonEvents::Show.Count() > 0) SettingsButtonEvents::Show.Raise();
    if (SkinButtonEvents::Show.Count() > 0) SkinButtonEvents::Show.Raise();
}

void ScreenManager::InitInGameScreen() {
    Init(ScreenType::InGameScreen);
    if (SettingsButtonEvents::Hide.Count() > 0) SettingsButtonEvents::Hide.Raise();
    if (SkinButtonEvents::Hide.Count() > 0) SkinButtonEvents::Hide.Raise();
}

void ScreenManager::InitLevelCompleteScreen() {
    Init(ScreenType::LevelCompleteScreen);
    // The level can end with the joystick's circles still on screen, and the joystick itself may
    // not exist, hence the null check.
    if (Control::VirtualJoystick* joystick = Control::VirtualJoystick::Instance()) joystick->HideCircles();
}

void ScreenManager::InitLevelFailedScreen() {
    Init(ScreenType::LevelFailedScreen);
    if (Control::VirtualJoystick* joystick = Control::VirtualJoystick::Instance()) joystick->HideCircles();
}

void ScreenManager::OnLevelCompleteScreen() {
    // Hiding must come first: a screen's Hide can undo shared state that the next Init sets.
    // LevelFailedScreen, for one, raises ToggleBackgroundForUI with false in Hide and with true in
    // Init, so the reverse order would leave the background off.
    HideAll();
    InitLevelCompleteScreen();
}

void ScreenManager::OnLevelFailedScreen() {
    HideAll();
    InitLevelFailedScreen();
}

void ScreenManager::OnLevelLoaded(int32_t) {
    HideAll();
    InitLobbyScreen();
}

void ScreenManager::OnRestart() {
    HideAll();
    InitLobbyScreen();
}

void ScreenManager::OnLevelStarted() {
    HideAll();
    InitInGameScreen();
}

}  // namespace Root::Scripts::UI
