/*
 * Turns one renderer at a time into quads, fills and strokes in a GeometryBatch. DrawWorldRenderer
 * builds the object's local-to-pixel mapping and hands it to the drawing function for the
 * renderer's concrete type. That function lays out its geometry in local units, maps the points to
 * pixels and tints its colours with the material colour; lines in world space go straight through
 * the camera instead. Shapes and lines share the buffers of one DrawScratch, so what a buffer
 * holds is good only until the next draw refills it.
 */
#include "platform/render/WorldDrawing.h"

#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/render/DrawScratch.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/Interpolation.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderContext.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"

namespace hop {

// Sends the local origin and the two unit points through transform, drawn pose and camera, then
// subtracts: the differences drop the translation and leave the images of the axes. At 100 pixels
// per unit, an object scaled by 2 gets axes 200 pixels long.
LocalToPixels LocalToPixels::Of(const Transform& t, const CameraView& view) {
    const DrawnPose& pose = RenderInterpolation::Instance().PoseFor(t.GetGameObject());
    Vec2 o = view.WorldToPixel(pose(t.TransformPoint({0, 0, 0})).xy());
    Vec2 x = view.WorldToPixel(pose(t.TransformPoint({1, 0, 0})).xy());
    Vec2 y = view.WorldToPixel(pose(t.TransformPoint({0, 1, 0})).xy());
    return {o, x - o, y - o};
}

namespace {

// Only the opacity is clamped to 0..1; the colour's own alpha passes through as it is.
Color WithOpacity(Color c, float opacity) { return {c.r, c.g, c.b, c.a * Mathf::Clamp01(opacity)}; }

void DrawSprite(const SpriteRenderer& r, const LocalToPixels& xf0, GeometryBatch& batch, RenderContext& ctx) {
    Color c = WithOpacity(r.color * r.MaterialColor(), r.opacity);
    // A zero size must stop here, because the tiled path divides by its absolute value. Negative
    // sizes go on and come out mirrored.
    if (c.a <= 0 || r.size.x == 0 || r.size.y == 0) return;
    // The pivot is a share of the size: width 2 with pivot 0.5 spans -1 to 1, and with pivot 0 it
    // spans 0 to 2.
    float x0 = -r.pivot.x * r.size.x, y0 = -r.pivot.y * r.size.y;
    float x1 = x0 + r.size.x, y1 = y0 + r.size.y;
    LocalToPixels xf = xf0;
    // Squashing towards y0 keeps the sprite's bottom edge where it is on screen while the rest
    // sinks towards it.
    xf.Squash(y0, r.VerticalSquash());
    std::shared_ptr<Texture> tex = r.MaterialTexture(r.texture);
    SDL_Texture* st = tex ? ctx.TextureFor(*tex) : nullptr;
    batch.UseTexture(st);
    // Takes a rectangle in local units, where y points up, and a texture range, where v points
    // down, so v0 belongs to the upper edge by. Flipping mirrors the range within the whole
    // texture: a cut tile's 0 to 0.5 becomes 1 to 0.5, so each tile is flipped in itself.
    auto quad = [&](float ax, float ay, float bx, float by, float u0, float v0, float u1, float v1) {
        if (r.flipX) u0 = 1 - u0, u1 = 1 - u1;
        if (r.flipY) v0 = 1 - v0, v1 = 1 - v1;
        Vec2 corners[4] = {xf({ax, by}), xf({bx, by}), xf({bx, ay}), xf({ax, ay})};
        Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        batch.Quad(corners, uvs, c);
    };
    // Tiling divides by the tile size, so a size of zero or less falls back to one stretched quad,
    // as does a sprite without a texture.
    if (!st || r.drawMode == SpriteDrawMode::Simple || r.tileSize.x <= 0 || r.tileSize.y <= 0) {
        quad(x0, y0, x1, y1, 0, 0, 1, 1);
        return;
    }
    // Tiled: whole repeats from the bottom-left corner, the last row and column cut short.
    float w = std::fabs(r.size.x), h = std::fabs(r.size.y);
    // The small subtraction stops rounding from adding a sliver: 3.0000002 repeats still count as
    // 3, while 2.5 count as 3 with the last one cut. The cap holds a sprite to 256 by 256 quads.
    int nx = std::min(static_cast<int>(std::ceil(w / r.tileSize.x - 1e-4f)), 256);
    int ny = std::min(static_cast<int>(std::ceil(h / r.tileSize.y - 1e-4f)), 256);
    // These are 1 or -1. Tiles are laid out over positive lengths and the sign turns them the way
    // the size points.
    float sx = r.size.x / w, sy = r.size.y / h;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float ax = static_cast<float>(i) * r.tileSize.x, ay = static_cast<float>(j) * r.tileSize.y;
            float bx = std::min(ax + r.tileSize.x, w), by = std::min(ay + r.tileSize.y, h);
            // A cut tile shows the left and lower part of the texture at full scale. With tiles 1
            // wide on a width of 2.5, the third runs from 2 to 2.5 and gets u1 = 0.5.
            float u1 = (bx - ax) / r.tileSize.x, v0 = 1 - (by - ay) / r.tileSize.y;
            quad(x0 + ax * sx, y0 + ay * sy, x0 + bx * sx, y0 + by * sy, 0, v0, u1, 1);
        }
}

// Outline of a closed shape in local units, counter-clockwise.
void ShapeOutline(const ShapeRenderer& r, float pixelsPerUnit, std::vector<Vec2>& out) {
    out.clear();
    Vec2 c = r.offset;
    float hw = r.size.x * 0.5f, hh = r.size.y * 0.5f;
    auto ellipse = [&](float rx, float ry) {
        // The segment count follows the radius in pixels, so a curve stays smooth when it is drawn
        // large and cheap when small.
        int n = GeometryBatch::CircleSegments(std::max(std::fabs(rx), std::fabs(ry)) * pixelsPerUnit);
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
            out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
    };
    auto rounded = [&](float radius) {
        // A radius above half the shorter side would make the corner centres cross. A 4 by 2 box
        // asking for 5 gets 1, which puts the centres at x = 1 and -1 on the middle line, the same
        // outline as a capsule.
        radius = std::clamp(radius, 0.0f, std::min(std::fabs(hw), std::fabs(hh)));
        if (radius <= 0) {
            out.insert(out.end(),
                       {{c.x + hw, c.y - hh}, {c.x + hw, c.y + hh}, {c.x - hw, c.y + hh}, {c.x - hw, c.y - hh}});
            return;
        }
        // A corner is a quarter of a circle, so it takes a quarter of the segments, but at least
        // two to look round.
        int k = std::max(2, GeometryBatch::CircleSegments(radius * pixelsPerUnit) / 4);
        const Vec2 centres[4] = {{hw - radius, -hh + radius},
                                 {hw - radius, hh - radius},
                                 {-hw + radius, hh - radius},
                                 {-hw + radius, -hh + radius}};
        // Corners run from lower right counter-clockwise, the first from -90 to 0 degrees. Both
        // ends of an arc are included, and the straight sides arise from joining one arc's last
        // point to the next arc's first.
        for (int q = 0; q < 4; ++q) {
            float start = -kPi / 2 + static_cast<float>(q) * kPi / 2;
            for (int i = 0; i <= k; ++i) {
                float a = start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(k);
                out.push_back({c.x + centres[q].x + radius * std::cos(a), c.y + centres[q].y + radius * std::sin(a)});
            }
        }
    };
    switch (r.shape) {
        case ShapeKind::Circle:
            ellipse(hw, hw);
            break;
        case ShapeKind::Ellipse:
            ellipse(hw, hh);
            break;
        case ShapeKind::Box:
            rounded(0);
            break;
        case ShapeKind::RoundedBox:
            rounded(r.cornerRadius);
            break;
        case ShapeKind::Capsule:
            rounded(std::min(std::fabs(hw), std::fabs(hh)));
            break;
        case ShapeKind::Polygon:
            // The points keep the order they were given in; nothing here turns them
            // counter-clockwise.
            for (Vec2 q : r.points) out.push_back(c + q);
            break;
        // A ring has no single outline. DrawShape strokes it and returns before it would come
        // here.
        case ShapeKind::Ring:
            break;
    }
}

// Colours each point by its height between the lowest and highest point. Heights are local, so the
// gradient turns with the object, and they are taken before any squash.
void GradientColors(const ShapeRenderer& r, Color top, Color bottom, const std::vector<Vec2>& local,
                    std::vector<Color>& out) {
    out.resize(local.size());
    if (!r.gradient || local.empty()) {
        std::fill(out.begin(), out.end(), top);
        return;
    }
    float lo = local[0].y, hi = local[0].y;
    for (Vec2 q : local) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
    for (size_t i = 0; i < local.size(); ++i) {
        // A shape without height would divide by zero, so it takes the top colour throughout.
        float t = hi > lo ? (local[i].y - lo) / (hi - lo) : 1.0f;
        out[i] = Color::Lerp(bottom, top, t);
    }
}

// A ring becomes a stroke along its middle line; other shapes become a filled outline with an
// optional stroke on top. The outline comes before the squash because the squash needs its lowest
// point.
void DrawShape(const ShapeRenderer& r, const LocalToPixels& xf0, GeometryBatch& batch) {
    Color tint = r.MaterialColor();
    Color fill = WithOpacity(r.fillColor * tint, r.opacity);
    Color bottom = WithOpacity(r.gradientColor * tint, r.opacity);
    Color line = WithOpacity(r.outlineColor * tint, r.opacity);
    DrawScratch& s = DrawScratch::Get();
    LocalToPixels xf = xf0;
    // Read before squashing and from the longer axis, so that a squashed or unevenly scaled shape
    // still gets enough segments.
    float ppu = xf.MaxScale();
    if (r.shape == ShapeKind::Ring) {
        // The middle of the band: size 2 and thickness 0.2 give 0.9, and the stroke then covers
        // 0.8 to 1.
        float radius = r.size.x * 0.5f - r.thickness * 0.5f;
        // A negative arc runs clockwise; a full turn either way makes a closed ring.
        float arc = std::clamp(r.arcDegrees, -360.0f, 360.0f);
        bool closed = std::fabs(arc) >= 360.0f;
        xf.Squash(r.offset.y - r.size.x * 0.5f, r.VerticalSquash());
        int full = GeometryBatch::CircleSegments(std::fabs(radius) * ppu);
        // An arc takes its share of the full circle's segments: 90 degrees of 40 is 10.
        int n = std::max(2, static_cast<int>(std::ceil(static_cast<float>(full) * std::fabs(arc) / 360.0f)));
        s.local.clear();
        // An open arc needs one point more than it has segments. A closed one leaves it out, since
        // the stroke itself joins the last point to the first.
        for (int i = 0; i < (closed ? n : n + 1); ++i) {
            float a = (r.startDegrees + arc * static_cast<float>(i) / static_cast<float>(n)) * kDeg2Rad;
            s.local.push_back({r.offset.x + radius * std::cos(a), r.offset.y + radius * std::sin(a)});
        }
        GradientColors(r, fill, bottom, s.local, s.colors);
        s.px.resize(s.local.size());
        for (size_t i = 0; i < s.local.size(); ++i) s.px[i] = xf(s.local[i]);
        s.widths.assign(s.local.size(), r.thickness * 0.5f * xf.Scale());
        batch.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(s.px.size()), closed, r.roundCaps);
        if (r.outlineWidth > 0 && line.a > 0 && closed) {
            // Outlines the outer and the inner edge in turn, reusing the point count of the middle
            // line and overwriting its pixels, which have been stroked by now.
            for (float rr : {r.size.x * 0.5f, r.size.x * 0.5f - r.thickness}) {
                for (size_t i = 0; i < s.local.size(); ++i) {
                    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(s.local.size());
                    s.px[i] = xf({r.offset.x + rr * std::cos(a), r.offset.y + rr * std::sin(a)});
                }
                s.colors.assign(s.px.size(), line);
                s.widths.assign(s.px.size(), r.outlineWidth * 0.5f * xf.Scale());
                batch.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(s.px.size()), true, false);
            }
        }
        return;
    }
    ShapeOutline(r, ppu, s.local);
    if (s.local.size() < 3) return;
    float y0 = s.local[0].y;
    for (Vec2 q : s.local) y0 = std::min(y0, q.y);
    xf.Squash(y0, r.VerticalSquash());
    GradientColors(r, fill, bottom, s.local, s.colors);
    s.px.resize(s.local.size());
    for (size_t i = 0; i < s.local.size(); ++i) s.px[i] = xf(s.local[i]);
    const int n = static_cast<int>(s.px.size());
    // With a gradient the top colour may be fully clear while the bottom still shows, so both are
    // tested.
    if (fill.a > 0 || (r.gradient && bottom.a > 0)) {
        // A polygon's points may form a hollow shape; the other outlines are convex and can take
        // the convex fill.
        if (r.shape == ShapeKind::Polygon) batch.FillPolygon(s.px.data(), s.colors.data(), n);
        else batch.FillConvex(s.px.data(), s.colors.data(), n);
    }
    // Stroked after the fill so that it lies over the shape's edge, half its width on each side.
    if (r.outlineWidth > 0 && line.a > 0) {
        s.colors.assign(s.px.size(), line);
        s.widths.assign(s.px.size(), r.outlineWidth * 0.5f * xf.Scale());
        batch.Stroke(s.px.data(), s.widths.data(), s.colors.data(), n, true, false);
    }
}

