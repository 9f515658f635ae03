#pragma once
// Easing functions: map the elapsed fraction of a tween (0..1) to the fraction of its change applied.
// Back and elastic overshoot outside 0..1 on purpose; every ease gives 0 at 0 and 1 at 1.

#include <string>
#include <string_view>

#include "platform/tween/EaseCurve.h"

namespace hop {

class FieldVisitor;

enum class Ease : int32_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    // The tween follows its EaseCurve.
    Custom,
};

float EaseValue(Ease ease, float t);
// "OutQuad" and so on; "" for a value out of range.
const char* EaseName(Ease ease);
// False when the name is not an ease.
bool ParseEase(std::string_view name, Ease& out);

// An ease chosen in template data: a named ease, or "Custom" with a curve.
//   "ease": "OutBack"
//   "ease": "Custom", "curve": {"keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}
struct EaseSetting {
    Ease ease = Ease::OutQuad;
    EaseCurve curve;

    float Evaluate(float t) const { return ease == Ease::Custom ? curve.Evaluate(t) : EaseValue(ease, t); }
    void Fields(FieldVisitor& v);
};

}  // namespace hop
