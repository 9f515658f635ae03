#pragma once
// Graphic: base of the drawn UI elements (Image, Text). It fills its object's rectangle. raycastTarget
// makes it catch presses even when fully transparent; a disabled graphic is neither drawn nor hit.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace hop {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    // Colour alpha times the alphas of the groups above.
    float EffectiveAlpha() const;

protected:
    void GraphicFields(FieldVisitor& v);
};

}  // namespace hop
