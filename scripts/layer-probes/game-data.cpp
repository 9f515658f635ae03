// allowed: the game reads data through the field reader.
#include "platform/engine/DataRead.h"
#include "platform/engine/Template.h"
