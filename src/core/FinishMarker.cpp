/*
 * Registers the FinishMarker component, which adds no behaviour to its Marker base.
 */
#include "core/FinishMarker.h"

#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(FinishMarker);

}  // namespace Root::Scripts
