/*
 * Registers StartMarker with the engine; its behaviour comes from Marker.
 */
#include "core/StartMarker.h"

#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(StartMarker);

}  // namespace Root::Scripts
