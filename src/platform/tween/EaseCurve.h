#pragma once
// EaseCurve: a custom ease, as keyframes with tangents (cubic Hermite between keys) or sampled from a
// function. Outside the first and last key the curve holds the end values.

#include <cstdint>
#include <functional>
#include <vector>

namespace hop {

class FieldVisitor;

struct CurveKey {
    float time = 0;
    float value = 0;
    // Slopes (value per unit time) leaving the key to the left and to the right.
    float inTangent = 0;
    float outTangent = 0;
    void Fields(FieldVisitor& v);
};

class EaseCurve {
public:
    EaseCurve() = default;
    explicit EaseCurve(std::vector<CurveKey> keys);
    // Samples fn at samples + 1 evenly spaced times in 0..1, with slopes from the neighbouring samples.
    static EaseCurve Sampled(const std::function<float(float)>& fn, int samples = 32);

    // No keys: the identity (linear) ease.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }

    void Fields(FieldVisitor& v);

private:
    void SortKeys();
    std::vector<CurveKey> keys_;
};

}  // namespace hop
