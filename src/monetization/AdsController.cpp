/*
 * Connects the game's ad requests to the ad provider and reports what became of each ad. Requests
 * arrive as Hub events while the component is enabled; the provider answers through the listener
 * methods at the end, which sort notifications by format and pass them to one handler each.
 * Handlers keep the next interstitial or rewarded ad loading, retry failed loads with growing
 * delays, and raise the Hub's ad events. A rewarded request keeps its two callbacks here until an
 * outcome consumes them, and click and reward flags last from their notification to the ad's
 * dismissal.
 */
#include "monetization/AdsController.h"

#include <cmath>
#include <utility>

#include "core/PlayerProfile.h"
#include "foundation/UpdateManager.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/net/Reachability.h"
#include "ui/UiStateDump.h"

namespace Root::Scripts::Monetization {

HOP_REGISTER_COMPONENT(AdsController);

namespace {
// --dump-state's "ad": the full-screen ad on screen.
const char* ShowingAd() {
    // Read just when Showing returns true; otherwise the result is null and the format stays
    // unset.
    hop::AdFormat format;
    return hop::Ads::Provider().Showing(format) ? hop::AdFormatName(format) : nullptr;
}
// The comma expression installs the hook during static initialization; the bool exists to give
// that assignment a place to run.
const bool s_dumpHooked = (UI::UiStateDump::ShowingAd = &ShowingAd, true);
}  // namespace

void AdsIds::Fields(hop::FieldVisitor& v) {
    v("bannerAdUnitId", bannerAdUnitId);
    v("interstitialAdUnitId", interstitialAdUnitId);
    v("rewardedAdUnitId", rewardedAdUnitId);
}

void AdsController::Fields(hop::FieldVisitor& v) {
    v("debugEnabled", debugEnabled);
    v("key", key);
    v("adsIdsAndroid", adsIdsAndroid);
    v("adsIdsIOS", adsIdsIOS);
}

void AdsController::OnCreated() {
    _actualAdsIds = adsIdsAndroid;
    hop::AdProvider& ads = hop::Ads::Provider();
    // The listener goes in before Initialize, so that a notification raised during initialization
    // already has a receiver.
    ads.SetListener(this);
    if (ads.Connected()) ads.Initialize(key);
}

void AdsController::OnEnabled() {
    UpdateSys::UpdateManager::StartUpdate(this);
    Hub::ShowBanner.Subscribe<&AdsController::ShowBanner>(this);
    Hub::HideBanner.Subscribe<&AdsController::HideBanner>(this);
    Hub::ShowInterstitial.Subscribe<&AdsController::ShowInterstitial>(this);
    Hub::ShowRewarded.Subscribe<&AdsController::ShowRewarded>(this);
}

// Mirrors OnEnabled entry by entry: a subscription added there needs its removal here, or the Hub
// would go on calling a disabled component.
void AdsController::OnDisabled() {
    UpdateSys::UpdateManager::StopUpdate(this);
    Hub::ShowBanner.Unsubscribe<&AdsController::ShowBanner>(this);
    Hub::HideBanner.Unsubscribe<&AdsController::HideBanner>(this);
    Hub::ShowInterstitial.Unsubscribe<&AdsController::ShowInterstitial>(this);
    Hub::ShowRewarded.Unsubscribe<&AdsController::ShowRewarded>(this);
}

void AdsController::OnFirstFrame() {
    _monetizationSettings = MonetizationSettings::Instance();
    // With a network connected, the first interstitial and rewarded ads are asked for at start so
    // that one is ready by the end of the first level.
    if (hop::Ads::Provider().Connected()) {
        InitializeInterstitialAds();
        InitializeRewardedAds();
    }
}

// Undoes the SetListener of OnCreated, so that the provider does not notify a component that is
// gone.
void AdsController::OnDestroyed() { hop::Ads::Provider().SetListener(nullptr); }

bool AdsController::IsRewardedLoaded() {
    return hop::Ads::Provider().IsReady(hop::AdFormat::Rewarded, _actualAdsIds.rewardedAdUnitId);
}

bool AdsController::CanShowInterstitial() const {
    // Falls back to the shared instance because the cached settings are not filled until
    // OnFirstFrame, and a request can come earlier.
    const MonetizationSettings* s =
        _monetizationSettings ? _monetizationSettings.Get() : MonetizationSettings::Instance();
    // The setting is the first level that allows the ad: with 3, a current level of 2 refuses and
    // 3 passes. Without settings no interstitial is shown.
    return s && PlayerProfile::CurrentLevel() >= s->LevelsWithoutInterstitial();
}

float AdsController::InterstitialInterval() const {
    const MonetizationSettings* s =
        _monetizationSettings ? _monetizationSettings.Get() : MonetizationSettings::Instance();
    // Without settings there is no waiting time, but CanShowInterstitial then refuses the ad
    // anyway.
    return s ? s->InterstitialInterval() : 0;
}

void AdsController::Log(std::string_view message) const {
    if (debugEnabled) hop::Log::Info(message);
}

std::string AdsController::NetworkStatus() { return hop::Reachability::Reachable() ? "1" : "0"; }

void AdsController::Raise(const hop::Event<const AdWatchedData&>& event, AdType type, const std::string& placement,
                          const char* result) const {
    // With no subscribers the record is not built and the network is not queried.
    if (event.Count() == 0) return;
    AdWatchedData data;
    data.AdType = type;
    data.Network = NetworkStatus();
    data.Placement = placement;
    data.Result = result;
    event.Raise(data);
}

// Leaves _bannerShown alone; the loaded notification sets it.
void AdsController::ShowBanner() { hop::Ads::Provider().Show(hop::AdFormat::Banner, _actualAdsIds.bannerAdUnitId); }

void AdsController::HideBanner() {
    // Makes the next banner load count as a new appearance, which raises AdAvailable again.
    _bannerShown = false;
    hop::Ads::Provider().HideBanner(_actualAdsIds.bannerAdUnitId);
}

void AdsController::ShowInterstitial() {
    Log("Show Interstitial");
    // Both checks come before the reset, so a refused request does not push the next ad further
    // away. With an interval of 30, a request at 20 is dropped and the count runs on.
    if (_timeElapsed < InterstitialInterval()) return;
    if (!CanShowInterstitial()) return;
    _timeElapsed = 0;
    Raise(Hub::AdStarted, AdType::Interstitial, undefined, start);
    hop::Ads::Provider().Show(hop::AdFormat::Interstitial, _actualAdsIds.interstitialAdUnitId);
}

void AdsController::ShowRewarded(const Action& onSuccessful, const Action& onSomethingWrong,
                                 const std::string& placement) {
    Log("Show Rewarded");
    // Placement and callbacks are stored before Show, so that a notification arriving during that
    // call finds them. The placement is needed again at dismissal, for the AdWatch event.
    _videoAdPlacement = placement;
    OnRewardedSuccessful = onSuccessful;
    OnSomethingWrong = onSomethingWrong;
    Raise(Hub::AdStarted, AdType::Rewarded, placement, start);
    // A rewarded ad also restarts the wait for the next interstitial.
    _timeElapsed = 0;
    hop::Ads::Provider().Show(hop::AdFormat::Rewarded, _actualAdsIds.rewardedAdUnitId);
}

void AdsController::LoadBannerAd() {
    Log("Load Banner");
    hop::Ads::Provider().Load(hop::AdFormat::Banner, _actualAdsIds.bannerAdUnitId);
}

void AdsController::LoadInterstitial() {
    Log("Load Interstitial");
    hop::Ads::Provider().Load(hop::AdFormat::Interstitial, _actualAdsIds.interstitialAdUnitId);
}

void AdsController::LoadRewardedAd() {
    Log("Load Rewarded");
    hop::Ads::Provider().Load(hop::AdFormat::Rewarded, _actualAdsIds.rewardedAdUnitId);
}

// --- notification handlers ---

void AdsController::OnBannerAdLoadedEvent(const std::string& adUnitId) {
    Log("OnBannerAdLoadedEvent: " + adUnitId);
    // The first load since a hide or a failed load reports the banner as available; further loads
    // while it stays up raise just the started and watched events below.
    if (!_bannerShown) {
        _bannerShown = true;
        Raise(Hub::AdAvailable, AdType::Banner, undefined, success);
    }
    Raise(Hub::AdStarted, AdType::Banner, undefined, start);
    Raise(Hub::AdWatch, AdType::Banner, undefined, watched);
}

void AdsController::OnBannerAdLoadFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("OnBannerAdLoadFailedEvent: " + adUnitId + " " + std::to_string(errorCode));
    _bannerShown = false;
    Raise(Hub::AdAvailable, AdType::Banner, undefined, notAvailable);
}

