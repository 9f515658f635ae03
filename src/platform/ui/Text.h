#pragma once
// Text: a label drawn inside its rectangle, aligned by alignment; newlines start new lines. font is a
// TTF asset (null: the bundled default font); fontSize is the line height in reference pixels. Texts
// do not catch presses unless raycastTarget is set, so a label never blocks the element beneath it.
// wrap breaks lines at the rectangle's width; shrinkToFit lowers the size until the text fits the
// rectangle (not below minFontSize).
// The shadow fades with the label (group alpha).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/EnumNames.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"

namespace hop {

// How a text meets its box: wrap at the box's width; shrink (down to minFontSize) until it fits.
struct TextFit {
    bool wrap = false;
    float minFontSize = 0;  // reference pixels; 0: never shrink
};

enum class TextAnchor : int32_t {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

constexpr const char* kTextAnchorNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                            "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
static_assert(NamesEveryValue(kTextAnchorNames, TextAnchor::LowerRight));
constexpr std::span<const char* const> EnumNames(TextAnchor) { return kTextAnchorNames; }

class Text : public Graphic {
public:
    HOP_COMPONENT(Text)
    Text() { raycastTarget = false; }
    std::string text;
    std::shared_ptr<Font> font;
    int32_t fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // A copy of the text drawn first, offset by shadowOffset reference pixels in shadowColor (none while
    // its alpha is 0): lifts a light label off a light background.
    Color shadowColor{0, 0, 0, 0};
    Vec2 shadowOffset{0, -6};
    // Wrap at the rectangle's width; shrink to fit the rectangle, never below minFontSize (long reward
    // names on the bar's label).
    bool wrap = false;
    bool shrinkToFit = false;
    int32_t minFontSize = 20;

    void SetText(std::string value) { text = std::move(value); }

    void Fields(FieldVisitor& v) override;
};

}  // namespace hop
