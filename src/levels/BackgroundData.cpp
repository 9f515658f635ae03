/*
 * Exposes a background's id, texture and tint to a field visitor under fixed names, and writes its
 * id for traces.
 */
#include "levels/BackgroundData.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Trace.h"

namespace Root::Scripts::Levels {

void BackgroundData::Fields(hop::FieldVisitor& v) {
    v("id", id);
    v("texture", texture);
    v("color", color);
}

void TraceArg(std::string& out, const BackgroundData* data) {
    if (data) hop::AppendJsonString(out, data->id);
    else out += "null";
}

}  // namespace Root::Scripts::Levels
