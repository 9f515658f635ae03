// allowed: a program on the game and the platform.
#include "core/Hub.h"
#include "platform/engine/Log.h"
