#include "elements/Flip.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Flip);

namespace {
constexpr float kFlashSeconds = 0.3f;
constexpr float kPi = 3.14159265f;
constexpr float kEdge = 0.15f;  // width share of a coin seen edge-on
}  // namespace

void Flip::Fields(hop::FieldVisitor& v) {
    v("interval", interval);
    v("duration", duration);
    v("turns", turns);
    v("stagger", stagger);
    v("glint", glint);
    duration = std::max(duration, 0.01f);
    interval = std::max(interval, duration);
}

void Flip::OnCreated() {
    _scale = GetTransform().LocalScale();
    if (hop::ShapeRenderer* g = glint.Get()) {
        _glintOpacity = g->Opacity();
        _glintScale = g->GetTransform().LocalScale();
    }
}

void Flip::OnFirstFrame() {
    // Higher coins are further behind in the cycle (a negative clock waits).
    _clock = std::fmod(-GetTransform().Position().y * stagger, interval);
}

float Flip::AngleAt(float t) const {
    if (t < 0 || t >= duration) return 0;
    float s = t / duration;
    s = s * s * (3 - 2 * s);  // eased in and out: the coin hangs edge-on for no frame
    return 360.0f * static_cast<float>(turns) * s;
}

void Flip::OnFrame() {
    _clock += hop::Time::DeltaTime();
    if (_clock >= interval) _clock = std::fmod(_clock, interval);
    // The turn is drawn as a squash across x (mirrored on the back), never thinner than the coin's
    // edge, so no frame shows it vanish.
    const float c = std::cos(AngleAt(_clock) * kPi / 180.0f);
    const float width = std::fabs(c) < kEdge ? std::copysign(kEdge, c) : c;
    GetTransform().SetLocalScale({_scale.x * width, _scale.y, _scale.z});
    hop::ShapeRenderer* g = glint.Get();
    if (!g) return;
    // Seen only while the front faces the camera; then a short flash once the flip lands.
    const float facing = std::max(0.0f, c);
    float flash = 0;
    const float since = _clock - duration;
    if (since >= 0 && since < kFlashSeconds) flash = std::sin(since / kFlashSeconds * kPi);
    g->SetOpacity(std::min(1.0f, _glintOpacity * facing + flash * (1 - _glintOpacity)));
    g->GetTransform().SetLocalScale(_glintScale * (1 + 0.8f * flash));
}

}  // namespace Root::Scripts::Elements
