/*
 * Plays the part of an ad network with locally drawn ads. Load starts a timer in the slot of its
 * format, and OnFrame runs the timer down, draws success or failure and tells the listener. Show
 * uses up a ready slot, mutes the audio and builds the ad from a template; OnFrame then counts its
 * remaining time until the close button ends it through Close. One full-screen ad shows at a time,
 * while the banner has its own flag and object.
 */
#include "platform/ads/HouseAdProvider.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/services/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace hop {

namespace {

const char* TemplateOf(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "templates/ads/Banner";
        case AdFormat::Interstitial:
            return "templates/ads/Interstitial";
        case AdFormat::Rewarded:
            return "templates/ads/Rewarded";
    }
    return "";
}

// Logs and returns null when there is no active scene or the template does not load.
GameObject* Spawn(AdFormat f) {
    Scene* scene = Engine::ActiveScene();
    auto t = Resources::Load<Template>(TemplateOf(f));
    if (!scene || !t) {
        Log::Error(std::string("House ad not drawn: no ") + TemplateOf(f));
        return nullptr;
    }
    return Instantiate(*t);
}

// Null when the root or the path is missing, so callers test the result and a template may leave
// out a part, such as the countdown.
template <class T>
T* Child(GameObject* root, std::string_view path) {
    Transform* t = root ? root->GetTransform().Find(path) : nullptr;
    return t ? t->GetGameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

// A seed of 0 is replaced by 1 because xorshift never leaves zero: every draw would then be 0.
HouseAdProvider::HouseAdProvider(HouseAdSettings settings)
    : settings_(settings), rng_(settings.seed ? settings.seed : 1) {
    Engine::AddSystem(this);
}

// Lifts the mute only if an ad of this provider is up, and ends that ad without notifying the
// listener.
HouseAdProvider::~HouseAdProvider() {
    if (showing_) Audio::SetMuted(false);
    if (GameObject* o = ad_.Get()) Destroy(o);
    if (GameObject* o = banner_.Get()) Destroy(o);
    Engine::RemoveSystem(this);
}

// True means the load fails. The state is scaled to below 1, so a rate of 0 never fails, a rate of
// 1 always does, and 0.25 fails for states under 1073741824.
bool HouseAdProvider::Draw() {
    // xorshift32: the fill draws are the provider's own, so house ads never shift the game's randomness.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    const double u = static_cast<double>(rng_) / 4294967296.0;
    return u < settings_.failureRate;
}

// A request while the slot is loading or ready is ignored: the timer is not restarted and the
// first unit id stays. The outcome is reported from OnFrame, never from within this call, even
// with no delay.
void HouseAdProvider::Load(AdFormat format, const std::string& unitId) {
    Slot& s = SlotOf(format);
    if (s.loading || s.ready) return;
    s.loading = true;
    s.left = settings_.fillDelay;
    s.unit = unitId;
}

bool HouseAdProvider::IsReady(AdFormat format, const std::string&) const { return SlotOf(format).ready && !showing_; }

bool HouseAdProvider::Showing(AdFormat& format) const {
    if (!showing_) return false;
    format = showingFormat_;
    return true;
}

void HouseAdProvider::Show(AdFormat format, const std::string& unitId) {
    if (format == AdFormat::Banner) {
        if (!bannerShown_) {
            bannerShown_ = true;
            BuildBanner();
        }
        // The strip is already drawn by now; this load only brings the listener its loaded or
        // failed notification.
        Load(AdFormat::Banner, unitId);
        return;
    }
    Slot& s = SlotOf(format);
    if (showing_ || !s.ready) {
        if (listener_) listener_->OnAdDisplayFailed(format, unitId, kAdErrorNotReady);
        return;
    }
    // This state must be set before BuildFullScreen, which runs OnFrame(0) and reads it. Clearing
    // ready makes each load good for one showing.
    s.ready = false;
    showing_ = true;
    showingFormat_ = format;
    showingUnit_ = unitId;
    // For a rewarded ad this is the time left to earn the reward, for an interstitial the time
    // until its close button appears.
    remaining_ = format == AdFormat::Rewarded ? settings_.rewardedDuration : settings_.closeDelay;
    Audio::SetMuted(true);
    BuildFullScreen(format);
    if (listener_) listener_->OnAdDisplayed(format, unitId);
}

void HouseAdProvider::HideBanner(const std::string&) {
    bannerShown_ = false;
    if (GameObject* o = banner_.Get()) Destroy(o);
    banner_ = nullptr;
}

void HouseAdProvider::BuildFullScreen(AdFormat format) {
    GameObject* root = Spawn(format);
    ad_ = root;
    if (!root) return;
    if (Button* close = Child<Button>(root, "Card/adCloseBtn")) {
        close->OnClick.Subscribe(&HouseAdProvider::OnCloseClick, this);
        closeButton_ = close->GetGameObject();
        // The interstitial's way out appears only after its close delay.
        if (format == AdFormat::Interstitial && remaining_ > 0) close->GetGameObject()->SetActive(false);
    }
    if (Button* cta = Child<Button>(root, "Card/adCtaBtn")) cta->OnClick.Subscribe(&HouseAdProvider::OnCtaClick, this);
    countdown_ = Child<Text>(root, "Card/Countdown");
    // A step of zero seconds sets the countdown text at once, without using up any of the time.
    OnFrame(0);
}

void HouseAdProvider::BuildBanner() { banner_ = Spawn(AdFormat::Banner); }

void HouseAdProvider::OnCloseClick(void* self) { static_cast<HouseAdProvider*>(self)->Close(); }
void HouseAdProvider::OnCtaClick(void* self) { static_cast<HouseAdProvider*>(self)->Clicked(); }

// A click is only reported; the ad stays up until it is closed.
void HouseAdProvider::Clicked() {
    if (showing_ && listener_) listener_->OnAdClicked(showingFormat_, showingUnit_);
}

// Copies format and unit and resets all state before notifying, since the listener may show
// another ad from its handler and overwrite them. A rewarded ad closed with 2.4 seconds left
// reports only the hiding; at 0 the reward comes first, then the hiding.
void HouseAdProvider::Close() {
    if (!showing_) return;
    const AdFormat format = showingFormat_;
    const std::string unit = showingUnit_;
    const bool earned = format == AdFormat::Rewarded && !(remaining_ > 0);
    showing_ = false;
    Audio::SetMuted(false);
    if (GameObject* o = ad_.Get()) Destroy(o);
    ad_ = nullptr;
    closeButton_ = nullptr;
    countdown_ = nullptr;
    if (!listener_) return;
    if (earned) listener_->OnAdRewardReceived(unit);
    listener_->OnAdHidden(format, unit);
}

void HouseAdProvider::OnFrame(float delta) {
    for (int i = 0; i < 3; ++i) {
        Slot& s = slots_[i];
        if (!s.loading) continue;
        s.left -= delta;
        if (s.left > 0) continue;
        // Cleared before the listener is told, so that its handler can ask for the next load
        // straight away.
        s.loading = false;
        // The slot index doubles as the enum value, so the slots must keep the order of AdFormat.
        const AdFormat f = static_cast<AdFormat>(i);
        const bool failed = Draw();
        // A banner slot never becomes ready, so a later Show can start a fresh load.
        s.ready = !failed && f != AdFormat::Banner;
        if (!listener_) continue;
        if (failed) listener_->OnAdLoadFailed(f, s.unit, kAdErrorNoFill);
        else listener_->OnAdLoaded(f, s.unit);
    }
    if (!showing_) return;
    if (remaining_ > 0) remaining_ -= delta;
    if (!(remaining_ > 0)) {
        remaining_ = 0;
        if (GameObject* close = closeButton_.Get(); close && !close->ActiveSelf()) close->SetActive(true);
    }
    if (Text* t = countdown_.Get()) {
        char buf[32];
        // Rounded up, so 4.2 seconds left reads "Reward in 5" and 0 is never shown as a number.
        if (remaining_ > 0) std::snprintf(buf, sizeof buf, "Reward in %d", static_cast<int>(std::ceil(remaining_)));
        else std::snprintf(buf, sizeof buf, "Reward earned!");
        // Sets the text only when it changes, about once a second instead of every frame.
        if (t->text != buf) t->SetText(buf);
    }
}

// The load slots are left alone, so a running load or a ready ad carries over into the next scene.
void HouseAdProvider::OnSceneUnload() {
    // The scene's objects go with it: an ad on screen ends unseen (no notification reaches a
    // controller that is being removed too), the banner is drawn again when shown again.
    if (showing_) Audio::SetMuted(false);
    showing_ = false;
    bannerShown_ = false;
    ad_ = banner_ = closeButton_ = nullptr;
    countdown_ = nullptr;
}

}  // namespace hop
