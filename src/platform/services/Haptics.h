#pragma once
// Haptic feedback with one global switch. The desktop has no actuator, so the pulses asked for while
// enabled are recorded instead (tests read the record; the trace shows each pulse as
// "Haptics.LightImpact" or "Haptics.Success"). Pulses asked for while disabled are dropped.

#include <cstdint>

#include "platform/engine/Event.h"

namespace hop {

enum class HapticFeedback : int32_t { LightImpact, Success };

class Haptics {
public:
    static bool Enabled() { return s_enabled; }
    static void SetEnabled(bool enabled) { s_enabled = enabled; }

    static void Play(HapticFeedback feedback);
    static void LightImpact() { Play(HapticFeedback::LightImpact); }
    static void Success() { Play(HapticFeedback::Success); }

    // Pulses of a kind given since the last ClearPlayed.
    static int64_t Played(HapticFeedback feedback) { return s_played[Slot(feedback)]; }
    static int64_t PlayedTotal() { return s_played[0] + s_played[1]; }
    static void ClearPlayed() { s_played[0] = s_played[1] = 0; }

    // Raised for every pulse given.
    static inline Event<> LightImpactPlayed{"Haptics.LightImpact"};
    static inline Event<> SuccessPlayed{"Haptics.Success"};

private:
    static int Slot(HapticFeedback f) { return f == HapticFeedback::Success ? 1 : 0; }
    static inline bool s_enabled = true;
    static inline int64_t s_played[2] = {0, 0};
};

}  // namespace hop
