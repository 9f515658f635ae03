#pragma once
// The ball's state; Player::SetState performs each state's action.

#include <cstdint>
#include <string>

namespace Root::Scripts::Character {

enum class State : int32_t {
    Undefined = 0,
    Init = 1,
    Start = 2,
    Destroy = 3,
    Failed = 4,
    Continue = 5,
    Finish = 6,
    Complete = 7,
};

// "Init", "Start" ...; "Undefined" for a value outside the enumeration.
const char* StateName(State state);

// Traced by name: {"event":"Player.StateChanged","args":["Start"]}.
void TraceArg(std::string& out, State state);

}  // namespace Root::Scripts::Character
