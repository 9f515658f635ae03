/*
 * Drops pulses while disabled; otherwise counts each before raising its event, so handlers see the
 * new count.
 */
#include "platform/services/Haptics.h"

namespace hop {

void Haptics::Play(HapticFeedback feedback) {
    if (!s_enabled) return;
    ++s_played[Slot(feedback)];
    (feedback == HapticFeedback::Success ? SuccessPlayed : LightImpactPlayed).Raise();
}

}  // namespace hop
