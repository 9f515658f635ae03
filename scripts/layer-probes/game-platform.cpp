// allowed: the game on the platform's public headers.
#include "platform/engine/Log.h"
