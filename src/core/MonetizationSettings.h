#pragma once
// Ad pacing: a default (set in the scene) and a live value per setting; the live values take the
// defaults on the first frame.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"

namespace Root::Scripts {

class MonetizationSettings final : public hop::Component {
public:
    HOP_COMPONENT(MonetizationSettings)
    static MonetizationSettings* Instance() { return s_instance.Get(); }

    // Least time between interstitial ads, seconds.
    float defaultInterstitialInterval = 40;
    // Level number from which interstitials may be shown.
    int32_t defaultLevelsWithoutInterstitial = 5;

    float InterstitialInterval() const { return _interstitialInterval; }
    void SetInterstitialInterval(float v) { _interstitialInterval = v; }
    int32_t LevelsWithoutInterstitial() const { return _levelsWithoutInterstitial; }
    void SetLevelsWithoutInterstitial(int32_t v) { _levelsWithoutInterstitial = v; }

    // Copies both defaults to the live values.
    void Init();

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override { Init(); }
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<MonetizationSettings> s_instance;

    float _interstitialInterval = 0;
    int32_t _levelsWithoutInterstitial = 0;
};

}  // namespace Root::Scripts
