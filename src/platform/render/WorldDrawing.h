#pragma once
// WorldDrawing: the world's renderers (sprites, shapes, lines, texts) turned into anti-aliased geometry
// in drawable pixels (a GeometryBatch), through the camera and at the poses drawn between physics steps.
// Render-layer internal; RenderSystem decides what is drawn and in which order.

#include <algorithm>
#include <cmath>

#include "platform/engine/Math.h"
#include "platform/graphics/View.h"

namespace hop {

class Transform;
class Renderer;
class GeometryBatch;
class RenderContext;

// Local coordinates of an object to drawable pixels: origin plus the images of the local axes.
struct LocalToPixels {
    Vec2 o, ax, ay;

    // The mapping of t's local space at its drawn pose, seen through view.
    static LocalToPixels Of(const Transform& t, const CameraView& view);

    Vec2 operator()(Vec2 l) const { return o + ax * l.x + ay * l.y; }
    // Pixels per local unit (area-preserving mean of the two axes).
    float Scale() const { return std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x)); }
    float MaxScale() const { return std::max(ax.Length(), ay.Length()); }
    // Squashes vertically by s towards local height y0.
    void Squash(float y0, float s) {
        if (s == 1.0f) return;
        o += ay * (y0 * (1.0f - s));
        ay *= s;
    }
};

// Draws r when it is a SpriteRenderer, ShapeRenderer, LineRenderer or TextRenderer; false (nothing
// drawn) for other kinds.
bool DrawWorldRenderer(const Renderer& r, const CameraView& view, GeometryBatch& batch, RenderContext& ctx);

}  // namespace hop
