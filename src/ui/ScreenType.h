#pragma once

#include <cstdint>

namespace Root::Scripts::UI {

enum class ScreenType : int32_t {
    Undefined = 0,
    LobbyScreen = 1,
    LevelFailedScreen = 2,
    LevelCompleteScreen = 3,
    InGameScreen = 4,
};

}  // namespace Root::Scripts::UI
