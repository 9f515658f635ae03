#include "platform/services/Audio.h"

#include <algorithm>

namespace hop {

void Audio::SetVolume(float volume) { s_volume = std::clamp(volume, 0.0f, 1.0f); }

}  // namespace hop
