/*
 * Runs the level-complete screen from reward to next level. Init works out both payouts, starts
 * the connection probe and animates the progress from the current level to the next. A collect
 * click or a finished rewarded ad then reaches Pay, which credits the coins, raises the level,
 * launches the coin flight and, after a Delay, hides the screen and raises LoadNextLevel. The
 * _paid flag joins the two paths, so one Init pays at most once. Lambdas handed to routines,
 * tweens and the ad request hold a Ref and check it, since the screen may be gone when they run.
 */
#include "ui/LevelCompleteScreen.h"

#include <cstdio>

#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "levels/LevelProgress.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UiTweens.h"
#include "ui/HudCounters.h"
#include "ui/RewardedOffer.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(LevelProgressBar);
HOP_REGISTER_COMPONENT(LevelProgressPreview);
HOP_REGISTER_COMPONENT(VisualEffectUI);
HOP_REGISTER_COMPONENT(LevelCompleteScreen);

// Keeps up to seven significant digits and drops trailing zeros: 50.0f gives "50" and 12.5f gives
// "12.5".
std::string GeneralNumber(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(value));
    return buf;
}

std::string PercentText(float fraction) { return GeneralNumber(fraction * 100.0f) + "%"; }

// ---- LevelProgressBar ----

void LevelProgressBar::Fields(hop::FieldVisitor& v) {
    v("image", image);
    v("fillImage", fillImage);
    v("text", text);
    v("delay", delay);
    v("duration", duration);
    v("punch", punch);
    v("scaleDuration", scaleDuration);
    v("vibration", vibration);
    v("elasticity", elasticity);
}

void LevelProgressBar::SetText(const std::string& value) {
    if (hop::Text* t = text.Get()) t->SetText(value);
}

void LevelProgressBar::FillImage(float value) {
    if (hop::Image* f = fillImage.Get()) f->fillAmount = value;
}

hop::Tween LevelProgressBar::LaunchAnimationForImage(float value) {
    hop::Image* f = fillImage.Get();
    if (!f) return {};
    return hop::UiTweens::FillAmount(*f, value, duration).SetDelay(delay);
}

// The new text appears at once; only the punch in scale is animated.
hop::Tween LevelProgressBar::LaunchAnimationForText(const std::string& value) {
    SetText(value);
    hop::Text* t = text.Get();
    if (!t) return {};
    return hop::Tweens::PunchScale(t->GetTransform(), punch, scaleDuration, vibration, elasticity).SetLink(t);
}

void LevelProgressBar::Toggle(bool enable) {
    if (hop::Image* i = image.Get()) i->GetGameObject()->SetActive(enable);
    if (hop::Text* t = text.Get()) t->GetGameObject()->SetActive(enable);
}

// ---- LevelProgressPreview ----

void LevelProgressPreview::Fields(hop::FieldVisitor& v) {
    v("image", image);
    v("duration", duration);
    v("targetValue", targetValue);
}

void LevelProgressPreview::SetIcon(std::shared_ptr<hop::Texture> picture) {
    hop::Image* i = image.Get();
    if (!i) return;
    i->SetSprite(std::move(picture));
    // Has to follow SetSprite, because the native size comes from the sprite just set.
    i->SetNativeSize();
}

void LevelProgressPreview::ViewLock() {
    // A fade lasting one frame's delta brings the image to targetValue almost at once.
    if (hop::Image* i = image.Get()) hop::UiTweens::Fade(*i, targetValue, hop::Time::DeltaTime());
}

void LevelProgressPreview::ViewUnlock() {
    hop::Image* i = image.Get();
    if (!i) return;
    hop::UiTweens::Fade(*i, targetValue, hop::Time::DeltaTime());
    _fadeTweener = hop::UiTweens::Fade(*i, 1.0f, duration);
}

// ---- VisualEffectUI ----

void VisualEffectUI::Fields(hop::FieldVisitor& v) {
    v("start", start);
    v("target", target);
    v("duration", duration);
    v("delay", delay);
    v("curve", curve);
}

// Call before Launch, Show or Hide, which work on the list built here and do nothing while it is
// empty. Only direct children with a RectTransform are taken, and clearing first lets it be called
// again without duplicates.
void VisualEffectUI::Init() {
    _transforms.clear();
    for (hop::Transform* child : GetTransform().Children())
        if (auto* rt = child->GetGameObject()->GetComponent<hop::RectTransform>()) _transforms.push_back(rt);
    Hide();
}

