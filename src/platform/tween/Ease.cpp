/*
 * Maps a tween's progress t to an eased fraction and converts ease kinds to and from their names
 * in data. EaseValue pins both ends and picks one formula per kind, with the power and bounce
 * families sharing helpers. The name table is indexed by the enum's value, and EaseSetting relies
 * on it both to give the current name and to read one back.
 */
#include "platform/tween/Ease.h"

#include <cmath>
#include <cstring>

#include "platform/engine/Fields.h"
#include "platform/engine/Math.h"

namespace hop {

namespace {

// Four parabolas with one steepness, meeting at height 1; their low points rise from 0 through
// 0.75 and 0.9375 to 0.984375. For t = 0.5 the second applies: t becomes about -0.045 and the
// result is about 0.766.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}

// In, out and in-out of the power curves t^n.
float PowIn(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float PowOut(float t, int n) { return 1 - std::pow(1 - t, static_cast<float>(n)); }
// The factor 2^(n-1) brings the first half to exactly 0.5 at the middle, where the mirrored second
// half takes over. With n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t = 0.75 gives 0.9375.
float PowInOut(float t, int n) {
    return t < 0.5f ? std::pow(2.0f, static_cast<float>(n - 1)) * std::pow(t, static_cast<float>(n))
                    : 1 - std::pow(-2 * t + 2, static_cast<float>(n)) / 2;
}

// The order must match the Ease enum, since EaseName and ParseEase cast between index and value; a
// name out of place would silently select another curve.
constexpr const char* kNames[] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine",    "InQuad",     "OutQuad",   "InOutQuad",   "InCubic",
    "OutCubic",  "InOutCubic", "InQuart",    "OutQuart",     "InOutQuart", "InQuint",   "OutQuint",    "InOutQuint",
    "InExpo",    "OutExpo",    "InOutExpo",  "InCirc",       "OutCirc",    "InOutCirc", "InBack",      "OutBack",
    "InOutBack", "InElastic",  "OutElastic", "InOutElastic", "InBounce",   "OutBounce", "InOutBounce", "Custom",
};
constexpr int kCount = static_cast<int>(sizeof(kNames) / sizeof(kNames[0]));

}  // namespace

float EaseValue(Ease ease, float t) {
    // Exact ends, so a finished tween lands on its target whatever the formula's rounding.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // c1 sets how far the Back curves overshoot: InBack dips to about -0.1 and OutBack peaks near
    // 1.1, so callers must accept results outside 0..1. c2 enlarges it for InOutBack, whose halves
    // are each scaled down by two.
    constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return PowIn(t, 2);
        case Ease::OutQuad:
            return PowOut(t, 2);
        case Ease::InOutQuad:
            return PowInOut(t, 2);
        case Ease::InCubic:
            return PowIn(t, 3);
        case Ease::OutCubic:
            return PowOut(t, 3);
        case Ease::InOutCubic:
            return PowInOut(t, 3);
        case Ease::InQuart:
            return PowIn(t, 4);
        case Ease::OutQuart:
            return PowOut(t, 4);
        case Ease::InOutQuart:
            return PowInOut(t, 4);
        case Ease::InQuint:
            return PowIn(t, 5);
        case Ease::OutQuint:
            return PowOut(t, 5);
        case Ease::InOutQuint:
            return PowInOut(t, 5);
        case Ease::InExpo:
            // Near t = 0 this approaches 2^-10, about 0.001, not 0; the early return above
            // supplies the exact start.
            return std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * (t - 1) * (t - 1);
        case Ease::InOutBack:
            return t < 0.5f ? (4 * t * t * ((c2 + 1) * 2 * t - c2)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        case Ease::InElastic:
            // The phase puts the sine at -1 when t = 1, so the swing ends on the target;
            // OutElastic uses the same offset to start from 0.
            return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        case Ease::OutElastic:
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        // At t = 0.5 the sine's angle is -90 degrees and the power is 1, so both halves give 0.5
        // and join without a jump.
        case Ease::InOutElastic:
            return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        case Ease::InBounce:
            // The same bounce turned around in time and height, so the small hops come first.
            return 1 - OutBounce(1 - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            // Each half runs a full bounce at double speed and half height: t = 0.25 gives (1 -
            // 0.766) / 2, about 0.117.
            return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
        case Ease::Custom:
            return t;  // the curve lives on the tween; without one, linear
    }
    return t;
}

const char* EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    // The range check covers values cast from outside the enum; the empty name they get is one
    // ParseEase rejects.
    return i >= 0 && i < kCount ? kNames[i] : "";
}

// Matches the exact spelling, case included; out is left untouched when no name fits.
bool ParseEase(std::string_view name, Ease& out) {
    for (int i = 0; i < kCount; ++i) {
        if (name == kNames[i]) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

void EaseSetting::Fields(FieldVisitor& v) {
    std::string name = EaseName(ease);
    v("ease", name);
    // An unknown name is reported through the visitor and the ease keeps its previous value.
    if (v.Loading() && !ParseEase(name, ease)) v.Fail("unknown ease \"" + name + "\"");
    v("curve", curve);
}

}  // namespace hop
