/*
 * Registers the ball's marker component, which has no behaviour, with the engine.
 */
#include "ball/Ball.h"

#include "platform/engine/Registry.h"

namespace Root::Scripts::Character {

HOP_REGISTER_COMPONENT(Ball);

}  // namespace Root::Scripts::Character
