#pragma once
// The idle timer: how long the screen has been left alone since the last pointer release, announced
// every frame on the hub as SleepTime. A press stops and clears the count; a release starts it again;
// the end of a level (won or failed) stops it, as nobody is idling over the result screens.

#include "platform/engine/Component.h"

namespace Root::Scripts {

class TimeManager final : public hop::Component {
public:
    HOP_COMPONENT(TimeManager)
    void ControlPanelOnPointerDown();
    void ControlPanelOnPointerUp();
    void OnLevelStarted();
    void OnLevelEnded();
    void StartTimer();
    void StopTimer();
    void ResetTimer() { _timer = 0; }

    float Timer() const { return static_cast<float>(_timer); }
    bool Counting() const { return hop::Routines::Running(_coroutine); }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    hop::Routine TimerCor();

    double _timer = 0;  // summed in double: a float sum of frame times drifts by seconds over hours
    hop::RoutineHandle _coroutine;
};

}  // namespace Root::Scripts
