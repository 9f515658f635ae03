#pragma once
// Sets the engine's target frame rate when created.

#include <cstdint>

#include "platform/engine/Component.h"

namespace Root::Scripts {

class Framerate final : public hop::Component {
public:
    HOP_COMPONENT(Framerate)
    // Frames per second.
    int32_t targetFrameRate = 60;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
};

}  // namespace Root::Scripts
