/*
 * Names the asset's three fields for the visitor and, once the base load has succeeded, loads the
 * sound too.
 */
#include "elements/VisualEffectData.h"

#include "platform/engine/Fields.h"

namespace Root::Scripts::Elements {

void VisualEffectData::Fields(hop::FieldVisitor& v) {
    v("data", data);
    v("position", position);
    v("sound", sound);
}

bool VisualEffectData::LoadFile(const std::string& file, std::string& error) {
    if (!Asset::LoadFile(file, error)) return false;
    sound.Load();
    return true;
}

}  // namespace Root::Scripts::Elements
