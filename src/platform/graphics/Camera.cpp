/*
 * Keeps a list of the enabled cameras and converts between world points and reference-screen
 * pixels. OnEnabled and OnDisabled maintain the list, and Main searches it in enabling order. Both
 * point conversions build a viewport the size of the reference screen and work through the
 * CameraView that ViewFor makes from it, so the camera's position and orthographicSize are read
 * afresh on every call.
 */
#include "platform/graphics/Camera.h"

#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"

namespace hop {

HOP_REGISTER_COMPONENT(Camera);

void Camera::Fields(FieldVisitor& v) {
    v("orthographicSize", orthographicSize);
    v("backgroundColor", backgroundColor);
    v("main", main);
}

namespace {
std::vector<Camera*>& Running() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

void Camera::OnEnabled() { Running().push_back(this); }

void Camera::OnDisabled() { std::erase(Running(), this); }

Camera* Camera::Main() {
    Camera* first = nullptr;
    for (Camera* c : Running()) {
        // A camera that is not alive is passed over even while it is still listed.
        if (!c->Alive()) continue;
        if (c->main) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::Aspect() const { return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height()); }
int Camera::PixelWidth() const { return Screen::Width(); }
int Camera::PixelHeight() const { return Screen::Height(); }

CameraView Camera::ViewFor(const Viewport& viewport) const {
    return CameraView::Make(GetTransform().Position().xy(), orthographicSize, viewport);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    // The reference screen is a viewport with y up: map as if y down, then flip.
    Viewport ref{0, 0, Screen::Width(), Screen::Height()};
    Vec3 cam = GetTransform().Position();
    Vec2 p = ViewFor(ref).WorldToPixel(world.xy());
    // With a screen 600 pixels high, pixel y 100 becomes screen y 500; ScreenToWorldPoint applies
    // the same flip before it maps back.
    return {p.x, static_cast<float>(Screen::Height()) - p.y, world.z - cam.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Viewport ref{0, 0, Screen::Width(), Screen::Height()};
    Vec3 cam = GetTransform().Position();
    Vec2 w = ViewFor(ref).PixelToWorld({screen.x, static_cast<float>(Screen::Height()) - screen.y});
    return {w.x, w.y, cam.z + screen.z};
}

}  // namespace hop
