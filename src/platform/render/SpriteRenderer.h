#pragma once
// SpriteRenderer: a picture on a quad of `size` world units (before the transform's scale), placed by
// `pivot` (0..1 of the size; 0.5, 0.5 is centred). Without a picture it draws a plain quad of its
// colour. Tiled mode repeats the picture every `tileSize` world units instead of stretching it.

#include <memory>

#include "platform/engine/EnumNames.h"
#include "platform/render/Renderer.h"

namespace hop {

enum class SpriteDrawMode : int32_t { Simple = 0, Tiled = 1 };

constexpr const char* kSpriteDrawModeNames[] = {"Simple", "Tiled"};
static_assert(NamesEveryValue(kSpriteDrawModeNames, SpriteDrawMode::Tiled));
constexpr std::span<const char* const> EnumNames(SpriteDrawMode) { return kSpriteDrawModeNames; }

class SpriteRenderer final : public Renderer {
public:
    HOP_COMPONENT(SpriteRenderer)
    void Fields(FieldVisitor& v) override;

    const std::shared_ptr<Texture>& GetTexture() const { return texture; }
    void SetTexture(std::shared_ptr<Texture> t) { texture = std::move(t); }
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Opacity() const { return opacity; }
    void SetOpacity(float o) { opacity = o; }
    Vec2 Size() const { return size; }
    void SetSize(Vec2 s) { size = s; }

    std::shared_ptr<Texture> texture;
    Color color = Color::White();
    float opacity = 1;
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
    bool flipX = false;
    bool flipY = false;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
    Vec2 tileSize{1, 1};
};

}  // namespace hop
