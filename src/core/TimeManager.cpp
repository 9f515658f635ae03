/*
 * Measures idle time with one coroutine that adds up frame times and raises the sum on the hub.
 * Pointer and level events, heard while the component is enabled, start, stop or clear it.
 */
#include "core/TimeManager.h"

#include "core/Hub.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(TimeManager);

void TimeManager::OnEnabled() {
    ControlPanelEvents::PointerDown.Subscribe<&TimeManager::ControlPanelOnPointerDown>(this);
    ControlPanelEvents::PointerUp.Subscribe<&TimeManager::ControlPanelOnPointerUp>(this);
    Hub::LevelStarted.Subscribe<&TimeManager::OnLevelStarted>(this);
    Hub::LevelComplete.Subscribe<&TimeManager::OnLevelEnded>(this);
    Hub::LevelFailed.Subscribe<&TimeManager::OnLevelEnded>(this);
}

void TimeManager::OnDisabled() {
    ControlPanelEvents::PointerDown.Unsubscribe<&TimeManager::ControlPanelOnPointerDown>(this);
    ControlPanelEvents::PointerUp.Unsubscribe<&TimeManager::ControlPanelOnPointerUp>(this);
    Hub::LevelStarted.Unsubscribe<&TimeManager::OnLevelStarted>(this);
    Hub::LevelComplete.Unsubscribe<&TimeManager::OnLevelEnded>(this);
    Hub::LevelFailed.Unsubscribe<&TimeManager::OnLevelEnded>(this);
}

void TimeManager::ControlPanelOnPointerDown() {
    StopTimer();
    _timer = 0;
}

void TimeManager::ControlPanelOnPointerUp() { StartTimer(); }

// Clears the count without stopping the coroutine, so one that is already running goes on from 0.
void TimeManager::OnLevelStarted() { _timer = 0; }

void TimeManager::OnLevelEnded() { StopTimer(); }

void TimeManager::StartTimer() {
    // Two releases in a row would otherwise leave two coroutines adding to the same count, which
    // would then run at double speed.
    StopTimer();
    _coroutine = StartRoutine(TimerCor());
}

void TimeManager::StopTimer() {
    if (_coroutine) StopRoutine(_coroutine);
    _coroutine = {};
}

hop::Routine TimeManager::TimerCor() {
    while (true) {
        // Added before the raise, so after a press and release the first value announced is one
        // frame's time, not 0.
        _timer += hop::Time::DeltaTime();
        Hub::SleepTime.Raise(static_cast<float>(_timer));
        co_await hop::NextFrame{};
    }
}

}  // namespace Root::Scripts
