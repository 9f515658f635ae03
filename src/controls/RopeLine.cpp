#include "controls/RopeLine.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(RopeLine);

void RopeLine::Fields(hop::FieldVisitor& v) { v("rope", rope); }

void RopeLine::OnCreated() {
    _line = gameObject()->GetComponent<hop::LineRenderer>();
    if (!rope) rope = gameObject()->GetComponentInParent<hop::Rope>();
}

void RopeLine::OnLateFrame() {
    hop::LineRenderer* line = _line.Get();
    const hop::Rope* r = rope.Get();
    if (!line || !r) return;
    const auto& particles = r->Particles();
    if (particles.empty()) return;
    line->useWorldSpace = true;
    // Same size every frame after the first: the copy reuses the line's storage.
    line->SetPositions(particles);
}

}  // namespace Root::Scripts::Control
