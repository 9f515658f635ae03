/*
 * Turns UI drawing calls, given in reference pixels with y up, into batch geometry in drawable
 * pixels with y down. The constructor fixes scale and origin, Px applies them to points and
 * PixelsFor to font sizes. Both label calls end in DrawText, which fetches a text picture from the
 * RenderContext and places it in the box; FittedLabel settles wrapping and size before that. The
 * batch and context are held by reference and must outlive the painter.
 */
#include "platform/render/SdlUiPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/render/DrawScratch.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/RenderContext.h"

namespace hop {

// The origin is the viewport's bottom-left corner. With a 720 by 1280 screen and a 360 by 640
// viewport at (100, 0), the scale is 0.5, so (0, 0) lands on (100, 640) and (720, 1280) on (460,
// 0).
SdlUiPainter::SdlUiPainter(GeometryBatch& batch, RenderContext& ctx, const Viewport& v)
    : batch_(batch),
      ctx_(ctx),
      sx_(static_cast<float>(v.w) / static_cast<float>(Screen::Width())),
      sy_(static_cast<float>(v.h) / static_cast<float>(Screen::Height())),
      ox_(static_cast<float>(v.x)),
      oy_(static_cast<float>(v.y + v.h)) {}

// Overwrites the shared scratch vectors, so points must not lie in s.px itself.
void SdlUiPainter::Polygon(const Vec2* points, int n, Color color) {
    DrawScratch& s = DrawScratch::Get();
    s.px.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) s.px[static_cast<size_t>(i)] = Px(points[i]);
    s.colors.assign(static_cast<size_t>(n), color);
    batch_.UseTexture(nullptr);
    batch_.FillPolygon(s.px.data(), s.colors.data(), n);
}

// The triangles all share points[0]: 5 points give 3 of them, fewer than 3 points give none. The
// outline must be convex, or at least wholly visible from points[0].
void SdlUiPainter::TexturedFan(const Vec2* points, const Vec2* uvs, int n, const Texture& texture, Color color) {
    SDL_Texture* t = ctx_.TextureFor(texture);
    if (!t) return;
    batch_.UseTexture(t);
    // One triangle at a time, as quads with a repeated corner (the painter's textured primitive).
    for (int i = 1; i + 1 < n; ++i) {
        Vec2 c[4] = {Px(points[0]), Px(points[i]), Px(points[i + 1]), Px(points[i + 1])};
        Vec2 uv[4] = {Uv(uvs[0]), Uv(uvs[i]), Uv(uvs[i + 1]), Uv(uvs[i + 1])};
        batch_.Quad(c, uv, color);
    }
}

void SdlUiPainter::Label(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
                         const UiRect& box, Color color) {
    DrawText(key, text, font, fontSize, alignment, box, color, PixelsFor(fontSize), 0);
}

void SdlUiPainter::FittedLabel(uint64_t key, const std::string& text, const Font& font, float fontSize,
                               TextAnchor alignment, const UiRect& box, Color color, const TextFit& fit) {
    int pixels = PixelsFor(fontSize);
    int width = static_cast<int>(std::lround(box.Width() * sx_));
    // Zero means no wrapping, so a wrapped box that rounds to no width is raised to 1.
    int wrap = fit.wrap ? std::max(1, width) : 0;
    if (fit.minFontSize > 0) {
        // Capped at the starting size, so a minimum above fontSize cannot turn the search range
        // upside down.
        int floor = std::min(pixels, PixelsFor(fit.minFontSize));
        pixels = FitTextPixels(key, text, font, pixels, floor, wrap, width,
                               static_cast<int>(std::lround(box.Height() * sy_)));
    }
    // Scales the reference size by the shrink found: fontSize 40 at scale 0.5 starts at 20 pixels,
    // and a fit of 15 gives 40 * 15 / 20 = 30.
    DrawText(key, text, font, fontSize * static_cast<float>(pixels) / static_cast<float>(PixelsFor(fontSize)),
             alignment, box, color, pixels, wrap);
}

int SdlUiPainter::PixelsFor(float fontSize) const {
    // The limits apply to the picture's resolution, not its drawn size: DrawText stretches a
    // 512-pixel picture to whatever fontSize asks for.
    return std::clamp(static_cast<int>(std::lround(fontSize * sy_)), 4, 512);
}

void SdlUiPainter::DrawText(uint64_t key, const std::string& text, const Font& font, float fontSize,
                            TextAnchor alignment, const UiRect& box, Color color, int pixels, int wrap) {
    // Relies on TextAnchor running row by row from the upper left: 5 gives column 2, row 1, which
    // is right and middle.
    int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    TextLines lines = column == 0 ? TextLines::Left : column == 2 ? TextLines::Right : TextLines::Centre;
    // UI texts share the text cache with the world's renderers; the top bit keeps their keys apart.
    const RenderContext::TextPicture& e = ctx_.Text(key | (uint64_t{1} << 63), text, font, pixels, lines, wrap);
    if (!e.texture) return;
    // Converts picture pixels back to reference pixels: 200 wide, made at 20 pixels for fontSize
    // 40, becomes 400.
    float w = static_cast<float>(e.w) * fontSize / static_cast<float>(pixels);
    float h = static_cast<float>(e.h) * fontSize / static_cast<float>(pixels);
    float x0 = column == 0 ? box.min.x : column == 2 ? box.max.x - w : box.Center().x - w * 0.5f;
    float y0 = row == 0 ? box.max.y - h : row == 2 ? box.min.y : box.Center().y - h * 0.5f;
    Vec2 corners[4] = {Px({x0, y0 + h}), Px({x0 + w, y0 + h}), Px({x0 + w, y0}), Px({x0, y0})};
    // Corners run clockwise from the top left, and v already points down here, so Uv is not
    // applied.
    Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    batch_.UseTexture(e.texture);
    batch_.Quad(corners, uvs, color);
}

}  // namespace hop
