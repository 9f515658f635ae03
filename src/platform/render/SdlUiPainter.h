#pragma once
// SdlUiPainter: the render layer's side of UiPainter. It maps the UI's reference pixels onto the game
// viewport and draws into the frame's GeometryBatch, taking pictures and text pictures from the renderer's
// RenderContext. Render-layer internal; RenderSystem makes one per frame for UiSystem::Draw.

#include <cstdint>
#include <string>

#include "platform/graphics/View.h"
#include "platform/ui/UiPainter.h"

namespace hop {

class GeometryBatch;
class RenderContext;

class SdlUiPainter final : public UiPainter {
public:
    SdlUiPainter(GeometryBatch& batch, RenderContext& ctx, const Viewport& viewport);

    void Polygon(const Vec2* points, int n, Color color) override;
    void TexturedFan(const Vec2* points, const Vec2* uvs, int n, const Texture& texture, Color color) override;
    void Label(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
               const UiRect& box, Color color) override;
    void FittedLabel(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
                     const UiRect& box, Color color, const TextFit& fit) override;

private:
    int PixelsFor(float fontSize) const;
    // The text's picture at pixels (wrapped at wrap drawable pixels), sized as fontSize reference
    // pixels and placed in the box by the alignment.
    void DrawText(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
                  const UiRect& box, Color color, int pixels, int wrap);
    // Reference pixels (y up) to drawable pixels (y down); texture coordinates v up to v down.
    Vec2 Px(Vec2 r) const { return {ox_ + r.x * sx_, oy_ - r.y * sy_}; }
    static Vec2 Uv(Vec2 uv) { return {uv.x, 1 - uv.y}; }

    GeometryBatch& batch_;
    RenderContext& ctx_;
    float sx_, sy_, ox_, oy_;
};

}  // namespace hop
