// refused: the platform on the programs above it.
#include "app/App.h"
