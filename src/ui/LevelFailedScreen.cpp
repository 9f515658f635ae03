/*
 * Offers a level skip for a rewarded ad in two places: a button on the screen after a loss, and a
 * blinking offer during play. Both probe the connection first, show their button only if an ad is
 * loaded too, and otherwise retry through Invoke. A click raises Hub::ShowRewarded with callbacks
 * that return through Ref handles, and an accepted success ends in the shared SkipLevel. Skip also
 * follows level, restart, launch and player state events to decide when to offer and when to drop
 * an attempt's pending work.
 */
#include "ui/LevelFailedScreen.h"

#include <string>

#include "ball/Player.h"
#include "controls/ControlPin.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/ui/UiTweens.h"
#include "ui/RewardedOffer.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(LevelFailedScreen);
HOP_REGISTER_COMPONENT(Skip);

namespace {

// The skip's reward: the level counts as completed (listeners still read its number), then the next.
void SkipLevel() {
    Hub::LevelComplete.Raise();
    // Sits between the two events so that handlers of LoadNextLevel run with the level number
    // already moved on.
    PlayerProfile::IncrementLevel();
    Hub::LoadNextLevel.Raise();
}

}  // namespace

// ---- LevelFailedScreen ----

void LevelFailedScreen::Fields(hop::FieldVisitor& v) {
    BaseScreen::Fields(v);
    v("restartBtn", restartBtn);
    v("skipBtn", skipBtn);
    v("visualEffect", visualEffect);
    v("parentForVisualEffect", parentForVisualEffect);
}

void LevelFailedScreen::OnCreated() {
    if (hop::Button* b = restartBtn.Get()) b->OnClick.Subscribe<&LevelFailedScreen::OnRestart>(this);
    if (hop::Button* b = skipBtn.Get()) b->OnClick.Subscribe<&LevelFailedScreen::OnSkip>(this);
}

void LevelFailedScreen::Init() {
    Show();
    Hub::ToggleBackgroundForUI.Raise(true);
    Hub::ShowInterstitial.Raise();
    LaunchEffect();
    TryToShowSkipBtn();
}

// ScreenManager::HideAll also calls this on a screen that is not shown, so each step here must
// bear being repeated.
void LevelFailedScreen::Hide() {
    BaseScreen::Hide();
    Hub::ToggleBackgroundForUI.Raise(false);
    if (Elements::VisualEffect* fx = visualEffect.Get()) fx->Stop();
}

void LevelFailedScreen::LaunchEffect() {
    Elements::VisualEffect* fx = visualEffect.Get();
    hop::RectTransform* anchor = parentForVisualEffect.Get();
    if (fx && anchor) fx->Play(anchor->WorldPosition());
}

void LevelFailedScreen::TryToShowSkipBtn() {
    // Off until this round's probe succeeds, so a button left on by an earlier loss does not show
    // before the check.
    if (hop::Button* b = skipBtn.Get()) b->GetGameObject()->SetActive(false);
    _checkInternetCor = RewardedOffer::Probe(*this, [self = hop::Ref<LevelFailedScreen>(this)](bool online) {
        if (LevelFailedScreen* s = self.Get()) s->OnProbed(online);
    });
}

void LevelFailedScreen::OnProbed(bool connected) {
    _checkInternetCor = {};
    if (connected && RewardedOffer::RewardedLoaded()) {
        // A success ends the polling even if the screen was hidden meanwhile; the button then
        // stays off and the next Init probes again.
        if (IsShown())
            if (hop::Button* b = skipBtn.Get()) b->GetGameObject()->SetActive(true);
        return;
    }
    // Offline or without an ad, the whole step runs again after RetryDelay, which starts a fresh
    // probe.
    Invoke<&LevelFailedScreen::TryToShowSkipBtn>(this, "TryToShowSkipBtn", RewardedOffer::RetryDelay);
}

void LevelFailedScreen::OnRestart() {
    Hide();
    Hub::Restart.Raise();
}

void LevelFailedScreen::OnSkip() {
    // The ad may finish after this screen is gone, so the callbacks hold a handle and check it
    // instead of keeping a raw this.
    hop::Ref<LevelFailedScreen> self = this;
    Hub::ShowRewarded.Raise(Action([self] {
                                if (LevelFailedScreen* s = self.Get()) s->OnRewarded();
                            }),
                            Action([self] {
                                if (LevelFailedScreen* s = self.Get()) s->OnSomethingWrong();
                            }),
                            std::string("Skip"));
}

void LevelFailedScreen::OnRewarded() {
    // Only from the screen that asked: a success arriving after a restart skips nothing.
    if (!IsShown()) return;
    // Comes before SkipLevel, whose events can bring up another screen; hiding afterwards would
    // switch the UI background off behind it.
    Hide();
    SkipLevel();
}

// ---- Skip ----

void Skip::Fields(hop::FieldVisitor& v) {
    v("root", root);
    v("canvasGroup", canvasGroup);
    v("button", button);
    v("duration", duration);
}

// Each subscription here has its match in OnDisabled; one added to only one of the two would break
// the pairing.
void Skip::OnEnabled() {
    if (hop::Button* b = button.Get()) b->OnClick.Subscribe<&Skip::OnClickButton>(this);
    Hub::LevelLoaded.Subscribe<&Skip::LevelLoaded>(this);
    Hub::Restart.Subscribe<&Skip::Restart>(this);
    Control::ControlPin::Launch.Subscribe<&Skip::Launch>(this);
    Character::Player::StateChanged.Subscribe<&Skip::PlayerOnStateChanged>(this);
}

