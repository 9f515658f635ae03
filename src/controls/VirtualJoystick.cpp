/*
 * Draws the drag in two layers: CalculatePosition moves the UI knob, and OnPhysicsStep reads the
 * world positions of knob and base to place the circles and the line. ShowCircles sets _isShowNow,
 * without which the physics step draws nothing. Reset glides the knob home and then hides the
 * circles, while ForceReset puts it home at once and leaves the circles as they are. ResetTweener
 * stops a glide, so that it can't go on moving the knob or hide the circles during a new drag.
 */
#include "controls/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(VirtualJoystick);

namespace {
constexpr float kCircleZ = -5;
}

void VirtualJoystick::Fields(hop::FieldVisitor& v) {
    v("lineRenderer", lineRenderer);
    v("nonMovablePart", nonMovablePart);
    v("movablePart", movablePart);
    v("curve", curve);
    v("step", step);
    v("resetDuration", resetDuration);
    v("minX", minX);
    v("maxX", maxX);
    v("minY", minY);
    v("maxY", maxY);
    v("nonMovableCircle", nonMovableCircle);
    v("movableCircle", movableCircle);
    v("scaleNonMovableCircle", scaleNonMovableCircle);
    v("scaleMovableCircle", scaleMovableCircle);
    v("minLength", minLength);
    v("maxLength", maxLength);
    v("minWidthTrail", minWidthTrail);
    v("maxWidthTrail", maxWidthTrail);
}

void VirtualJoystick::OnCreated() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

// Built with the level, hidden, so the first press builds nothing; the trail's points get room for
// the longest drag.
void VirtualJoystick::OnFirstFrame() {
    // Skipped when the circles have already been shown, which hiding here would undo.
    if (!_isShowNow) HideCircles();
    // With the defaults, maxLength 2 and step 0.1, this gives 2 * 2 / 0.1 + 8 = 48, which the next
    // line raises to 64. A step of zero or less skips the division.
    const size_t most = step > 0 ? static_cast<size_t>(std::max(maxLength, 1.0f) * 2 / step) + 8 : 8;
    _points.reserve(std::max<size_t>(most, 64));
    if (hop::LineRenderer* line = lineRenderer.Get()) line->points.reserve(_points.capacity());
}

void VirtualJoystick::CalculatePosition(hop::Vec2 d) {
    hop::RectTransform* knob = movablePart.Get();
    if (!knob) return;
    // Each side has its own limit: positive d.x scales minX and negative d.x scales maxX, both
    // capped at 1. With minX at -80, d.x 0.5 gives -40 and d.x 3 gives -80.
    float x = d.x >= 0 ? std::min(d.x, 1.0f) * minX : std::min(-d.x, 1.0f) * maxX;
    float y = minY + hop::Mathf::Clamp(d.y, 0.0f, 1.0f) * (maxY - minY);
    knob->SetAnchoredPosition({x, y});
}

// Creates only the circles not yet held, so ShowCircles and HideCircles can both call it every
// time.
void VirtualJoystick::Init() {
    if (!_movableObject && movableCircle) {
        if (hop::GameObject* o = hop::Instantiate(movableCircle)) {
            o->SetName("Movable Circle");
            _movableObject = o;
        }
    }
    if (!_nonMovableObject && nonMovableCircle) {
        if (hop::GameObject* o = hop::Instantiate(nonMovableCircle)) {
            o->SetName("Non Movable Circle");
            _nonMovableObject = o;
        }
    }
}

void VirtualJoystick::ShowCircles() {
    Init();
    if (auto* m = _movableObject.Get()) m->SetActive(true);
    if (auto* n = _nonMovableObject.Get()) n->SetActive(true);
    _isShowNow = true;
}

void VirtualJoystick::HideCircles() {
    Init();
    if (auto* m = _movableObject.Get()) m->SetActive(false);
    if (auto* n = _nonMovableObject.Get()) n->SetActive(false);
    _isShowNow = false;
}

void VirtualJoystick::ResetTweener() { _resetTweener.Kill(); }

