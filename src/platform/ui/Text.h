#pragma once
// Text: a label drawn inside its rectangle. font is an asset path to a TTF file under assets/ (without
// extension; empty: the bundled default font); fontSize is in reference pixels. Texts do not catch
// presses unless raycastTarget is set, so a label never blocks the element beneath it.

#include <cstdint>
#include <string>

#include "platform/ui/Graphic.h"

namespace hop {

enum class TextAnchor : int32_t {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Graphic {
    HOP_COMPONENT(Text)
public:
    Text() { raycastTarget = false; }
    std::string text;
    std::string font;
    int32_t fontSize = 48;
    TextAnchor alignment = TextAnchor::MiddleCenter;

    void SetText(std::string value) { text = std::move(value); }

    void Fields(FieldVisitor& v) override;
};

}  // namespace hop
