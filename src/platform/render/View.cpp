/*
 * Fits the game's aspect into a drawable and converts points between window, reference, pixel and
 * world coordinates. WindowToReference uses the same letterbox as drawing, so input lines up with
 * the picture. World and reference y point up while window and pixel y point down, hence the
 * flips.
 */
#include "platform/render/View.h"

namespace hop {

Viewport LetterboxViewport(int dw, int dh, int refW, int refH) {
    Viewport v;
    if (dw <= 0 || dh <= 0 || refW <= 0 || refH <= 0) return v;
    // Integer cross-multiplication decides the bars exactly at the reference aspect.
    if (static_cast<long long>(dw) * refH > static_cast<long long>(dh) * refW) {
        v.h = dh;
        // Adding half the divisor rounds to nearest: a 1920 by 1080 drawable with reference 720 by
        // 1280 gives 607.5, so width 608 and bars of 656.
        v.w = static_cast<int>((static_cast<long long>(dh) * refW * 2 + refH) / (2LL * refH));
    } else {
        v.w = dw;
        v.h = static_cast<int>((static_cast<long long>(dw) * refH * 2 + refW) / (2LL * refW));
    }
    v.x = (dw - v.w) / 2;
    v.y = (dh - v.h) / 2;
    return v;
}

// Window units are scaled to drawable pixels first, as the two differ on high-DPI displays. Points
// over the bars are not clamped and fall outside the reference area.
Vec2 WindowToReference(float wx, float wy, int ww, int wh, int dw, int dh, int refW, int refH) {
    float px = ww > 0 ? wx * static_cast<float>(dw) / ww : 0;
    float py = wh > 0 ? wy * static_cast<float>(dh) / wh : 0;
    Viewport v = LetterboxViewport(dw, dh, refW, refH);
    if (v.w <= 0 || v.h <= 0) return {};
    return {(px - v.x) / v.w * refW, (1.0f - (py - v.y) / v.h) * refH};
}

CameraView CameraView::Make(Vec2 cameraPosition, float orthographicSize, const Viewport& viewport) {
    CameraView c;
    c.center = cameraPosition;
    c.viewport = viewport;
    // Keeps the division below away from zero. Size 5 in a 640-pixel-high viewport gives 64 pixels
    // per unit.
    float size = orthographicSize > kEpsilon ? orthographicSize : kEpsilon;
    c.pixelsPerUnit = viewport.h / (2.0f * size);
    return c;
}

Vec2 CameraView::WorldToPixel(Vec2 w) const {
    return {viewport.x + viewport.w * 0.5f + (w.x - center.x) * pixelsPerUnit,
            viewport.y + viewport.h * 0.5f - (w.y - center.y) * pixelsPerUnit};
}

Vec2 CameraView::PixelToWorld(Vec2 p) const {
    return {center.x + (p.x - viewport.x - viewport.w * 0.5f) / pixelsPerUnit,
            center.y - (p.y - viewport.y - viewport.h * 0.5f) / pixelsPerUnit};
}

}  // namespace hop
