#include "ball/Ball.h"

#include "platform/engine/Registry.h"

namespace Root::Scripts::Ball {

HOP_REGISTER_COMPONENT(Ball);

}  // namespace Root::Scripts::Ball
