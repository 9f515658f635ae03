/*
 * Supplies what drawn elements share: their alpha after the groups, and the field visit that
 * derived classes add to their own.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace hop {

float Graphic::EffectiveAlpha() const { return color.a * GroupAlpha(*GetGameObject()); }

void Graphic::GraphicFields(FieldVisitor& v) {
    v("color", color);
    v("raycastTarget", raycastTarget);
}

}  // namespace hop
