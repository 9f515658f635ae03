/*
 * Fits a game area of fixed aspect into a drawable and maps points between window, reference
 * screen and world. LetterboxViewport supplies the area that WindowToReference measures pointer
 * positions against. CameraView::Make fixes the scale once, and WorldToPixel and PixelToWorld then
 * undo each other with it.
 */
#include "platform/graphics/View.h"

namespace hop {

Viewport LetterboxViewport(int dw, int dh, int refW, int refH) {
    Viewport v;
    if (dw <= 0 || dh <= 0 || refW <= 0 || refH <= 0) return v;
    // Integer cross-multiplication decides the bars exactly at the reference aspect.
    if (static_cast<long long>(dw) * refH > static_cast<long long>(dh) * refW) {
        v.h = dh;
        // Rounds to the nearest pixel by adding half the divisor: a 1920 x 1080 drawable with an
        // 800 x 600 reference gives (1728000 + 600) / 1200 = 1440 wide, leaving bars of 240 on
        // each side.
        v.w = static_cast<int>((static_cast<long long>(dh) * refW * 2 + refH) / (2LL * refH));
    } else {
        v.w = dw;
        v.h = static_cast<int>((static_cast<long long>(dw) * refH * 2 + refW) / (2LL * refW));
    }
    v.x = (dw - v.w) / 2;
    v.y = (dh - v.h) / 2;
    return v;
}

Vec2 WindowToReference(float wx, float wy, int ww, int wh, int dw, int dh, int refW, int refH) {
    float px = ww > 0 ? wx * static_cast<float>(dw) / static_cast<float>(ww) : 0;
    float py = wh > 0 ? wy * static_cast<float>(dh) / static_cast<float>(wh) : 0;
    Viewport v = LetterboxViewport(dw, dh, refW, refH);
    if (v.w <= 0 || v.h <= 0) return {};
    float x = static_cast<float>(v.x), y = static_cast<float>(v.y);
    float w = static_cast<float>(v.w), h = static_cast<float>(v.h);
    return {(px - x) / w * static_cast<float>(refW), (1.0f - (py - y) / h) * static_cast<float>(refH)};
}

CameraView CameraView::Make(Vec2 cameraPosition, float orthographicSize, const Viewport& viewport) {
    CameraView c;
    c.center = cameraPosition;
    c.viewport = viewport;
    // A zero or negative size is raised to kEpsilon, which keeps the division below finite.
    float size = orthographicSize > kEpsilon ? orthographicSize : kEpsilon;
    c.pixelsPerUnit = static_cast<float>(viewport.h) / (2.0f * size);
    return c;
}

Vec2 CameraView::WorldToPixel(Vec2 w) const {
    float x = static_cast<float>(viewport.x), y = static_cast<float>(viewport.y);
    float halfW = static_cast<float>(viewport.w) * 0.5f, halfH = static_cast<float>(viewport.h) * 0.5f;
    // World y grows upwards and pixel y downwards, hence the minus. At 108 pixels per unit in a
    // viewport 1080 high at y 0, one unit above the centre lands on pixel y 432.
    return {x + halfW + (w.x - center.x) * pixelsPerUnit, y + halfH - (w.y - center.y) * pixelsPerUnit};
}

Vec2 CameraView::PixelToWorld(Vec2 p) const {
    float x = static_cast<float>(viewport.x), y = static_cast<float>(viewport.y);
    float halfW = static_cast<float>(viewport.w) * 0.5f, halfH = static_cast<float>(viewport.h) * 0.5f;
    return {center.x + (p.x - x - halfW) / pixelsPerUnit, center.y - (p.y - y - halfH) / pixelsPerUnit};
}

}  // namespace hop
