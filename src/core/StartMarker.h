#pragma once
// Marks where the ball starts in a built level: a child of the start trampoline; the ball is placed
// above it.

#include "core/Marker.h"

namespace Root::Scripts {

class StartMarker final : public Marker<StartMarker> {
public:
    HOP_COMPONENT(StartMarker)
};

}  // namespace Root::Scripts