void AdsController::OnInterstitialLoadedEvent(const std::string& adUnitId) {
    Log("OnInterstitialLoadedEvent: " + adUnitId);
    // A success ends the run of failures, so the next failure starts again from the shortest
    // delay.
    _interstitialRetryAttempt = 0;
}

void AdsController::OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("OnInterstitialFailedEvent: " + adUnitId);
    // Counted before the delay is computed, so failures in a row after a success wait 2, then 4,
    // then 8.
    ++_interstitialRetryAttempt;
    const double retryDelay = std::pow(2.0, static_cast<double>(_interstitialRetryAttempt));
    Invoke<&AdsController::LoadInterstitial>(this, "LoadInterstitial", static_cast<float>(retryDelay));
}

void AdsController::OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    Log("OnInterstitialFailedToDisplayEvent: " + adUnitId);
    // Asks for another ad at once: the retry count and its delay belong to failed loads, not to
    // failed displays.
    LoadInterstitial();
}

void AdsController::OnInterstitialClickedEvent(const std::string& adUnitId) {
    Log("OnInterstitialClickedEvent: " + adUnitId);
    // Kept until the dismissal, where HandleInterstitialCondition turns it into the result.
    _isInterstitialClicked = true;
}

void AdsController::OnInterstitialDismissedEvent(const std::string& adUnitId) {
    Log("OnInterstitialDismissedEvent: " + adUnitId);
    // The interval was restarted when the ad was requested; restarting it here keeps the time the
    // ad was open from counting towards the next one.
    _timeElapsed = 0;
    HandleInterstitialCondition();
    LoadInterstitial();
}