void VisualEffectUI::Hide() {
    for (const auto& t : _transforms)
        if (hop::RectTransform* rt = t.Get()) rt->GetGameObject()->SetActive(false);
}

void VisualEffectUI::Show() {
    for (const auto& t : _transforms)
        if (hop::RectTransform* rt = t.Get()) rt->GetGameObject()->SetActive(true);
}

void VisualEffectUI::Launch() {
    hop::RectTransform* from = start.Get();
    hop::RectTransform* to = target.Get();
    if (!from || !to) return;
    // Both ends are read in screen space before any image moves, then converted for each image
    // below.
    const hop::Vec2 fromPoint = from->ScreenPivot(), toPoint = to->ScreenPivot();
    for (size_t i = 0; i < _transforms.size(); ++i) {
        hop::RectTransform* rt = _transforms[i].Get();
        if (!rt) continue;
        hop::Transform& tr = rt->GetTransform();
        // Ends as positions in the image's own parent, so a flight between two screens' elements lands.
        hop::Vec2 a = rt->AnchoredPositionAt(fromPoint), b = rt->AnchoredPositionAt(toPoint);
        // Kept for both ends of the path, so the flight does not change the image's depth.
        float z = tr.LocalPosition().z;
        rt->SetAnchoredPosition(a);
        rt->GetGameObject()->SetActive(true);
        // All images leave together and later ones get less time, so they arrive first: with
        // duration 1 and delay 0.1, image 0 takes 1 second and image 3 takes 0.7.
        float time = duration - delay * static_cast<float>(i);
        // With duration 1 and delay 0.5, image 2 has no time left; it is placed at the end
        // directly instead of being given an empty path.
        if (time <= 0) {
            rt->SetAnchoredPosition(b);
            continue;
        }
        hop::Tweens::PathLocal(tr, {{a.x, a.y, z}, {b.x, b.y, z}}, time, hop::PathType::Linear, hop::PathMode::Full3D,
                               10)
            .SetLink(rt);
    }
}

// ---- LevelCompleteScreen ----

void LevelCompleteScreen::Fields(hop::FieldVisitor& v) {
    BaseScreen::Fields(v);
    v("collectBtn", collectBtn);
    v("collectMultiplierBtn", collectMultiplierBtn);
    v("collectBtnText", collectBtnText);
    v("collectMultiplierBtnText", collectMultiplierBtnText);
    v("levelProgressPreview", levelProgressPreview);
    v("levelProgressBar", levelProgressBar);
    v("vfxGet", vfxGet);
    v("vfxGetMultiplier", vfxGetMultiplier);
    v("visualEffect", visualEffect);
    v("delayForVisualEffect", delayForVisualEffect);
}

void LevelCompleteScreen::OnEnabled() {
    if (hop::Button* b = collectBtn.Get()) b->OnClick.Subscribe<&LevelCompleteScreen::OnCollect>(this);
    if (hop::Button* b = collectMultiplierBtn.Get())
        b->OnClick.Subscribe<&LevelCompleteScreen::OnCollectMultiplierBtn>(this);
}

void LevelCompleteScreen::OnDisabled() {
    if (hop::Button* b = collectBtn.Get()) b->OnClick.Unsubscribe<&LevelCompleteScreen::OnCollect>(this);
    if (hop::Button* b = collectMultiplierBtn.Get())
        b->OnClick.Unsubscribe<&LevelCompleteScreen::OnCollectMultiplierBtn>(this);
}

