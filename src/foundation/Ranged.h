/*
 * Plain interval values, one of floats and one of integers, whose constructors store the four
 * numbers as given, without ordering or clamping them.
 */
#pragma once
// A min/max pair with the bounds an editor may move it within; settings of components.

#include <cstdint>

#include "platform/engine/Fields.h"

namespace Utility {

struct RangedFloat {
    float MinValue = 0;
    float MaxValue = 0;
    float _rangeMin = 0;
    float _rangeMax = 1;

    RangedFloat() = default;
    // RangedFloat(0.2f, 0.8f) leaves the bounds at 0 and 1; an interval outside those needs its
    // bounds passed as well.
    RangedFloat(float min, float max, float rangeMin = 0, float rangeMax = 1)
        : MinValue(min), MaxValue(max), _rangeMin(rangeMin), _rangeMax(rangeMax) {}
    void Fields(hop::FieldVisitor& v) {
        v("MinValue", MinValue);
        v("MaxValue", MaxValue);
        v("_rangeMin", _rangeMin);
        v("_rangeMax", _rangeMax);
    }
};

// A default RangedInt spans 0 to 1, where a default RangedFloat spans 0 to 0.
struct RangedInt {
    int32_t MinValue = 0;
    int32_t MaxValue = 1;
    int32_t _rangeMin = 0;
    int32_t _rangeMax = 1;

    RangedInt() = default;
    RangedInt(int32_t minValue, int32_t maxValue = 1, int32_t rangeMin = 0, int32_t rangeMax = 1)
        : MinValue(minValue), MaxValue(maxValue), _rangeMin(rangeMin), _rangeMax(rangeMax) {}
    void Fields(hop::FieldVisitor& v) {
        v("MinValue", MinValue);
        v("MaxValue", MaxValue);
        v("_rangeMin", _rangeMin);
        v("_rangeMax", _rangeMax);
    }
};

}  // namespace Utility
