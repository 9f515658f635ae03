#pragma once
// The screen after a lost level: restart the same level, or skip it through a rewarded ad. And Skip, the
// blinking offer on the in-game screen that skips the level being played through a rewarded ad.

#include <memory>

#include "ball/State.h"
#include "elements/VisualEffect.h"
#include "levels/LevelConfig.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/BaseScreen.h"

namespace Root::Scripts::UI {

class LevelFailedScreen final : public BaseScreen {
public:
    HOP_COMPONENT(LevelFailedScreen)
    void Init() override;
    void Hide() override;
    void OnRestart();
    void OnSkip();
    void OnRewarded();
    void OnSomethingWrong() {}
    void LaunchEffect();
    void TryToShowSkipBtn();

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;

    hop::Ref<hop::Button> restartBtn;
    hop::Ref<hop::Button> skipBtn;
    hop::Ref<Elements::VisualEffect> visualEffect;
    hop::Ref<hop::RectTransform> parentForVisualEffect;

private:
    void OnProbed(bool connected);
    hop::RoutineHandle _checkInternetCor;
};

class Skip final : public hop::Component {
public:
    HOP_COMPONENT(Skip)
    // Extra launches past the level's ideal number of shots before the offer is made.
    static constexpr int32_t ExtraLaunches = 2;
    // The restart of the same level at which the offer is made.
    static constexpr int32_t RestartsBeforeOffer = 2;

    void LevelLoaded(int32_t currentLevelIndex);
    void Restart();
    void Launch(int32_t amount);
    void PlayerOnStateChanged(Character::State state);
    void TryToShow();
    void Show();
    void Hide();
    void BlinkAnimation();
    void ResetAnimation();
    void OnClickButton();
    void OnRewarded();
    void OnSomethingWrong() {}
    bool IsActive() const { return _isActive; }
    // An offer is on its way: a probe running or a retry waiting.
    bool OfferPending() const { return hop::Routines::Running(_checkInternetCor) || IsInvoking("TryToShow"); }
    const Levels::LevelConfig* Config() const { return _levelConfig.get(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

    hop::Ref<hop::GameObject> root;
    hop::Ref<hop::CanvasGroup> canvasGroup;
    hop::Ref<hop::Button> button;
    float duration = 0.5f;

private:
    static constexpr const char* _levelDirectory = "Levels";
    static constexpr const char* _level = "Level_";

    void OnProbed(bool connected);

    std::shared_ptr<Levels::LevelConfig> _levelConfig;
    hop::Sequence _sequence;
    bool _isActive = false;
    hop::RoutineHandle _checkInternetCor;
    int32_t _restarts = 0;
    bool _requested = false;  // an ad asked for from this attempt's offer
};

}  // namespace Root::Scripts::UI
