#pragma once
// Shared wait objects, so routines need not build one at every wait: co_await Utility::Wait::HalfSecond;

#include "platform/engine/Routine.h"

namespace Utility {

class Wait {
public:
    // Game time (scaled): a time scale of 0 holds these.
    static inline const hop::Seconds PointOneSecond{0.1f};
    static inline const hop::Seconds QuarterOfSecond{0.25f};
    static inline const hop::Seconds HalfSecond{0.5f};
    static inline const hop::Seconds OneSecond{1.0f};
    static inline const hop::NextPhysicsStep ForFixedUpdate{};
    // After rendering.
    static inline const hop::EndOfFrame ForEndOfFrame{};
};

}  // namespace Utility