void LevelCompleteScreen::Init() {
    Show();
    Hub::ToggleBackgroundForUI.Raise(true);
    Hub::ShowInterstitial.Raise();

    const GameSettings* settings = GameSettings::Instance();
    // Without settings the level adds no bonus and the multiplier is 1, so both payouts equal the
    // coins collected.
    const int32_t forLevel = settings ? settings->ValueForCompleteLevel() : 0;
    const int32_t multiplier = settings ? settings->MultiplierForReward() : 1;
    // 32-bit wrap-around, as the stored balance does.
    const uint32_t plain =
        static_cast<uint32_t>(PlayerProfile::CoinCollectedAtLevel()) + static_cast<uint32_t>(forLevel);
    // With 30 coins collected, 50 for the level and a multiplier of 3, the plain payout is 80 and
    // the multiplied one 240.
    _valueForCollect = static_cast<int32_t>(plain);
    _valueForCollectMultiplier = static_cast<int32_t>(static_cast<uint32_t>(multiplier) * plain);
    // Reopens payment for this showing; OnProbed also needs it false before it reveals the
    // multiplier button.
    _paid = false;
    // The last screen's coins wait at the counter: gone until this screen's collect.
    if (VisualEffectUI* flight = vfxGet.Get()) flight->Hide();
    if (VisualEffectUI* flight = vfxGetMultiplier.Get()) flight->Hide();

    // Pay has not raised the level yet, so cur is the level just finished and cur + 1 the one the
    // bar moves to.
    const int32_t cur = PlayerProfile::CurrentLevel();
    SetTexts();
    TryToShowCollectMultiplierBtn();

    LevelProgressBar* bar = levelProgressBar.Get();
    LevelProgressPreview* preview = levelProgressPreview.Get();
    const Levels::LevelProgressManager* progress = Levels::LevelProgressManager::Instance();
    const Levels::LevelProgressData* segment =
        progress ? progress->GetLevelProgressDataByLevelNumber(cur + 1) : nullptr;
    // With no segment for the next level only the progress display is dropped. The payouts and the
    // probe are already set up, so the player can still collect.
    if (!segment) {
        if (bar) bar->Toggle(false);
        if (preview) preview->GetGameObject()->SetActive(false);
        return;
    }
    const float p0 = segment->GetPercentOfComplete(cur), p1 = segment->GetPercentOfComplete(cur + 1);
    // The reward belongs to the segment after this one and may be missing; the icon and name are
    // then left out.
    const Levels::ProgressData* reward =
        segment->nextLevelProgressData ? segment->nextLevelProgressData->progressData.get() : nullptr;
    std::string textForNext = PercentText(p1);
    if (bar) {
        bar->SetText(PercentText(p0));
        bar->FillImage(p0);
    }
    if (preview && reward) preview->SetIcon(reward->icon);
    // An exact comparison: the unlock branch needs a fraction of precisely 1, and anything just
    // below takes the lock branch. On unlock the reward's name replaces "100%" as the final text.
    if (p1 == 1.0f) {
        if (reward) textForNext = reward->name;
        if (preview) preview->ViewUnlock();
        StartRoutine(WaitAndDoAction(delayForVisualEffect, [self = hop::Ref<LevelCompleteScreen>(this)] {
            if (LevelCompleteScreen* s = self.Get()) s->PlayUnlockEffect();
        }));
    } else if (preview) {
        preview->ViewLock();
    }
    if (bar) {
        // Stored in a member because the callback reads it when the fill ends, not when the tween
        // is created.
        _textForNext = textForNext;
        bar->LaunchAnimationForImage(p1).OnComplete([self = hop::Ref<LevelCompleteScreen>(this)] {
            LevelCompleteScreen* s = self.Get();
            if (LevelProgressBar* b = s ? s->levelProgressBar.Get() : nullptr)
                b->LaunchAnimationForText(s->_textForNext);
        });
    }
}

// Plays the effect at the bar's world position with z forced to 0, or at the origin when the bar
// has no RectTransform.
void LevelCompleteScreen::PlayUnlockEffect() {
    Elements::VisualEffect* fx = visualEffect.Get();
    LevelProgressBar* bar = levelProgressBar.Get();
    if (!fx || !bar) return;
    hop::Vec3 at = bar->GetGameObject()->GetComponent<hop::RectTransform>()
                       ? bar->GetGameObject()->GetComponent<hop::RectTransform>()->WorldPosition()
                       : hop::Vec3{};
    at.z = 0;
    fx->Play(at);
}

// Undoes both steps of Init's opening: the canvas goes off and the shared background with it.
void LevelCompleteScreen::Hide() {
    BaseScreen::Hide();
    Hub::ToggleBackgroundForUI.Raise(false);
}

void LevelCompleteScreen::SetTexts() {
    if (hop::Text* t = collectMultiplierBtnText.Get()) t->SetText("GET " + std::to_string(_valueForCollectMultiplier));
}

// Hides the button, then probes. OnProbed calls back here after RetryDelay until the device is
// online with an ad loaded, so each retry begins with the button hidden.
void LevelCompleteScreen::TryToShowCollectMultiplierBtn() {
    if (hop::Button* b = collectMultiplierBtn.Get()) b->GetGameObject()->SetActive(false);
    _checkInternetCor = RewardedOffer::Probe(*this, [self = hop::Ref<LevelCompleteScreen>(this)](bool online) {
        if (LevelCompleteScreen* s = self.Get()) s->OnProbed(online);
    });
}

