/*
 * Carries a cue from its data fields to Audio: Load turns the path into an id, and Play needs that
 * id, so a cue not yet loaded returns -1.
 */
#include "platform/services/SoundCue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Fields.h"

namespace hop {

namespace {

// xorshift32, apart from the game's generator.
uint32_t g_state = 0x9e3779b9u;

float Variation(float amount) {
    if (amount <= 0) return 1;
    g_state ^= g_state << 13;
    g_state ^= g_state >> 17;
    g_state ^= g_state << 5;
    // The top 24 bits fit a float exactly, so u stays below 1.
    float u = static_cast<float>(g_state >> 8) / static_cast<float>(1u << 24);  // 0..1
    return 1 + amount * (2 * u - 1);
}

}  // namespace

void SoundCue::Fields(FieldVisitor& v) {
    v("sound", sound);
    v("volume", volume);
    v("minPitch", minPitch);
    v("maxPitch", maxPitch);
    v("pitchVariation", pitchVariation);
}

void SoundCue::Load() {
    id_ = sound.empty() ? kNoSound
                        : Audio::Load(sound, std::min(minPitch, maxPitch) * (1 - pitchVariation),
                                      std::max(minPitch, maxPitch) * (1 + pitchVariation));
}

int SoundCue::Play(float loudness, float pitchAt) const {
    if (id_ == kNoSound) return -1;
    float t = std::clamp(pitchAt, 0.0f, 1.0f);
    // The floor keeps the division and the power defined when a pitch is zero or negative.
    float low = std::max(minPitch, 1e-3f), high = std::max(maxPitch, 1e-3f);
    // Interpolates by ratio: from 0.5 to 2, t = 0.5 gives 0.5 * 4^0.5 = 1, an octave from either
    // end.
    float pitch = low * std::pow(high / low, t) * Variation(pitchVariation);
    return Audio::Play(id_, volume * loudness, pitch);
}

}  // namespace hop
