// The data-file fields of the four renderer kinds (their headers declare them) and their registration
// by name, so that scenes and templates can make them.
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"

namespace hop {

// A renderer kind added to this group needs a registration here as well as a Fields method below.
HOP_REGISTER_COMPONENT(SpriteRenderer);
HOP_REGISTER_COMPONENT(ShapeRenderer);
HOP_REGISTER_COMPONENT(LineRenderer);
HOP_REGISTER_COMPONENT(TextRenderer);

// RendererFields goes first, so material, sortingOrder and compression are visited ahead of the
// sprite's own settings. The quoted names identify the fields in data files; renaming one means
// changing the data too.
void SpriteRenderer::Fields(FieldVisitor& v) {
    RendererFields(v);
    v("texture", texture);
    v("color", color);
    v("opacity", opacity);
    v("size", size);
    v("pivot", pivot);
    v("flipX", flipX);
    v("flipY", flipY);
    v("drawMode", drawMode);
    v("tileSize", tileSize);
}

// The fields are visited whatever shape holds, so a Circle also carries a cornerRadius, points and
// arc angles, and they keep their values if its shape is changed.
void ShapeRenderer::Fields(FieldVisitor& v) {
    RendererFields(v);
    v("shape", shape);
    v("size", size);
    v("offset", offset);
    v("cornerRadius", cornerRadius);
    v("thickness", thickness);
    v("startDegrees", startDegrees);
    v("arcDegrees", arcDegrees);
    v("roundCaps", roundCaps);
    v("points", points);
    v("fillColor", fillColor);
    v("gradient", gradient);
    v("gradientColor", gradientColor);
    v("outlineColor", outlineColor);
    v("outlineWidth", outlineWidth);
    v("opacity", opacity);
}

// Width and colour are each visited as two separate fields, one per end of the line.
void LineRenderer::Fields(FieldVisitor& v) {
    RendererFields(v);
    v("points", points);
    v("useWorldSpace", useWorldSpace);
    v("startWidth", startWidth);
    v("endWidth", endWidth);
    v("startColor", startColor);
    v("endColor", endColor);
    v("roundCaps", roundCaps);
    v("smooth", smooth);
    v("loop", loop);
}

void TextRenderer::Fields(FieldVisitor& v) {
    RendererFields(v);
    v("text", text);
    v("font", font);
    v("fontSize", fontSize);
    v("color", color);
    v("opacity", opacity);
    // An enum with names from EnumNames; the name table must stay in value order, Left 0 to Right
    // 2.
    v("alignment", alignment);
}

}  // namespace hop
