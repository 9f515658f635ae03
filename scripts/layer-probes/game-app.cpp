// refused: the game on the programs above it.
#include "app/App.h"
