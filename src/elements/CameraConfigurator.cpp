/*
 * Sets the orthographic size from the screen's pixel size when the component is created, and
 * switches design-time objects off. The size is worked out once per SetOrtoSize call, so a screen
 * that changes size later needs another call.
 */
#include "elements/CameraConfigurator.h"

#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(CameraConfigurator);
HOP_REGISTER_COMPONENT(DisableCameraInRuntime);

void CameraConfigurator::Fields(hop::FieldVisitor& v) {
    v("camera", _camera);
    v("TargetWidth", TargetWidth);
    v("PixelToUnits", PixelToUnits);
}

float CameraConfigurator::OrthoSizeFor(int32_t targetWidth, float pixelToUnits, int screenWidth, int screenHeight) {
    // A 640 target on a 1080 x 1920 screen gives 1137.8, rounded to 1138, so half the height is
    // 5.69 units.
    float h = static_cast<float>(targetWidth) / static_cast<float>(screenWidth) * static_cast<float>(screenHeight);
    float r = std::nearbyint(h);  // default rounding: halves to the even neighbour
    return r / pixelToUnits * 0.5f;
}

void CameraConfigurator::SetOrtoSize() {
    if (!_camera) _camera = GetGameObject()->GetComponent<hop::Camera>();
    if (hop::Camera* cam = _camera.Get())
        cam->SetOrthographicSize(OrthoSizeFor(TargetWidth, PixelToUnits, hop::Screen::Width(), hop::Screen::Height()));
}

}  // namespace Root::Scripts::Elements
