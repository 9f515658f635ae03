#pragma once
// Switches the screens on the hub's events: every switch hides all screens (running each one's Hide,
// even for screens already hidden) and then initialises the one the event calls for.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/InstanceSlot.h"
#include "ui/BaseScreen.h"

namespace Root::Scripts::UI {

class ScreenManager final : public hop::Component {
public:
    HOP_COMPONENT(ScreenManager)
    static ScreenManager* Instance() { return s_instance.Get(); }
    // After each switch, with the type of the screen initialised (HUD parts that show on some screens).
    static inline hop::Event<Root::Scripts::UI::ScreenType> ScreenShown{nullptr};

    // The first screen of the type in list order, or null.
    BaseScreen* GetScreenByType(Root::Scripts::UI::ScreenType type) const;
    void HideAll();
    void InitLobbyScreen();
    void InitInGameScreen();
    void InitLevelCompleteScreen();
    void InitLevelFailedScreen();

    void OnLevelCompleteScreen();
    void OnLevelFailedScreen();
    void OnLevelLoaded(int32_t levelNumber);
    void OnRestart();
    void OnLevelStarted();

    const std::vector<hop::Ref<BaseScreen>>& BaseScreenList() const { return baseScreenList; }

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<ScreenManager> s_instance;
    void Init(Root::Scripts::UI::ScreenType type);

    // Every screen below the manager, inactive ones included, in hierarchy order.
    std::vector<hop::Ref<BaseScreen>> baseScreenList;
};

}  // namespace Root::Scripts::UI
