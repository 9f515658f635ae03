#pragma once
// The mappings between the window, the letterboxed game area, the reference screen and the world.
// Plain functions of sizes, so they hold without a window.
//
//   window points --(high-DPI scale)--> drawable pixels --(letterbox)--> game viewport
//   game viewport <--> reference screen (Screen::Width() x Screen::Height(), origin bottom-left, y up)
//   reference screen <--> world (orthographic camera: half the visible height is its size)

#include "platform/engine/Math.h"

namespace hop {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;  // drawable pixels of the letterboxed game area (origin top-left)
};

// The largest area of the reference aspect (refW : refH) centred in a drawable of dw x dh pixels.
Viewport LetterboxViewport(int dw, int dh, int refW, int refH);

// A pointer at window point (wx, wy) (origin top-left, y down) to reference-screen pixels, for a window
// of ww x wh points whose drawable is dw x dh pixels. Points in the bars map outside 0..ref.
Vec2 WindowToReference(float wx, float wy, int ww, int wh, int dw, int dh, int refW, int refH);

// World <-> drawable-pixel mapping of an orthographic camera in a viewport.
struct CameraView {
    Vec2 center;              // camera position in the world
    float pixelsPerUnit = 1;  // viewport height / (2 * orthographic size)
    Viewport viewport;

    static CameraView Make(Vec2 cameraPosition, float orthographicSize, const Viewport& viewport);
    Vec2 WorldToPixel(Vec2 world) const;
    Vec2 PixelToWorld(Vec2 pixel) const;
    // Visible world extent.
    float VisibleWidth() const { return static_cast<float>(viewport.w) / pixelsPerUnit; }
    float VisibleHeight() const { return static_cast<float>(viewport.h) / pixelsPerUnit; }
};

}  // namespace hop
