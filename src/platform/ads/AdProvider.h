#pragma once
// The ad network as the game sees it: load and show banners, interstitials and rewarded ads, and hear
// back through one listener. Notifications always arrive on the main thread, during a frame.
//
// Providers: "none" (nothing ever loads or shows) and "house" (our own full-screen ads drawn with the
// UI toolkit, HouseAdProvider.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hop {

enum class AdFormat : uint8_t { Banner, Interstitial, Rewarded };

const char* AdFormatName(AdFormat format);

class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdLoaded(AdFormat format, const std::string& unitId) = 0;
    virtual void OnAdLoadFailed(AdFormat format, const std::string& unitId, int errorCode) = 0;
    virtual void OnAdDisplayed(AdFormat format, const std::string& unitId) = 0;
    virtual void OnAdDisplayFailed(AdFormat format, const std::string& unitId, int errorCode) = 0;
    virtual void OnAdClicked(AdFormat format, const std::string& unitId) = 0;
    virtual void OnAdHidden(AdFormat format, const std::string& unitId) = 0;
    // A rewarded ad was watched far enough to earn its reward (comes before its OnAdHidden).
    virtual void OnAdRewardReceived(const std::string& unitId) = 0;
};

class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual const char* Name() const = 0;
    // Whether this provider loads and shows anything at all.
    virtual bool Connected() const = 0;

    // Where notifications go (null: nowhere).
    virtual void SetListener(AdListener* listener) = 0;
    virtual void Initialize(const std::string& key) = 0;
    virtual void Load(AdFormat format, const std::string& unitId) = 0;
    virtual bool IsReady(AdFormat format, const std::string& unitId) const = 0;
    // Banners: shows the strip (loading it first when needed). Full-screen ads: displays the loaded
    // ad, or reports a display failure when none is loaded.
    virtual void Show(AdFormat format, const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;
    // The full-screen ad on screen: true with format set, false when none shows.
    virtual bool Showing(AdFormat& format) const = 0;
};

// Error codes passed with failures.
constexpr int kAdErrorNoFill = 204;
constexpr int kAdErrorNotReady = -24;

class Ads {
public:
    // The provider in use ("none" until another is set).
    static AdProvider& Provider();
    static void SetProvider(std::unique_ptr<AdProvider> provider);
    // "none" or "house"; null for another name.
    static std::unique_ptr<AdProvider> Create(std::string_view name);
};

}  // namespace hop
