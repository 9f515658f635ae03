#pragma once
// House ads: the game's own ads, drawn in the window with the UI toolkit, so that every path of the ad
// code runs for real. A load fills after fillDelay seconds of game time, or fails (no fill) at
// failureRate. Full-screen ads sit on a canvas above everything and take every touch while they show;
// sound is muted meanwhile.
//   interstitial  a card; its close button (object "adCloseBtn") appears after closeDelay seconds
//   rewarded      a countdown of rewardedDuration seconds with "adCloseBtn" always there: closed after
//                 the countdown it is watched (reward received, then hidden), closed before it is not
//   banner        a strip along the bottom of the screen while shown
// Both full-screen ads carry "adCtaBtn", a click-through that reports a click.

#include <cstdint>
#include <string>

#include "platform/ads/AdProvider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

namespace hop {

class Button;
class Text;

struct HouseAdSettings {
    float fillDelay = 0.5f;       // game seconds from a load to its fill
    float failureRate = 0;        // 0..1: share of loads that end with no fill
    float closeDelay = 2;         // interstitial: seconds before its close button shows
    float rewardedDuration = 5;   // rewarded: seconds to the reward
    uint32_t seed = 0x2545F491u;  // of the fill draws (not the game's generator: runs stay the same)
};

class HouseAdProvider final : public AdProvider, public EngineSystem {
public:
    explicit HouseAdProvider(HouseAdSettings settings = {});
    ~HouseAdProvider() override;

    const char* Name() const override { return "house"; }
    bool Connected() const override { return true; }
    void SetListener(AdListener* listener) override { listener_ = listener; }
    void Initialize(const std::string&) override {}
    void Load(AdFormat format, const std::string& unitId) override;
    bool IsReady(AdFormat format, const std::string& unitId) const override;
    void Show(AdFormat format, const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    bool Showing(AdFormat& format) const override;

    HouseAdSettings& Settings() { return settings_; }
    // Seconds left of the showing ad's countdown (the interstitial's close delay, the rewarded ad's
    // reward), 0 when none.
    float Remaining() const { return showing_ ? remaining_ : 0; }

    void OnFrame(float delta) override;
    void OnSceneUnload() override;

private:
    struct Slot {
        bool loading = false;
        bool ready = false;
        float left = 0;
        std::string unit;
    };
    Slot& SlotOf(AdFormat f) { return slots_[static_cast<int>(f)]; }
    const Slot& SlotOf(AdFormat f) const { return slots_[static_cast<int>(f)]; }
    bool Draw();  // true: this fill fails
    void BuildFullScreen(AdFormat format);
    void BuildBanner();
    void Close();
    void Clicked();
    static void OnCloseClick(void* self);
    static void OnCtaClick(void* self);

    HouseAdSettings settings_;
    AdListener* listener_ = nullptr;
    Slot slots_[3];
    uint32_t rng_;
    bool showing_ = false;
    AdFormat showingFormat_ = AdFormat::Interstitial;
    std::string showingUnit_;
    float remaining_ = 0;
    bool bannerShown_ = false;
    Ref<GameObject> ad_;
    Ref<GameObject> banner_;
    Ref<GameObject> closeButton_;
    Ref<Text> countdown_;
};

}  // namespace hop
