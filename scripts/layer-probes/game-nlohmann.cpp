// refused: the game on a library beneath the platform.
#include <nlohmann/json.hpp>
