#pragma once
// DrawScratch: buffers the drawing rooms (WorldDrawing, ParticleDrawing, SdlUiPainter) fill while they
// build one drawing's geometry, kept across frames so that drawing allocates nothing once warm. A
// drawing owns them only while it runs. Render-layer internal.

#include <vector>

#include "platform/engine/Math.h"

namespace hop {

struct DrawScratch {
    std::vector<Vec2> local, px, smooth;
    std::vector<Color> colors;
    std::vector<float> widths;

    static DrawScratch& Get() {
        static DrawScratch s;
        return s;
    }
};

}  // namespace hop
