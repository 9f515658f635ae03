#pragma once
// UiPainter: the drawing the UI asks of the render layer, which implements it while it draws a frame.
// Everything is in reference pixels (origin bottom-left, y up); the render layer maps them onto its
// viewport. Texture coordinates run 0..1 across the picture with v up.

#include <cstdint>
#include <string>

#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace hop {

class Texture;
class Font;

class UiPainter {
public:
    virtual ~UiPainter() = default;
    // A simple polygon (points in order, either winding) of one colour.
    virtual void Polygon(const Vec2* points, int n, Color color) = 0;
    // A triangle fan from points[0], the picture sampled at uvs and tinted by color.
    virtual void TexturedFan(const Vec2* points, const Vec2* uvs, int n, const Texture& texture, Color color) = 0;
    // A text inside box. key names the element across frames, so its rendered picture can be kept.
    virtual void Label(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
                       const UiRect& box, Color color) = 0;
    // A text fitted to its box: wrapped at the box's width, and with minFontSize > 0 shrunk (not below
    // it) until it fits the box. Painters that cannot measure texts draw it as Label does.
    virtual void FittedLabel(uint64_t key, const std::string& text, const Font& font, float fontSize,
                             TextAnchor alignment, const UiRect& box, Color color, const TextFit& fit) {
        (void)fit;
        Label(key, text, font, fontSize, alignment, box, color);
    }
};

}  // namespace hop
