#pragma once
// Seedable pseudo-random generator (Knuth's subtractive method over a 55-entry table, modulus 2^31 - 1).
// A seed gives the same sequence everywhere; SetSeed restarts it in place.

#include <array>
#include <cstdint>

#include "platform/engine/Math.h"

namespace Utility {

class CRandom {
public:
    // Seeded from the millisecond tick count since system start.
    CRandom();
    explicit CRandom(int32_t seed);

    void SetSeed(int32_t seed);
    int32_t Seed() const { return _seed; }

    // Raw value in [0, 2147483646].
    int32_t InternalSample();
    int32_t Next() { return InternalSample(); }
    // [0, 1).
    double Sample() { return InternalSample() * kSampleScale; }
    double NextDouble() { return Sample(); }
    // [0, maxValue) (or (maxValue, 0] when negative); the argument is not checked.
    int32_t Next(int32_t maxValue);
    // [minValue, maxValue); ranges wider than 2^31 - 1 draw two raw values.
    int32_t Range(int32_t minValue, int32_t maxValue);
    float Range(float min, float max);
    // Per axis x, y, z from the engine's global generator, both ends included; uses no state of its own.
    static hop::Vec3 Range(hop::Vec3 min, hop::Vec3 max);

    // Not 1 / 2147483647: this constant is what the sequences were defined with.
    static constexpr double kSampleScale = 4.6566128752458e-10;

private:
    static constexpr int32_t MBIG = 2147483647;
    static constexpr int32_t MSEED = 161803398;

    int32_t _seed = 0;
    std::array<int32_t, 56> _seedArray{};
    int32_t _inext = 0;
    int32_t _inextp = 0;
};

}  // namespace Utility