// Either ends the probe chain or schedules the next round. Being online with an ad loaded ends it
// even if the button stays hidden; the next Init starts a new chain.
void LevelCompleteScreen::OnProbed(bool connected) {
    _checkInternetCor = {};
    if (connected && RewardedOffer::RewardedLoaded()) {
        // Only while the screen is up with its reward unpaid; a hidden screen's chain just ends.
        if (IsShown() && !_paid)
            if (hop::Button* b = collectMultiplierBtn.Get()) b->GetGameObject()->SetActive(true);
        return;
    }
    Invoke<&LevelCompleteScreen::TryToShowCollectMultiplierBtn>(this, "TryToShowCollectMultiplierBtn",
                                                                RewardedOffer::RetryDelay);
}

// The single place where the reward is paid, whichever button led here. A null flight skips only
// the coin animation.
void LevelCompleteScreen::Pay(int32_t value, VisualEffectUI* flight) {
    if (_paid) return;
    // Set before the balance changes, so a second call, such as an ad reward arriving after a
    // plain collect, returns without paying or raising the level again.
    _paid = true;
    PlayerProfile::AddSoftCurrency(value);
    PlayerProfile::IncrementLevel();
    if (flight) {
        // The coins fly to the HUD's coin counter; without one, to the target the scene set.
        hop::Scene* scene = hop::Engine::ActiveScene();
        // The counter's position replaces flight->target for good, so later launches use it too
        // unless it is set again.
        if (const CoinCounterPanel* counter = scene ? scene->FindFirst<CoinCounterPanel>() : nullptr)
            if (hop::RectTransform* to = counter->FlightTarget()) flight->target = to;
        flight->Launch();
    }
    // Holds the blocker up for delayBetweenHide seconds while the coins fly. The screen and
    // background are switched off before the next level is requested.
    StartRoutine(Delay(delayBetweenHide, [self = hop::Ref<LevelCompleteScreen>(this)] {
        LevelCompleteScreen* s = self.Get();
        if (!s) return;
        s->Hide();
        Hub::LoadNextLevel.Raise();
    }));
}

void LevelCompleteScreen::OnCollect() { Pay(_valueForCollect, vfxGet.Get()); }

void LevelCompleteScreen::OnRewarded() { Pay(_valueForCollectMultiplier, vfxGetMultiplier.Get()); }

void LevelCompleteScreen::OnCollectMultiplierBtn() {
    // Raised at once, before the ad request, and lowered by the timer below or earlier by
    // OnSomethingWrong.
    ToggleBlocker(true);
    StartRoutine(WaitAndDoAction(1.0f, [self = hop::Ref<LevelCompleteScreen>(this)] {
        LevelCompleteScreen* s = self.Get();
        // Leaves the blocker alone if Pay's Delay has taken it over: with a reward at 0.4 seconds
        // and a 2-second Delay, this check at 1 second does nothing and the Delay lowers it at
        // 2.4.
        if (s && !s->IsBlockedFromBlockerNow()) s->ToggleBlocker(false);
    }));
    const GameSettings* settings = GameSettings::Instance();
    const std::string placement = "Multiplier X " + std::to_string(settings ? settings->MultiplierForReward() : 1);
    hop::Ref<LevelCompleteScreen> self = this;
    // The first action pays the multiplied reward; the second only lowers the blocker. Nothing is
    // paid by the click itself.
    Hub::ShowRewarded.Raise(Action([self] {
                                if (LevelCompleteScreen* s = self.Get()) s->OnRewarded();
                            }),
                            Action([self] {
                                if (LevelCompleteScreen* s = self.Get()) s->OnSomethingWrong();
                            }),
                            placement);
}

// _paid is untouched, so the player can still collect after a failed ad.
void LevelCompleteScreen::OnSomethingWrong() { ToggleBlocker(false); }

// Counts scaled frame time as Delay does, but without touching the blocker or its flag, so it can
// run alongside a Delay. A time of zero or less skips the wait.
hop::Routine LevelCompleteScreen::WaitAndDoAction(float time, std::function<void()> onComplete) {
    for (float timer = time; timer > 0;) {
        timer -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    if (onComplete) onComplete();
}

}  // namespace Root::Scripts::UI
