#pragma once
// Waiting routines that call back after a time of game time. They are only built here; start them on
// a host with StartRoutine and stop them there.

#include <functional>

#include "platform/engine/Routine.h"

namespace Utility {

class CoroutineUtils {
public:
    // Waits time seconds, then calls doneCallback once.
    static hop::Routine StartWaiting(float time, std::function<void()> doneCallback);
    // Steps of increment seconds while time remains; after each step incrementCallback gets the time
    // elapsed (countUp) or remaining (which may end at zero or below); doneCallback follows the last
    // tick in the same frame. A non-positive increment never finishes.
    static hop::Routine StartWaiting(float time, std::function<void()> doneCallback, float increment,
                                     std::function<void(float)> incrementCallback, bool countUp = true);
};

}  // namespace Utility
