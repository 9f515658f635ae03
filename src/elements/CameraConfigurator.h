#pragma once
// Keeps the visible width of the orthographic camera fixed (TargetWidth pixels at PixelToUnits pixels
// per unit: 6.4 units by default) whatever the screen's aspect.

#include "platform/engine/GameObject.h"
#include "platform/graphics/Camera.h"

namespace Root::Scripts::Elements {

class CameraConfigurator final : public hop::Component {
public:
    HOP_COMPONENT(CameraConfigurator)
    int32_t TargetWidth = 640;
    float PixelToUnits = 100;

    // Orthographic size for a screen of the given pixel size.
    static float OrthoSizeFor(int32_t targetWidth, float pixelToUnits, int screenWidth, int screenHeight);
    void SetOrtoSize();

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override { SetOrtoSize(); }

private:
    hop::Ref<hop::Camera> _camera;
};

// Switches its own object off as soon as play starts (objects used only while designing levels).
class DisableCameraInRuntime final : public hop::Component {
public:
    HOP_COMPONENT(DisableCameraInRuntime)
    void OnCreated() override { GetGameObject()->SetActive(false); }
};

}  // namespace Root::Scripts::Elements
