// refused: the game on a header private to the platform (it holds Bullet's types).
#include "platform/physics/PhysicsWorld.h"
