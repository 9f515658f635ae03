/*
 * Gives each screen a fixed number and a name.
 */
#pragma once

#include <cstdint>

#include "platform/engine/EnumNames.h"

namespace Root::Scripts::UI {

enum class ScreenType : int32_t {
    Undefined = 0,
    LobbyScreen = 1,
    LevelFailedScreen = 2,
    LevelCompleteScreen = 3,
    InGameScreen = 4,
};

// The entries stand in value order, so index 3 holds LevelCompleteScreen, whose value is 3; a new
// screen needs its name at the matching place.
constexpr const char* kScreenTypeNames[] = {"Undefined", "LobbyScreen", "LevelFailedScreen", "LevelCompleteScreen",
                                            "InGameScreen"};
static_assert(hop::NamesEveryValue(kScreenTypeNames, ScreenType::InGameScreen));
constexpr std::span<const char* const> EnumNames(ScreenType) { return kScreenTypeNames; }

}  // namespace Root::Scripts::UI
