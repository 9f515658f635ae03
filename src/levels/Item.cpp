/*
 * Registers the component and exposes its id and group to a field visitor under fixed names.
 */
#include "levels/Item.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Levels {

HOP_REGISTER_COMPONENT(Item);

void Item::Fields(hop::FieldVisitor& v) {
    v("uniqueId", uniqueId);
    v("prefabType", prefabType);
}

}  // namespace Root::Scripts::Levels
