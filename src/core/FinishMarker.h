#pragma once
// Marks the goal's height in a built level, the end of the ball's progress measure.

#include "core/Marker.h"

namespace Root::Scripts {

class FinishMarker final : public Marker<FinishMarker> {
public:
    HOP_COMPONENT(FinishMarker)
};

}  // namespace Root::Scripts
