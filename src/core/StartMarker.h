#pragma once
// Marks where the ball starts in a built level: a child of the start trampoline; the ball is placed
// above it.

#include "platform/engine/Component.h"

namespace Root::Scripts {

class StartMarker final : public hop::Component {
public:
    HOP_COMPONENT(StartMarker)
};

}  // namespace Root::Scripts
