// refused: the game on a library beneath the platform.
#include <SDL2/SDL.h>