// Catmull-Rom points through pts (pixels), about every 6 pixels.
void SmoothPath(const std::vector<Vec2>& pts, bool loop, std::vector<Vec2>& out) {
    out.clear();
    const int n = static_cast<int>(pts.size());
    // Looks up a point past either end. A loop wraps round, so with 5 points index -1 is 4; an
    // open path repeats its end point.
    auto at = [&](int i) {
        if (loop) return pts[static_cast<size_t>((i % n + n) % n)];
        return pts[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    int spans = loop ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        // A 30 pixel span gets 5 pieces. Coinciding points still give one, and spans over 144
        // pixels get 24 longer pieces.
        int k = std::clamp(static_cast<int>(Vec2::Distance(p1, p2) / 6.0f), 1, 24);
        // Stops short of t = 1, where the curve reaches p2, because the next span begins there. An
        // open path therefore needs its last point added after the loop.
        for (int j = 0; j < k; ++j) {
            float t = static_cast<float>(j) / static_cast<float>(k), t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    if (!loop) out.push_back(pts.back());
}

void DrawLine(const LineRenderer& r, const LocalToPixels& xf, const CameraView& view, GeometryBatch& batch) {
    if (r.points.empty()) return;
    DrawScratch& s = DrawScratch::Get();
    s.px.resize(r.points.size());
    for (size_t i = 0; i < r.points.size(); ++i)
        s.px[i] = r.useWorldSpace ? view.WorldToPixel(r.points[i].xy()) : xf(r.points[i].xy());
    // Widths are in the same units as the points, so world-space lines ignore the object's scale
    // here too.
    float unit = r.useWorldSpace ? view.pixelsPerUnit : xf.Scale();
    // Smoothing works on pixels, which ties the spacing to the screen. It writes to a second
    // buffer because it reads neighbours while adding points; the swap then avoids a copy.
    if (r.smooth && s.px.size() > 2) {
        SmoothPath(s.px, r.loop, s.smooth);
        std::swap(s.px, s.smooth);
    }
    const size_t n = s.px.size();
    // Width and colour follow the distance along the line.
    s.widths.resize(n);
    s.colors.resize(n);
    // The closing segment of a loop is not counted, so the last point has the end width and
    // colour.
    float total = 0;
    for (size_t i = 1; i < n; ++i) total += Vec2::Distance(s.px[i - 1], s.px[i]);
    Color tint = r.MaterialColor();
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += Vec2::Distance(s.px[i - 1], s.px[i]);
        // When all points coincide there is no length to divide by, and the start values apply.
        float t = total > 0 ? along / total : 0;
        s.widths[i] = Mathf::LerpUnclamped(r.startWidth, r.endWidth, t) * 0.5f * unit;
        s.colors[i] = Color::Lerp(r.startColor, r.endColor, t) * tint;
    }
    batch.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(n), r.loop, r.roundCaps);
}

void DrawText(const TextRenderer& r, const LocalToPixels& xf, GeometryBatch& batch, RenderContext& ctx) {
    Color c = WithOpacity(r.color * r.MaterialColor(), r.opacity);
    if (r.text.empty() || c.a <= 0 || r.fontSize <= 0) return;
    std::shared_ptr<Font> font = r.font ? r.font : Font::Default();
    if (!font) return;
    // The picture is made at its height on screen to stay sharp: font size 0.5 with 80 pixels per
    // unit gives 40.
    int pixels = std::clamp(static_cast<int>(std::lround(r.fontSize * xf.ay.Length())), 4, 512);
    TextLines lines = r.alignment == TextAlignment::Left    ? TextLines::Left
                      : r.alignment == TextAlignment::Right ? TextLines::Right
                                                            : TextLines::Centre;
    const RenderContext::TextPicture& e = ctx.Text(r.CreationIndex(), r.text, *font, pixels, lines);
    if (!e.texture) return;
    // Dividing by the pixel size really used keeps the text's local size right after rounding or
    // clamping. A picture 200 wide made at 40 pixels for font size 0.5 is 2.5 units wide.
    float w = static_cast<float>(e.w) * r.fontSize / static_cast<float>(pixels);
    float h = static_cast<float>(e.h) * r.fontSize / static_cast<float>(pixels);
    // The object's origin is the left edge, right edge or centre of the text according to
    // alignment; vertically the text is centred on it.
    float x0 = r.alignment == TextAlignment::Left ? 0 : r.alignment == TextAlignment::Right ? -w : -w * 0.5f;
    float y0 = -h * 0.5f;
    Vec2 corners[4] = {xf({x0, y0 + h}), xf({x0 + w, y0 + h}), xf({x0 + w, y0}), xf({x0, y0})};
    Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch.UseTexture(e.texture);
    batch.Quad(corners, uvs, c);
}

}  // namespace

// Classes derived from one of the four kinds are drawn as that kind. A new kind needs its own
// branch here, or the caller gets false.
bool DrawWorldRenderer(const Renderer& r, const CameraView& view, GeometryBatch& batch, RenderContext& ctx) {
    LocalToPixels xf = LocalToPixels::Of(r.GetTransform(), view);
    if (auto* sp = dynamic_cast<const SpriteRenderer*>(&r)) DrawSprite(*sp, xf, batch, ctx);
    else if (auto* sh = dynamic_cast<const ShapeRenderer*>(&r)) DrawShape(*sh, xf, batch);
    else if (auto* ln = dynamic_cast<const LineRenderer*>(&r)) DrawLine(*ln, xf, view, batch);
    else if (auto* tx = dynamic_cast<const TextRenderer*>(&r)) DrawText(*tx, xf, batch, ctx);
    else return false;
    return true;
}

}  // namespace hop
