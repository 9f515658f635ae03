// refused: the game on a library beneath the platform.
#include <imgui/imgui.h>
