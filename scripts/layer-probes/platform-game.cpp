// refused: the platform on the game above it.
#include "core/Hub.h"
