#pragma once
// Draws an outline under another line: copies its points and widths (plus a rim on each side) into the
// LineRenderer on the same object every frame, after the source line got its points for the frame.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/LineRenderer.h"

namespace Root::Scripts::Control {

class LineOutline final : public hop::Component {
public:
    HOP_COMPONENT(LineOutline)
    hop::Ref<hop::LineRenderer> source;
    // Width added on each side of the source line, world units.
    float rim = 0.03f;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnLateFrame() override;

private:
    hop::Ref<hop::LineRenderer> _line;
};

}  // namespace Root::Scripts::Control
