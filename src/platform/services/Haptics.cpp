#include "platform/services/Haptics.h"

namespace hop {

void Haptics::Play(HapticFeedback feedback) {
    if (s_enabled) s_played.push_back(feedback);
}

}  // namespace hop