void AdsController::OnInterstitialDisplayedEvent(const std::string& adUnitId) {
    Log("OnInterstitialDisplayedEvent: " + adUnitId);
}

void AdsController::OnRewardedAdLoadedEvent(const std::string& adUnitId) {
    Log("OnRewardedAdLoadedEvent: " + adUnitId);
    _rewardedRetryAttempt = 0;
    Hub::RewardedLoaded.Raise();
}

void AdsController::OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode) {
    Log("OnRewardedAdFailedEvent: " + adUnitId);
    ++_rewardedRetryAttempt;
    const double retryDelay = std::pow(2.0, static_cast<double>(_rewardedRetryAttempt));
    // The failed load is of the next ad while one is on screen: the pending request is still
    // being watched.
    hop::AdFormat showing;
    // OnRewardedAdDisplayedEvent loads the next ad while the current one plays, so a failure can
    // arrive in the middle of a request. With no rewarded ad on screen, a waiting request ends
    // here with its failure callback; if none is waiting, the callback is empty and nothing is
    // called. The order of the test matters, as the format is filled in just when Showing returns
    // true.
    if (!hop::Ads::Provider().Showing(showing) || showing != hop::AdFormat::Rewarded) SomethingWrongWithRewardedVideo();
    Invoke<&AdsController::LoadRewardedAd>(this, "LoadRewardedAd", static_cast<float>(retryDelay));
}

void AdsController::OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode) {
    Log("OnRewardedAdFailedToDisplayEvent: " + adUnitId);
    // Ends the request with its failure callback, since an ad that never appeared cannot pay out.
    SomethingWrongWithRewardedVideo();
    LoadRewardedAd();
}

void AdsController::OnRewardedAdDisplayedEvent(const std::string& adUnitId) {
    Log("OnRewardedAdDisplayedEvent: " + adUnitId);
    // Fetches the next ad while this one is being watched; OnRewardedAdFailedEvent allows for that
    // load failing meanwhile.
    LoadRewardedAd();
}

void AdsController::OnRewardedAdClickedEvent(const std::string& adUnitId) {
    Log("OnRewardedAdClickedEvent: " + adUnitId);
    _isRewardedClicked = true;
}

void AdsController::OnRewardedAdDismissedEvent(const std::string& adUnitId) {
    Log("OnRewardedAdDismissedEvent: " + adUnitId);
    HandleRewardedCondition();
    LoadRewardedAd();
}

void AdsController::OnRewardedAdReceivedRewardEvent(const std::string& adUnitId) {
    Log("OnRewardedAdReceivedRewardEvent: " + adUnitId);
    // Set ahead of the callback so that the dismissal reports the ad as watched, not canceled, and
    // leaves the failure callback alone.
    _isRewardedWatched = true;
    ReceiveRewarded();
}

// --- rewarded outcome ---

