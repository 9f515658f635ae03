/*
 * Produces the engine's random numbers from four shared words that InitState fills and each draw
 * advances, so the same seed and order of calls repeat the same sequence.
 */
#include "platform/engine/Random.h"

namespace hop {

namespace {
uint32_t g_s[4] = {123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::InitState(uint32_t seed) {
    // Seeds the four words with a 32-bit multiplicative sequence so nearby seeds differ everywhere.
    uint32_t s = seed;
    for (auto& w : g_s) {
        s = 1812433253u * (s ^ (s >> 30)) + 1u;
        w = s;
    }
    // From an all-zero state NextUInt would return 0 for ever.
    if ((g_s[0] | g_s[1] | g_s[2] | g_s[3]) == 0) g_s[0] = 1;
}

uint32_t Random::NextUInt() {
    uint32_t t = g_s[0] ^ (g_s[0] << 11);
    g_s[0] = g_s[1];
    g_s[1] = g_s[2];
    g_s[2] = g_s[3];
    g_s[3] = g_s[3] ^ (g_s[3] >> 19) ^ t ^ (t >> 8);
    return g_s[3];
}

float Random::Value() { return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as max - min can overflow int: -2000000000 to 2000000000 spans 4000000000,
    // which fits uint32_t.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(static_cast<int64_t>(min) + NextUInt() % span);
}

}  // namespace hop
