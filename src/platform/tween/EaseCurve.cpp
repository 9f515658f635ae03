/*
 * Stores a custom ease as keys sorted by time and evaluates it by cubic Hermite interpolation.
 * Sampling a function builds such keys and passes them to the same constructor. Filling the keys
 * ends in a sort, since evaluation finds its segment by binary search.
 */
#include "platform/tween/EaseCurve.h"

#include <algorithm>

#include "platform/engine/Fields.h"

namespace hop {

void CurveKey::Fields(FieldVisitor& v) {
    v("time", time);
    v("value", value);
    v("inTangent", inTangent);
    v("outTangent", outTangent);
}

EaseCurve::EaseCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) { SortKeys(); }

EaseCurve EaseCurve::Sampled(const std::function<float(float)>& fn, int samples) {
    samples = std::max(samples, 1);
    std::vector<CurveKey> keys(static_cast<size_t>(samples) + 1);
    const float step = 1.0f / static_cast<float>(samples);
    for (int i = 0; i <= samples; ++i) {
        keys[i].time = static_cast<float>(i) * step;
        keys[i].value = fn(keys[i].time);
    }
    for (int i = 0; i <= samples; ++i) {
        int a = std::max(i - 1, 0), b = std::min(i + 1, samples);
        // Inner samples take the slope across both neighbours, the two ends across one: with
        // samples = 4, key 1 uses times 0 and 0.5, key 0 uses 0 and 0.25.
        float slope = (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time);
        keys[i].inTangent = keys[i].outTangent = slope;
    }
    return EaseCurve(std::move(keys));
}

float EaseCurve::Evaluate(float t) const {
    if (keys_.empty()) return t;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // The end checks above leave t strictly between the first and last time, so a later key exists
    // and has a key before it.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& b = *it;
    const CurveKey& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

void EaseCurve::SortKeys() {
    std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

void EaseCurve::Fields(FieldVisitor& v) {
    v("keys", keys_);
    if (v.Loading()) SortKeys();
}

}  // namespace hop
