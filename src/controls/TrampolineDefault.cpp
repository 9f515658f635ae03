/*
 * Registers the rope trampoline component, whose behaviour comes from GenericTrampoline.
 */
#include "controls/TrampolineDefault.h"

#include "platform/engine/Registry.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(TrampolineDefault);

}  // namespace Root::Scripts::Control
