#include "elements/VisualEffectData.h"

#include "platform/engine/Fields.h"

namespace Root::Scripts::Elements {

void VisualEffectData::Fields(hop::FieldVisitor& v) {
    v("data", data);
    v("position", position);
}

}  // namespace Root::Scripts::Elements
