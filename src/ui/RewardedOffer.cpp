#include "ui/RewardedOffer.h"

namespace Root::Scripts::UI {

// Until the probe and the ads controller are built in, the device counts as offline with no ad loaded.
hop::RoutineHandle RewardedOffer::Probe(hop::Component&, std::function<void(bool)> callback) {
    if (callback) callback(false);
    return {};
}

bool RewardedOffer::RewardedLoaded() { return false; }

}  // namespace Root::Scripts::UI