// A request ends with one outcome: whichever callback runs, both are cleared first (the callback may
// start a new request with a new pair), so a later failure never reaches a request that already paid.
void AdsController::ReceiveRewarded() {
    Log("Receive Rewarded");
    // A repeated reward notification finds the callback already taken and pays nothing more.
    Action callback = std::exchange(OnRewardedSuccessful, nullptr);
    OnSomethingWrong = nullptr;
    if (callback) callback();
}

void AdsController::SomethingWrongWithRewardedVideo() {
    Log("Something wrong with rewarded video");
    Action callback = std::exchange(OnSomethingWrong, nullptr);
    OnRewardedSuccessful = nullptr;
    if (callback) callback();
}

// Closes a rewarded ad at dismissal. A click outranks a reward, so an ad both clicked and watched
// is reported as clicked, though its reward was already paid by ReceiveRewarded. With neither flag
// set the player left early: the failure callback runs and the result is canceled.
void AdsController::HandleRewardedCondition() {
    const char* result;
    if (_isRewardedClicked) {
        result = clicked;
    } else if (_isRewardedWatched) {
        result = watched;
    } else {
        SomethingWrongWithRewardedVideo();
        result = canceled;
    }
    Raise(Hub::AdWatch, AdType::Rewarded, _videoAdPlacement, result);
    // Cleared after the result is chosen, or the next ad would inherit this one's click or reward.
    _isRewardedClicked = false;
    _isRewardedWatched = false;
    // The ad is gone: a clicked one ends its request without either callback.
    OnRewardedSuccessful = nullptr;
    OnSomethingWrong = nullptr;
}

void AdsController::HandleInterstitialCondition() {
    // An interstitial has no canceled result: without a click, a dismissal counts as watched.
    const char* result = _isInterstitialClicked ? clicked : watched;
    Raise(Hub::AdWatch, AdType::Interstitial, undefined, result);
    _isInterstitialClicked = false;
}

// --- provider notifications by format ---

void AdsController::OnAdLoaded(hop::AdFormat format, const std::string& unitId) {
    switch (format) {
        case hop::AdFormat::Banner:
            OnBannerAdLoadedEvent(unitId);
            break;
        case hop::AdFormat::Interstitial:
            OnInterstitialLoadedEvent(unitId);
            break;
        case hop::AdFormat::Rewarded:
            OnRewardedAdLoadedEvent(unitId);
            break;
    }
}

void AdsController::OnAdLoadFailed(hop::AdFormat format, const std::string& unitId, int errorCode) {
    switch (format) {
        case hop::AdFormat::Banner:
            OnBannerAdLoadFailedEvent(unitId, errorCode);
            break;
        case hop::AdFormat::Interstitial:
            OnInterstitialFailedEvent(unitId, errorCode);
            break;
        case hop::AdFormat::Rewarded:
            OnRewardedAdFailedEvent(unitId, errorCode);
            break;
    }
}

// Banners are ignored here and in the failed-display, click and hidden notifications below; their
// events come from loading alone.
void AdsController::OnAdDisplayed(hop::AdFormat format, const std::string& unitId) {
    if (format == hop::AdFormat::Interstitial) OnInterstitialDisplayedEvent(unitId);
    else if (format == hop::AdFormat::Rewarded) OnRewardedAdDisplayedEvent(unitId);
}

void AdsController::OnAdDisplayFailed(hop::AdFormat format, const std::string& unitId, int errorCode) {
    if (format == hop::AdFormat::Interstitial) OnInterstitialFailedToDisplayEvent(unitId, errorCode);
    else if (format == hop::AdFormat::Rewarded) OnRewardedAdFailedToDisplayEvent(unitId, errorCode);
}

void AdsController::OnAdClicked(hop::AdFormat format, const std::string& unitId) {
    if (format == hop::AdFormat::Interstitial) OnInterstitialClickedEvent(unitId);
    else if (format == hop::AdFormat::Rewarded) OnRewardedAdClickedEvent(unitId);
}

void AdsController::OnAdHidden(hop::AdFormat format, const std::string& unitId) {
    if (format == hop::AdFormat::Interstitial) OnInterstitialDismissedEvent(unitId);
    else if (format == hop::AdFormat::Rewarded) OnRewardedAdDismissedEvent(unitId);
}

// Carries no format, as a reward can come just from a rewarded ad.
void AdsController::OnAdRewardReceived(const std::string& unitId) { OnRewardedAdReceivedRewardEvent(unitId); }

}  // namespace Root::Scripts::Monetization
