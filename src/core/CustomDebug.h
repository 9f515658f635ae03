#pragma once
// The game's debug log line. Follows the engine log switch, so a run with debugEnabled off (see
// GameManager) writes nothing.

#include <string_view>

namespace Root::Scripts {

class CustomDebug {
public:
    CustomDebug() = delete;
    static void Log(std::string_view message);
};

}  // namespace Root::Scripts
