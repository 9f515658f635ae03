#pragma once
// Buttons that lead to a rewarded ad (the reward multiplier, the failed screen's skip, the in-level
// skip) show only when the connectivity probe finds the device online and a rewarded ad is loaded;
// otherwise their screen probes again 3 seconds later.

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace Root::Scripts::UI {

struct RewardedOffer {
    static constexpr float RetryDelay = 3.0f;

    // Starts the connectivity probe on host (it stops with host); callback(online) on the main thread.
    static hop::RoutineHandle Probe(hop::Component& host, std::function<void(bool)> callback);
    // A rewarded ad is loaded and can be shown now.
    static bool RewardedLoaded();
};

}  // namespace Root::Scripts::UI
