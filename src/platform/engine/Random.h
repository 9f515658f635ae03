#pragma once
// The engine's global random generator (xorshift128), seeded per run with --seed.

#include <cstdint>

namespace hop {

class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform in [0, 1].
    static float Value();
    // Uniform float in [min, max].
    static float Range(float min, float max);
    // Uniform integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    static uint32_t NextUInt();
};

}  // namespace hop
