#pragma once
// The global audio listener volume (0 silent .. 1 full). Every sound is scaled by it once sound
// output exists; until then it is only the value the game set.

namespace hop {

class Audio {
public:
    static float Volume() { return s_volume; }
    // Clamped to 0..1.
    static void SetVolume(float volume);

private:
    static inline float s_volume = 1.0f;
};

}  // namespace hop