void Skip::OnDisabled() {
    if (hop::Button* b = button.Get()) b->OnClick.Unsubscribe<&Skip::OnClickButton>(this);
    Hub::LevelLoaded.Unsubscribe<&Skip::LevelLoaded>(this);
    Hub::Restart.Unsubscribe<&Skip::Restart>(this);
    Control::ControlPin::Launch.Unsubscribe<&Skip::Launch>(this);
    Character::Player::StateChanged.Unsubscribe<&Skip::PlayerOnStateChanged>(this);
}

void Skip::LevelLoaded(int32_t currentLevelIndex) {
    Hide();
    // An ad requested on the previous level must not skip this one.
    _requested = false;
    // The offer belongs to one level: a retry still pending from the last one is dropped.
    CancelInvoke("TryToShow");
    if (_checkInternetCor) StopRoutine(_checkInternetCor);
    _checkInternetCor = {};
    _restarts = 0;
    // For index 7 the path is "Levels/Level_7". If the load gives null, Launch makes no offer on
    // this level, while Restart still can.
    _levelConfig = hop::Resources::Load<Levels::LevelConfig>(std::string(_levelDirectory) + "/" + _level +
                                                             std::to_string(currentLevelIndex));
}

void Skip::Restart() {
    // The second restart of a level triggers the offer. The count is reset only by LevelLoaded, so
    // each later restart asks again while no offer is showing.
    if (++_restarts >= RestartsBeforeOffer && !_isActive) TryToShow();
}

void Skip::Launch(int32_t amount) {
    const int32_t ideal = _levelConfig ? _levelConfig->IdealNumberShoots : 0;
    // With an ideal of 3 the limit is 5, so launch 6 is the first to trigger the offer. An ideal
    // of 0, or no config, turns this trigger off.
    if (ideal > 0 && amount > ideal + ExtraLaunches && !_isActive) TryToShow();
}

void Skip::PlayerOnStateChanged(Character::State state) {
    if (state != Character::State::Finish && state != Character::State::Destroy) return;
    // Only the attempt's state is cleared; the restart count and the config belong to the level
    // and stay.
    Hide();
    _requested = false;
    // The attempt is over; a new offer comes with the next restart or launch.
    CancelInvoke("TryToShow");
    if (_checkInternetCor) StopRoutine(_checkInternetCor);
    _checkInternetCor = {};
}

void Skip::OnFrame() {
    // The loaded ad can go away while the offer is up. Hiding starts no retry, so the offer
    // returns only with another trigger.
    if (_isActive && !RewardedOffer::RewardedLoaded()) Hide();
}

void Skip::TryToShow() {
    // A new trigger replaces a probe still running, so that two results do not arrive for one
    // offer.
    if (_checkInternetCor) StopRoutine(_checkInternetCor);
    _checkInternetCor = {};
    _checkInternetCor = RewardedOffer::Probe(*this, [self = hop::Ref<Skip>(this)](bool online) {
        if (Skip* s = self.Get()) s->OnProbed(online);
    });
}

void Skip::OnProbed(bool connected) {
    _checkInternetCor = {};
    if (connected && RewardedOffer::RewardedLoaded()) Show();
    else Invoke<&Skip::TryToShow>(this, "TryToShow", RewardedOffer::RetryDelay);
}

void Skip::Show() {
    _isActive = true;
    if (hop::GameObject* r = root.Get()) r->SetActive(true);
    BlinkAnimation();
}

void Skip::Hide() {
    _isActive = false;
    if (hop::GameObject* r = root.Get()) r->SetActive(false);
}

void Skip::BlinkAnimation() {
    // Hide leaves the sequence running, so a later Show finds it active and must not stack a
    // second fade on the same group.
    if (_sequence.IsActive()) return;
    hop::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    _sequence = hop::Sequence::Create();
    // With duration 0.5 the group fades to half opacity in 1 second and back to full in another, a
    // blink of 2 seconds that repeats without end. ResetAnimation sets full opacity at the start,
    // so the first fade begins from there.
    _sequence.Append(hop::UiTweens::Fade(*group, 0.5f, 2 * duration))
        .Append(hop::UiTweens::Fade(*group, 1.0f, 2 * duration))
        .SetLoops(-1)
        .SetLink(this)
        .OnStart([self = hop::Ref<Skip>(this)] {
            if (Skip* s = self.Get()) s->ResetAnimation();
        });
}

void Skip::ResetAnimation() {
    if (hop::CanvasGroup* group = canvasGroup.Get()) group->alpha = 1;
}

void Skip::OnClickButton() {
    if (_checkInternetCor) StopRoutine(_checkInternetCor);
    _checkInternetCor = {};
    // Set before the event is raised, so a callback that arrives during the raise already counts
    // as requested.
    _requested = true;
    hop::Ref<Skip> self = this;
    Hub::ShowRewarded.Raise(Action([self] {
                                if (Skip* s = self.Get()) s->OnRewarded();
                            }),
                            Action([self] {
                                if (Skip* s = self.Get()) s->OnSomethingWrong();
                            }),
                            std::string("Skip"));
}

void Skip::OnRewarded() {
    // Only for this attempt's request: a success arriving after the level was left skips nothing. (The
    // offer itself is hidden while the ad shows, since no other rewarded ad is loaded meanwhile.)
    if (!_requested) return;
    // Cleared before SkipLevel, so a second success for the same request does nothing.
    _requested = false;
    Hide();
    SkipLevel();
}

}  // namespace Root::Scripts::UI
