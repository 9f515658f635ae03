#pragma once
// Haptic feedback with one global switch. The desktop has no actuator, so the pulses asked for while
// enabled are recorded (tests and traces read them); pulses asked for while disabled are dropped.

#include <vector>

namespace hop {

enum class HapticFeedback { LightImpact, Success };

class Haptics {
public:
    static bool Enabled() { return s_enabled; }
    static void SetEnabled(bool enabled) { s_enabled = enabled; }
    static void Play(HapticFeedback feedback);
    static const std::vector<HapticFeedback>& Played() { return s_played; }
    static void ClearPlayed() { s_played.clear(); }

private:
    static inline bool s_enabled = true;
    static inline std::vector<HapticFeedback> s_played;
};

}  // namespace hop
