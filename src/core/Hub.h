#pragma once
// The hub: the process-wide callback lists through which the game's parts talk. Lists live for the
// whole run; every subscriber removes exactly the registrations it added. Each list writes one trace
// line per raise under the name given here.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Math.h"

namespace Root::Scripts {

enum class AdType : int32_t { Unknown = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

// One step of an ad's life, as reported to analytics; filled by the ads controller.
struct AdWatchedData {
    Root::Scripts::AdType AdType = Root::Scripts::AdType::Unknown;
    std::string Network;
    std::string Placement;
    std::string Result;
};

const char* AdTypeName(AdType type);

// Trace forms: the ad type by name, the record as an object.
void TraceArg(std::string& out, AdType type);
void TraceArg(std::string& out, const AdWatchedData& data);

// A callback without arguments, handed along with a rewarded-ad request.
using Action = std::function<void()>;

class Hub {
public:
    Hub() = delete;

    static inline hop::Event<int32_t> LevelLoaded{"LevelLoaded"};
    static inline hop::Event<> LevelStarted{"LevelStarted"};
    static inline hop::Event<> LevelFailed{"LevelFailed"};
    static inline hop::Event<> LevelComplete{"LevelComplete"};
    static inline hop::Event<float> LevelProgressChanged{"LevelProgressChanged"};
    static inline hop::Event<> Continue{"Continue"};
    static inline hop::Event<> Restart{"Restart"};
    static inline hop::Event<> LoadNextLevel{"LoadNextLevel"};
    static inline hop::Event<int32_t> SoftCurrencyValueChanged{"SoftCurrencyValueChanged"};
    static inline hop::Event<bool> AudioValueChanged{"AudioValueChanged"};
    static inline hop::Event<bool> VibrationValueChanged{"VibrationValueChanged"};
    static inline hop::Event<float> SleepTime{"SleepTime"};
    static inline hop::Event<> EnableControl{"EnableControl"};
    static inline hop::Event<> DisableControl{"DisableControl"};
    static inline hop::Event<bool> ToggleBackgroundForUI{"ToggleBackgroundForUI"};
    static inline hop::Event<> ShowLevelCompleteScreen{"ShowLevelCompleteScreen"};
    static inline hop::Event<> ShowLevelFailedScreen{"ShowLevelFailedScreen"};
    static inline hop::Event<> ShowBanner{"ShowBanner"};
    static inline hop::Event<> HideBanner{"HideBanner"};
    static inline hop::Event<> ShowInterstitial{"ShowInterstitial"};
    // (on success, on failure, placement)
    static inline hop::Event<const Action&, const Action&, const std::string&> ShowRewarded{"ShowRewarded"};
    static inline hop::Event<> RewardedLoaded{"RewardedLoaded"};
    static inline hop::Event<const AdWatchedData&> AdAvailable{"AdAvailable"};
    static inline hop::Event<const AdWatchedData&> AdStarted{"AdStarted"};
    static inline hop::Event<const AdWatchedData&> AdWatch{"AdWatch"};
    static inline hop::Event<const std::string&> TrackFacebookEvent{"TrackFacebookEvent"};
};

// Lists held by other classes, declared here so that any part can raise or hear them whether or not
// the holding class is built in. Each holder names them as its own static members:
//   static constexpr auto& PointerDown = ControlPanelEvents::PointerDown;

struct ControlPanelEvents {
    static inline hop::Event<> PointerDown{"ControlPanel.PointerDown"};
    // Pointer movement since the previous drag event, in reference-screen pixels.
    static inline hop::Event<hop::Vec2> Drag{"ControlPanel.Drag"};
    static inline hop::Event<> PointerUp{"ControlPanel.PointerUp"};
};

struct ControlPinEvents {
    // Launches counted since the level was loaded.
    static inline hop::Event<int32_t> Launch{"ControlPin.Launch"};
};

struct FollowPlayerEvents {
    // The ball's progress, 0..1.
    static inline hop::Event<float> ChangeSpeed{"FollowPlayer.ChangeSpeed"};
};

struct PerfectWordsEvents {
    static inline hop::Event<> TryToShow{"PerfectWords.TryToShow"};
};

struct SettingsButtonEvents {
    static inline hop::Event<> Show{"SettingsButton.Show"};
    static inline hop::Event<> Hide{"SettingsButton.Hide"};
};

struct SkinButtonEvents {
    static inline hop::Event<> Show{"SkinButton.Show"};
    static inline hop::Event<> Hide{"SkinButton.Hide"};
};

}  // namespace Root::Scripts
