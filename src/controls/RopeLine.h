#pragma once
// Draws a rope: writes the rope's particles into the LineRenderer on the same object every frame
// (after the physics steps moved them), between its last two step shapes by the frame's step
// fraction. Several lines may draw one rope (an outline and a core).

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/LineRenderer.h"
#include "platform/rope/Rope.h"

namespace Root::Scripts::Control {

class RopeLine final : public hop::Component {
public:
    HOP_COMPONENT(RopeLine)
    // The rope drawn; the first rope on this object or its parents when unset.
    hop::Ref<hop::Rope> rope;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnLateFrame() override;

private:
    hop::Ref<hop::LineRenderer> _line;
    bool _copied = true;  // the line's points were last written as a plain copy of the particles
};

}  // namespace Root::Scripts::Control
