#pragma once
// The reward screen after a won level: the reward with its plain and multiplied collect, the bar toward
// the next unlockable reward with its icon, and the flight of coin images to the coin counter.

#include <memory>
#include <string>
#include <vector>

#include "elements/VisualEffect.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/BaseScreen.h"

namespace Root::Scripts::UI {

// A value in the general number format: at most 7 significant digits, no fixed decimals
// (25, 33.33334, 0.5).
std::string GeneralNumber(float value);
// A fraction 0..1 as the bar's label: 0.25 -> "25%".
std::string PercentText(float fraction);

class LevelProgressBar final : public hop::Component {
public:
    HOP_COMPONENT(LevelProgressBar)
    void SetText(const std::string& value);
    void FillImage(float value);
    // The fill from where it is to value over duration, after delay.
    hop::Tween LaunchAnimationForImage(float value);
    // Sets the label and punches its scale.
    hop::Tween LaunchAnimationForText(const std::string& value);
    // Shows or hides the bar and its label (the fill follows the bar).
    void Toggle(bool enable);

    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<hop::Image> image;
    hop::Ref<hop::Image> fillImage;
    hop::Ref<hop::Text> text;
    float delay = 0.2f;
    float duration = 0.6f;
    hop::Vec3 punch{0.3f, 0.3f, 0};
    float scaleDuration = 0.4f;
    int32_t vibration = 6;
    float elasticity = 0.5f;
};

class LevelProgressPreview final : public hop::Component {
public:
    HOP_COMPONENT(LevelProgressPreview)
    void SetIcon(std::shared_ptr<hop::Texture> picture);
    void ViewLock();
    // The locked look at once, then brightening to full opacity over duration.
    void ViewUnlock();

    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<hop::Image> image;
    float duration = 0.6f;
    float targetValue = 0.35f;

private:
    hop::Tween _fadeTweener;
};

// The reward flight: the children of this object fly from start to target, all starting together, each
// later one delay seconds faster.
class VisualEffectUI final : public hop::Component {
public:
    HOP_COMPONENT(VisualEffectUI)
    void Init();
    void Hide();
    void Show();
    void Launch();
    const std::vector<hop::Ref<hop::RectTransform>>& Transforms() const { return _transforms; }

    void OnFirstFrame() override { Init(); }
    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<hop::RectTransform> start;
    hop::Ref<hop::RectTransform> target;
    float duration = 0.8f;
    float delay = 0.05f;
    int32_t curve = 0;  // an ease, kept with the effect's settings; the flight uses the default ease

private:
    std::vector<hop::Ref<hop::RectTransform>> _transforms;
};

class LevelCompleteScreen final : public BaseScreen {
public:
    HOP_COMPONENT(LevelCompleteScreen)
    void Init() override;
    void Hide() override;
    void SetTexts();
    void TryToShowCollectMultiplierBtn();
    void OnCollect();
    void OnCollectMultiplierBtn();
    void OnRewarded();
    void OnSomethingWrong();
    hop::Routine WaitAndDoAction(float time, std::function<void()> onComplete);

    int32_t ValueForCollect() const { return _valueForCollect; }
    int32_t ValueForCollectMultiplier() const { return _valueForCollectMultiplier; }

    void Fields(hop::FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

    hop::Ref<hop::Button> collectBtn;
    hop::Ref<hop::Button> collectMultiplierBtn;
    hop::Ref<hop::Text> collectBtnText;
    hop::Ref<hop::Text> collectMultiplierBtnText;
    hop::Ref<LevelProgressPreview> levelProgressPreview;
    hop::Ref<LevelProgressBar> levelProgressBar;
    hop::Ref<VisualEffectUI> vfxGet;
    hop::Ref<VisualEffectUI> vfxGetMultiplier;
    hop::Ref<Elements::VisualEffect> visualEffect;
    float delayForVisualEffect = 0.75f;

private:
    void Pay(int32_t value, VisualEffectUI* flight);
    void OnProbed(bool connected);
    void PlayUnlockEffect();

    int32_t _valueForCollect = 0;
    int32_t _valueForCollectMultiplier = 0;
    // One reward per screen: a late ad success after a plain collect pays nothing more.
    bool _paid = false;
    hop::RoutineHandle _checkInternetCor;
    // The progress bar's text after its fill, kept here so the tween's callback holds only a handle
    // (small enough to be stored without allocating).
    std::string _textForNext = std::string(64, ' ');
};

}  // namespace Root::Scripts::UI
