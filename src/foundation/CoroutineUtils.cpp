/*
 * Builds timers from timed waits; callbacks are taken by value, so the suspended routine owns its
 * copies.
 */
#include "foundation/CoroutineUtils.h"

namespace Utility {

hop::Routine CoroutineUtils::StartWaiting(float time, std::function<void()> doneCallback) {
    co_await hop::Seconds{time};
    doneCallback();
}

hop::Routine CoroutineUtils::StartWaiting(float time, std::function<void()> doneCallback, float increment,
                                          std::function<void(float)> incrementCallback, bool countUp) {
    float elapsed = 0;
    float remaining = time;
    // With time 1 and increment 0.4 the ticks count up 0.4, 0.8, 1.2, or down 0.6, 0.2, -0.2.
    while (remaining > 0) {
        co_await hop::Seconds{increment};
        elapsed += increment;
        remaining -= increment;
        incrementCallback(countUp ? elapsed : remaining);
    }
    doneCallback();
}

}  // namespace Utility
