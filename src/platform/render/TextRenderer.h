#pragma once
// TextRenderer: a text in the world, fontSize world units per line, anchored at the object's
// position by alignment (left edge, centre or right edge; vertically centred). Newlines start new
// lines. The bundled font is used unless another is set.

#include <memory>
#include <string>

#include "platform/engine/EnumNames.h"
#include "platform/render/Renderer.h"

namespace hop {

enum class TextAlignment : int32_t { Left = 0, Center = 1, Right = 2 };

constexpr const char* kTextAlignmentNames[] = {"Left", "Center", "Right"};
static_assert(NamesEveryValue(kTextAlignmentNames, TextAlignment::Right));
constexpr std::span<const char* const> EnumNames(TextAlignment) { return kTextAlignmentNames; }

class TextRenderer final : public Renderer {
public:
    HOP_COMPONENT(TextRenderer)
    void Fields(FieldVisitor& v) override;

    const std::string& Text() const { return text; }
    void SetText(std::string t) { text = std::move(t); }
    Color GetColor() const { return color; }
    void SetColor(Color c) { color = c; }
    float Opacity() const { return opacity; }
    void SetOpacity(float o) { opacity = o; }

    std::string text;
    std::shared_ptr<Font> font;
    float fontSize = 0.5f;
    Color color = Color::White();
    float opacity = 1;
    TextAlignment alignment = TextAlignment::Center;
};

}  // namespace hop
