// refused: a program on a header private to the platform.
#include "platform/physics/PhysicsWorld.h"
