#include "controls/RopeLine.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/render/Interpolation.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(RopeLine);

void RopeLine::Fields(hop::FieldVisitor& v) { v("rope", rope); }

void RopeLine::OnCreated() {
    _line = GetGameObject()->GetComponent<hop::LineRenderer>();
    if (!rope) rope = GetGameObject()->GetComponentInParent<hop::Rope>();
}

void RopeLine::OnLateFrame() {
    hop::LineRenderer* line = _line.Get();
    const hop::Rope* r = rope.Get();
    if (!line || !r) return;
    if (r->Particles().empty()) return;
    line->useWorldSpace = true;
    // Between the rope's last two step shapes, as the ball lying in it is drawn between its step poses.
    // Same size every frame after the first: the line's storage is reused.
    r->DrawnParticles(hop::RenderInterpolation::enabled ? hop::Time::StepFraction() : 1.0f, line->points);
}

}  // namespace Root::Scripts::Control
