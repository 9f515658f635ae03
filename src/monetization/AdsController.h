#pragma once
// The one component through which the game asks for ads. Screens raise hub events (ShowInterstitial,
// ShowRewarded, ShowBanner, HideBanner); the controller paces interstitials, holds the callbacks of the
// pending rewarded request, shows through the ad provider of the platform and reports every ad step
// as an AdWatchedData record on the hub (AdAvailable, AdStarted, AdWatch) for analytics.

#include <string>
#include <string_view>

#include "core/Hub.h"
#include "core/MonetizationSettings.h"
#include "foundation/UpdateInterfaces.h"
#include "platform/ads/AdProvider.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace Root::Scripts {

namespace Monetization {

struct AdsIds {
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    void Fields(hop::FieldVisitor& v);
};

class AdsController final : public hop::Component, public UpdateSystem::IUpdatable, private hop::AdListener {
public:
    HOP_COMPONENT(AdsController)
    bool debugEnabled = true;
    // The ad network's SDK key.
    std::string key;
    AdsIds adsIdsAndroid;
    AdsIds adsIdsIOS;

    // Whether a rewarded ad is ready to show (the skip button polls it every frame).
    static bool IsRewardedLoaded();
    // The current level has reached MonetizationSettings.LevelsWithoutInterstitial.
    bool CanShowInterstitial() const;
    // Least seconds between interstitials.
    float InterstitialInterval() const;
    float TimeElapsed() const { return _timeElapsed; }

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewarded(const Action& onSuccessful, const Action& onSomethingWrong, const std::string& placement);

    void LoadBannerAd();
    void LoadInterstitial();
    void LoadRewardedAd();
    void InitializeBannerAds() { LoadBannerAd(); }
    void InitializeInterstitialAds() { LoadInterstitial(); }
    void InitializeRewardedAds() { LoadRewardedAd(); }

    void OnSystemUpdate(float deltaTime) override { _timeElapsed += deltaTime; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // Logs only when debugging is on (a fixed text costs no allocation).
    void Log(std::string_view message) const;
    // "1" when the device reports a network, "0" otherwise; read now.
    static std::string NetworkStatus();
    void Raise(const hop::Event<const AdWatchedData&>& event, AdType type, const std::string& placement,
               const char* result) const;

    void OnBannerAdLoadedEvent(const std::string& adUnitId);
    void OnBannerAdLoadFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialClickedEvent(const std::string& adUnitId);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnInterstitialDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId);

    void ReceiveRewarded();
    void SomethingWrongWithRewardedVideo();
    void HandleRewardedCondition();
    void HandleInterstitialCondition();

    // The provider's notifications, sent on to the handlers above by format.
    void OnAdLoaded(hop::AdFormat format, const std::string& unitId) override;
    void OnAdLoadFailed(hop::AdFormat format, const std::string& unitId, int errorCode) override;
    void OnAdDisplayed(hop::AdFormat format, const std::string& unitId) override;
    void OnAdDisplayFailed(hop::AdFormat format, const std::string& unitId, int errorCode) override;
    void OnAdClicked(hop::AdFormat format, const std::string& unitId) override;
    void OnAdHidden(hop::AdFormat format, const std::string& unitId) override;
    void OnAdRewardReceived(const std::string& unitId) override;

    static constexpr const char* undefined = "undefined";
    static constexpr const char* success = "success";
    static constexpr const char* notAvailable = "not_available";
    static constexpr const char* start = "start";
    static constexpr const char* watched = "watched";
    static constexpr const char* clicked = "clicked";
    static constexpr const char* canceled = "canceled";

    static inline AdsIds _actualAdsIds;
    float _timeElapsed = 0;
    hop::Ref<MonetizationSettings> _monetizationSettings;
    Action OnRewardedSuccessful;
    Action OnSomethingWrong;
    std::string _videoAdPlacement;
    bool _bannerShown = false;
    bool _isInterstitialClicked = false;
    bool _isRewardedClicked = false;
    bool _isRewardedWatched = false;
    int32_t _interstitialRetryAttempt = 0;
    int32_t _rewardedRetryAttempt = 0;
};

}  // namespace Monetization
}  // namespace Root::Scripts
