#pragma once
// Marks the goal's height in a built level, the end of the ball's progress measure.

#include "platform/engine/Component.h"

namespace Root::Scripts {

class FinishMarker final : public hop::Component {
public:
    HOP_COMPONENT(FinishMarker)
};

}  // namespace Root::Scripts
