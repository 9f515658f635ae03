// refused: the game on a library beneath the platform.
#include <bullet/btBulletDynamicsCommon.h>
