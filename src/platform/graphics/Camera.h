#pragma once
// Camera: the orthographic view of the world. The main camera is the first enabled camera (on an
// active object, in the order they were enabled) flagged `main`, or else the first enabled camera. Screen points are in
// reference-screen pixels (Screen::Width() x Screen::Height(), origin bottom-left, y up), as pointer input is.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/graphics/View.h"

namespace hop {

class Camera final : public Component {
public:
    HOP_COMPONENT(Camera)
    void Fields(FieldVisitor& v) override;

    static Camera* Main();

    float OrthographicSize() const { return orthographicSize; }
    void SetOrthographicSize(float size) { orthographicSize = size; }
    Color BackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(Color c) { backgroundColor = c; }
    // Width / height of the reference screen.
    float Aspect() const;
    int PixelWidth() const;
    int PixelHeight() const;

    // z of the result: distance in front of the camera (world z - camera z).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // screen.z: distance in front of the camera, giving the world z.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The mapping onto a viewport of drawable pixels.
    CameraView ViewFor(const Viewport& viewport) const;

    void OnEnabled() override;
    void OnDisabled() override;

    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool main = false;
};

}  // namespace hop
