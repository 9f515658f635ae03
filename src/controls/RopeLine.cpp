#include "controls/RopeLine.h"

#include <cstring>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/render/Interpolation.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(RopeLine);

namespace {
// The last rope line written: another line of the same rope in the same frame (its outline, drawn right
// after it) takes the same points.
struct Written {
    const hop::Rope* rope = nullptr;
    hop::Ref<hop::LineRenderer> line;
    int64_t frame = -1;
    float fraction = 0;
    bool copied = true;
};
Written s_written;

bool SameBits(const std::vector<hop::Vec3>& a, const std::vector<hop::Vec3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(hop::Vec3)) == 0;
}
}  // namespace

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
    const float fraction = hop::RenderInterpolation::enabled ? hop::Time::StepFraction() : 1.0f;
    // A rope that did not move in its last step (asleep, most of them) is drawn as it is: a copy, or
    // each particle plus zero, which differs from it only where a coordinate is -0 (never in a line
    // written that way). So when the line holds the particles' bits and was not last copied (or is
    // copied again), writing it again changes nothing.
    const bool still = SameBits(r->StepStartParticles(), r->Particles());
    if (still && (fraction >= 1 || !_copied) && SameBits(line->points, r->Particles())) return;
    const hop::LineRenderer* before = s_written.line.Get();
    if (before && before != line && s_written.rope == r && s_written.frame == hop::Time::FrameCount() &&
        s_written.fraction == fraction && before->points.size() == r->Particles().size()) {
        line->points.assign(before->points.begin(), before->points.end());
        _copied = s_written.copied;
        return;
    }
    r->DrawnParticles(fraction, line->points);
    _copied = !still || fraction >= 1;  // a moved rope may have been copied (it jumped)
    s_written = {r, line, hop::Time::FrameCount(), fraction, _copied};
}

}  // namespace Root::Scripts::Control
