#pragma once
// Inspector markers: they carry editing bounds for a future inspector and do nothing at run time.

#include <cstdint>

#include "platform/engine/Component.h"

namespace Utility::Attributes {

class MinMaxRangeFloatAttribute {
public:
    MinMaxRangeFloatAttribute(float min, float max) : min_(min), max_(max) {}
    float Min() const { return min_; }
    float Max() const { return max_; }

private:
    float min_, max_;
};

class MinMaxRangeIntAttribute {
public:
    MinMaxRangeIntAttribute(int32_t min, int32_t max) : min_(min), max_(max) {}
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }

private:
    int32_t min_, max_;
};

}  // namespace Utility::Attributes

namespace Utility {

// Declared as a component type, as the markers of single int settings are.
class MinMaxSingleIntAttribute : public hop::Component {
public:
    HOP_COMPONENT(MinMaxSingleIntAttribute)
    MinMaxSingleIntAttribute() = default;
    MinMaxSingleIntAttribute(int32_t min, int32_t max) : min_(min), max_(max) {}
    int32_t Min() const { return min_; }
    int32_t Max() const { return max_; }

private:
    int32_t min_ = 0, max_ = 0;
};

struct UniqueIdentifierAttribute {};

}  // namespace Utility
