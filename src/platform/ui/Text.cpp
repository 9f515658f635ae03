/*
 * Registers the label component and passes its settings to a field visitor, followed by the colour
 * and raycast fields it shares with other graphics.
 */
#include "platform/ui/Text.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace hop {

HOP_REGISTER_COMPONENT(Text);

void Text::Fields(FieldVisitor& v) {
    v("text", text);
    v("font", font);
    v("fontSize", fontSize);
    v("alignment", alignment);
    v("shadowColor", shadowColor);
    v("shadowOffset", shadowOffset);
    v("wrap", wrap);
    v("shrinkToFit", shrinkToFit);
    v("minFontSize", minFontSize);
    GraphicFields(v);
}

}  // namespace hop
