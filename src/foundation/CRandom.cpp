/*
 * Produces repeatable numbers from a table of 55 running values. Seeding fills and mixes the
 * table; each raw draw then subtracts one slot from another, stores the result back and moves both
 * cursors on. The integer and float ranges are scaled from those draws, so an extra draw shifts
 * the results after it, while the vector range uses the engine's generator instead.
 */
#include "foundation/CRandom.h"

#include <chrono>
#include <cstdlib>

#include "platform/engine/Random.h"

namespace Utility {

namespace {

// 32-bit two's-complement arithmetic: the seeding of extreme seeds overflows, and must wrap.
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// Keeps the low 32 bits of the milliseconds, so generators created within the same millisecond get
// equal seeds.
int32_t TickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

}  // namespace

CRandom::CRandom() : CRandom(TickCount()) {}

CRandom::CRandom(int32_t seed) { SetSeed(seed); }

void CRandom::SetSeed(int32_t seed) {
    _seed = seed;
    int32_t* t = _seedArray.data();
    // The absolute value of INT32_MIN does not fit, so MBIG replaces it; seeds 5 and -5 give the
    // same sequence.
    const int32_t subtraction = seed == INT32_MIN ? MBIG : std::abs(seed);
    int32_t mj = MSEED - subtraction;
    t[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
        // 21 and 55 share no factor, so i = 1, 2, 3 fills slots 21, 42, 8 and the loop reaches 1
        // to 54 once each.
        const int ii = (21 * i) % 55;
        t[ii] = mk;
        mk = Sub(mj, mk);
        if (mk < 0) mk = Add(mk, MBIG);
        mj = t[ii];
    }
    for (int k = 1; k < 5; ++k) {
        for (int i = 1; i < 56; ++i) {
            t[i] = Sub(t[i], t[1 + (i + 30) % 55]);
            if (t[i] < 0) t[i] = Add(t[i], MBIG);
        }
    }
    _inext = 0;
    _inextp = 21;
}

int32_t CRandom::InternalSample() {
    int32_t inext = _inext + 1;
    if (inext >= 56) inext = 1;
    int32_t inextp = _inextp + 1;
    if (inextp >= 56) inextp = 1;
    int32_t v = Sub(_seedArray[inext], _seedArray[inextp]);
    // MBIG would scale to about 1.0 in Sample, whose upper bound is exclusive.
    if (v == MBIG) v = MBIG - 1;
    if (v < 0) v = Add(v, MBIG);
    _seedArray[inext] = v;
    _inext = inext;
    _inextp = inextp;
    return v;
}

int32_t CRandom::Next(int32_t maxValue) { return static_cast<int32_t>(Sample() * maxValue); }

int32_t CRandom::Range(int32_t minValue, int32_t maxValue) {
    const int64_t range = static_cast<int64_t>(maxValue) - minValue;
    // In 64 bits: with minValue > maxValue the span can reach -(2^32 - 1), whose product with the
    // sample does not fit an int32 (converting it would be undefined).
    if (range <= MBIG)
        return static_cast<int32_t>(minValue + static_cast<int64_t>(Sample() * static_cast<double>(range)));
    // One draw has too few distinct values for this span, so a second draw picks the sign, and d
    // ends in [0, 1).
    int32_t s = InternalSample();
    if (InternalSample() % 2 == 0) s = -s;
    double d = s;
    d += MBIG - 1;
    d /= 2.0 * MBIG - 1;
    const int64_t offset = static_cast<int64_t>(d * static_cast<double>(range));
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(offset + minValue)));
}

float CRandom::Range(float min, float max) {
    const float diff = max - min;
    return static_cast<float>(Sample() * static_cast<double>(diff) + static_cast<double>(min));
}

hop::Vec3 CRandom::Range(hop::Vec3 min, hop::Vec3 max) {
    const float x = hop::Random::Range(min.x, max.x);
    const float y = hop::Random::Range(min.y, max.y);
    const float z = hop::Random::Range(min.z, max.z);
    return {x, y, z};
}

}  // namespace Utility
