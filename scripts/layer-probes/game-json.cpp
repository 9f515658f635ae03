// refused: the game on the platform's JSON, which is nlohmann's (data goes through DataRead.h).
#include "platform/engine/Json.h"
