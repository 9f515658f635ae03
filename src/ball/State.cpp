/*
 * Gives the ball's states their names and writes them as JSON strings into event traces.
 */
#include "ball/State.h"

#include "platform/engine/Trace.h"

namespace Root::Scripts::Character {

const char* StateName(State state) {
    switch (state) {
        case State::Undefined:
            return "Undefined";
        case State::Init:
            return "Init";
        case State::Start:
            return "Start";
        case State::Destroy:
            return "Destroy";
        case State::Failed:
            return "Failed";
        case State::Continue:
            return "Continue";
        case State::Finish:
            return "Finish";
        case State::Complete:
            return "Complete";
    }
    // Reached only by a number cast to State that matches no enumerator, such as 8, so callers
    // always get a string.
    return "Undefined";
}

void TraceArg(std::string& out, State state) { hop::AppendJsonString(out, StateName(state)); }

}  // namespace Root::Scripts::Character
