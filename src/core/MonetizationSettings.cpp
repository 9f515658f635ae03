/*
 * Carries the ad pacing values from the scene's fields to the live values behind the getters, and
 * keeps one component in the instance slot.
 */
#include "core/MonetizationSettings.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(MonetizationSettings);

void MonetizationSettings::Fields(hop::FieldVisitor& v) {
    v("defaultInterstitialInterval", defaultInterstitialInterval);
    v("defaultLevelsWithoutInterstitial", defaultLevelsWithoutInterstitial);
}

void MonetizationSettings::OnCreated() {
    // A component whose claim is refused destroys itself, leaving the slot's holder in place.
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

void MonetizationSettings::Init() {
    _interstitialInterval = defaultInterstitialInterval;
    _levelsWithoutInterstitial = defaultLevelsWithoutInterstitial;
}

}  // namespace Root::Scripts