void VirtualJoystick::Reset() {
    ResetTweener();
    hop::RectTransform* knob = movablePart.Get();
    if (!knob) {
        HideCircles();
        return;
    }
    // The circles stay shown during the glide, so the physics step keeps redrawing the line as the
    // knob returns; hiding waits for completion.
    _resetTweener =
        hop::Tweens::AnchorPos([knob] { return knob->AnchoredPosition(); },
                               [knob](hop::Vec2 p) { knob->SetAnchoredPosition(p); }, {0, minY}, resetDuration)
            .SetEase(curve)
            .SetTarget(knob)
            .SetLink(this)
            .OnComplete([this] { HideCircles(); });
}

void VirtualJoystick::ForceReset() {
    ResetTweener();
    if (hop::RectTransform* knob = movablePart.Get()) knob->SetAnchoredPosition({0, minY});
}

void VirtualJoystick::ResetFirstAndLast() {
    if (auto* m = _movableObject.Get()) m->GetTransform().SetLocalScale(hop::Vec3::One() * scaleMovableCircle.x);
    if (auto* n = _nonMovableObject.Get()) n->GetTransform().SetLocalScale(hop::Vec3::One() * scaleNonMovableCircle.x);
}

void VirtualJoystick::OnPhysicsStep() {
    if (!_isShowNow) return;
    hop::RectTransform* base = nonMovablePart.Get();
    hop::RectTransform* knob = movablePart.Get();
    hop::LineRenderer* line = lineRenderer.Get();
    if (!base || !knob) return;
    hop::Vec2 a = base->WorldPosition().xy();
    hop::Vec2 b = knob->WorldPosition().xy();
    float len = (a - b).Length();
    int n = step > 0 ? static_cast<int>(len / step) : 0;
    hop::GameObject* movable = _movableObject.Get();
    hop::GameObject* fixed = _nonMovableObject.Get();
    // Fewer than two points make no line, and a single one would make the n - 1 below zero. The
    // line is emptied and both circles sit on the base at their starting scale.
    if (n < 2) {
        if (line) line->SetPositionCount(0);
        ResetFirstAndLast();
        if (movable) movable->GetTransform().SetPosition({a.x, a.y, kCircleZ});
        if (fixed) fixed->GetTransform().SetPosition({a.x, a.y, kCircleZ});
        return;
    }
    // Share of the way from minLength to maxLength, held within 0 to 1; equal limits would divide
    // by zero, so they give 0. At the defaults a length of 1 gives 0.5.
    float s = maxLength != minLength ? hop::Mathf::Clamp01((len - minLength) / (maxLength - minLength)) : 0.0f;
    _points.resize(static_cast<size_t>(n));
    // The first point is the knob and the last the base. With five points the fractions run 0,
    // 0.25, 0.5, 0.75, 1.
    for (int i = 0; i < n; ++i) {
        hop::Vec2 p = b + (a - b) * (static_cast<float>(i) / static_cast<float>(n - 1));
        _points[static_cast<size_t>(i)] = {p.x, p.y, kCircleZ};
    }
    if (movable) {
        movable->GetTransform().SetPosition(_points.front());
        float sc = scaleMovableCircle.x + s * (scaleMovableCircle.y - scaleMovableCircle.x);
        movable->GetTransform().SetLocalScale(hop::Vec3::One() * sc);
    }
    if (fixed) {
        fixed->GetTransform().SetPosition(_points.back());
        float sc = scaleNonMovableCircle.x + s * (scaleNonMovableCircle.y - scaleNonMovableCircle.x);
        fixed->GetTransform().SetLocalScale(hop::Vec3::One() * sc);
    }
    if (line) {
        // The points start at the knob, so that end widens with the pull: at the defaults, s 0.5
        // gives 0.05 + 0.5 * 0.15 = 0.125.
        line->SetStartWidth(minWidthTrail + s * (maxWidthTrail - minWidthTrail));
        line->SetEndWidth(minWidthTrail);
        line->points.assign(_points.begin(), _points.end());
    }
}

}  // namespace Root::Scripts::Control
