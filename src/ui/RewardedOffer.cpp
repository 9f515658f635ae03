/*
 * Runs the connectivity check as a routine on the host and passes on the ad controller's loaded
 * state; combining the two and retrying is left to the callers.
 */
#include "ui/RewardedOffer.h"

#include "monetization/AdsController.h"
#include "ui/ConnectionProbe.h"

namespace Root::Scripts::UI {

hop::RoutineHandle RewardedOffer::Probe(hop::Component& host, std::function<void(bool)> callback) {
    return host.StartRoutine(CheckInternetConnection(std::move(callback)));
}

bool RewardedOffer::RewardedLoaded() { return Monetization::AdsController::IsRewardedLoaded(); }

}  // namespace Root::Scripts::UI
