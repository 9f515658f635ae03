/*
 * Mirrors the source line's state, widths and points into this object's own line each late frame,
 * so nothing but the references and rim needs setting up.
 */
#include "controls/LineOutline.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(LineOutline);

void LineOutline::Fields(hop::FieldVisitor& v) {
    v("source", source);
    v("rim", rim);
}

void LineOutline::OnCreated() { _line = GetGameObject()->GetComponent<hop::LineRenderer>(); }

void LineOutline::OnLateFrame() {
    hop::LineRenderer* line = _line.Get();
    const hop::LineRenderer* src = source.Get();
    if (!line || !src) return;
    // The points are copied unconverted, so both lines must read them in the same space.
    line->useWorldSpace = src->useWorldSpace;
    line->SetEnabled(src->Enabled());
    // Width spans both sides, hence twice the rim: 0.1 with a rim of 0.03 becomes 0.16.
    line->SetStartWidth(src->StartWidth() + 2 * rim);
    line->SetEndWidth(src->EndWidth() + 2 * rim);
    // Room for all the source may hold, taken before play: the copy then never allocates.
    if (line->points.capacity() < src->points.capacity()) line->points.reserve(src->points.capacity());
    line->points.assign(src->points.begin(), src->points.end());
}

}  // namespace Root::Scripts::Control
