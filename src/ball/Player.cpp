/*
 * Drives the ball through an attempt at a level. SetState carries out the action of a state, and
 * the delayed ones run as routines that end in another SetState: Destroy leads to Failed, Finish
 * to Complete. Hub events come in through the handlers; a loaded level refreshes the marker
 * positions and then takes the same path as a restart. Trigger contacts are only noted, and the
 * next physics step moves control between trampolines.
 */
#include "ball/Player.h"

#include <algorithm>

#include "ball/Ball.h"
#include "ball/DestroyParts.h"
#include "controls/TrampolineDefault.h"
#include "core/CustomDebug.h"
#include "core/FinishMarker.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "core/StartMarker.h"
#include "elements/VisualEffect.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts::Character {

HOP_REGISTER_COMPONENT(Player);

namespace {

// A fall this far below the lower marker ends the attempt.
constexpr float kFallBound = 10;
// Distance per physics step under which the ball counts as resting and its spin is damped.
constexpr float kRestingStep = 0.05f;

hop::Vec2 XY(hop::Vec3 p) { return {p.x, p.y}; }

}  // namespace

void Player::Fields(hop::FieldVisitor& v) {
    v("destroyEffectPrefab", destroyEffectPrefab);
    v("launchEffect", launchEffect);
}

void Player::OnCreated() {
    hop::GameObject* self = GetGameObject();
    _rigidbody = self->GetComponent<hop::Rigidbody>();
    _collider = self->GetComponent<hop::Collider>();
    _ball = self->GetComponentInChildren<Ball>(true);
    // Starting from the body's real position keeps the first physics step from measuring a jump
    // from the origin.
    if (hop::Rigidbody* body = _rigidbody.Get()) _prevPos = body->Position();
}

void Player::Init() {
    if (!s_instance.Claim(this)) {
        hop::Destroy(this);
        return;
    }
    // A second call must not subscribe again, or a hub event would run its handler twice. The flag
    // also tells OnDestroyed whether there is anything to undo, which a rejected duplicate has
    // not.
    if (_subscribed) return;
    _subscribed = true;
    Hub::LevelLoaded.Subscribe<&Player::OnReset>(this);
    Hub::Continue.Subscribe<&Player::OnContinue>(this);
    Hub::Restart.Subscribe<&Player::OnRestart>(this);
    Hub::LevelComplete.Subscribe<&Player::OnLevelComplete>(this);
}

void Player::OnDestroyed() {
    if (_subscribed) {
        Hub::LevelLoaded.Unsubscribe<&Player::OnReset>(this);
        Hub::Continue.Unsubscribe<&Player::OnContinue>(this);
        Hub::Restart.Unsubscribe<&Player::OnRestart>(this);
        Hub::LevelComplete.Unsubscribe<&Player::OnLevelComplete>(this);
        _subscribed = false;
    }
    s_instance.Release(this);
}

hop::Vec3 Player::Position() const { return GetTransform().Position(); }

void Player::ShowBall(bool show) {
    if (Ball* ball = _ball.Get()) ball->GetGameObject()->SetActive(show);
}

void Player::StopCor(hop::RoutineHandle& handle) {
    if (handle) StopRoutine(handle);
    // The handle is emptied so that stopping twice does nothing.
    handle = {};
}

// The action runs before the state is recorded, so code reached from within it still reads the
// previous state from CurrentState(). Listeners of StateChanged read the new one.
void Player::SetState(State newState) {
    switch (newState) {
        case State::Undefined:
            CustomDebug::Log("Undefined state...");
            break;
        case State::Init: {
            // Half a unit above the start marker: a marker at y = 2 places the ball at 2.5.
            hop::Vec3 start{_startPos.x, _startPos.y + 0.5f, 0};
            if (hop::Rigidbody* body = _rigidbody.Get()) body->SetPosition(start);
            else GetTransform().SetPosition(start);
            ShowBall(true);
            SetDestroyEffect();
            OnToggleKinematic(false);
            // The old height watch must go before a new one starts: two would both be able to fail
            // the level, and the old one holds the marker heights of its own start.
            StopCor(_levelProgressCheckCor);
            _levelProgressCheckCor = StartRoutine(LevelProgressCheckCor());
            _checkOnLevelFailed = true;
            CustomDebug::Log("Init");
            break;
        }
        case State::Start:
            Hub::LevelStarted.Raise();
            CustomDebug::Log("Start");
            break;
        case State::Destroy:
            _destroyCor = StartRoutine(DestroyCor());
            CustomDebug::Log("Destroy");
            break;
        case State::Failed:
            Hub::ShowLevelFailedScreen.Raise();
            Hub::LevelFailed.Raise();
            CustomDebug::Log("Failed");
            break;
        case State::Continue:
            CustomDebug::Log("Continue");
            break;
        case State::Finish:
            // Cleared before the delay begins, so a ball that drops out of the level after the
            // goal is frozen but no longer fails it.
            _checkOnLevelFailed = false;
            _finishCor = StartRoutine(FinishCor());
            CustomDebug::Log("Finish");
            break;
        case State::Complete:
            Hub::ShowLevelCompleteScreen.Raise();
            Hub::LevelComplete.Raise();
            CustomDebug::Log("Complete");
            break;
    }
    _currentState = newState;
    StateChanged.Raise(newState);
}

// Marker positions are read before OnRestart because Init places the ball from them and the height
// watch copies them. A marker that is not found leaves the previous position in place.
void Player::OnReset(int32_t) {
    if (auto* start = StartMarker::FindInScene()) _startPos = XY(start->GetTransform().Position());
    if (auto* finish = FinishMarker::FindInScene()) _finishPos = XY(finish->GetTransform().Position());
    // The previous level's trampolines are gone already: forget them without touching their pins.
    _currentTrampoline = nullptr;
    _touchingTrampoline = nullptr;
    OnRestart();
}

void Player::OnRestart() {
    PlayerProfile::SetCoinCollectedAtLevel(0);
    // Only a request: the next physics step finds the start trampoline and gives it control.
    _isStartTrampolineInit = true;
    SetState(State::Init);
}

void Player::OnContinue() { SetState(State::Continue); }

// Besides the finish delay, this ends the height watch and the destroy delay, which could
// otherwise still fail a level that is complete.
void Player::OnLevelComplete() {
    StopCor(_levelProgressCheckCor);
    StopCor(_destroyCor);
    StopCor(_finishCor);
}

float Player::Progress() const {
    float s = _startPos.y, f = _finishPos.y;
    if (s == f) return 0;
    // Works for climbs and descents alike, since the signs cancel: from 10 down to -10, a ball at
    // 5 gives -5 / -20 = 0.25.
    return std::clamp((Position().y - s) / (f - s), 0.0f, 1.0f);
}

void Player::OnFrame() {
    float p = Progress();
    if (p != _prevProgress) {
        Hub::LevelProgressChanged.Raise(p);
        _prevProgress = p;
    }
}

hop::Routine Player::LevelProgressCheckCor() {
    float s = _startPos.y, f = _finishPos.y;
    float lowest = 0;
    if (f > s) lowest = s;
    else if (f < s) lowest = f;
    while (true) {
        float y = Position().y;
        // The value falls as the ball nears the bound. With the lower marker at 0, a height of 5
        // or more gives 1, a height of 0 gives about 0.67, and -10 gives 0.
        if (FollowPlayerEvents::ChangeSpeed.Count() > 0)
            FollowPlayerEvents::ChangeSpeed.Raise(std::clamp((y - lowest + kFallBound) / 15.0f, 0.0f, 1.0f));
        if (y < lowest - kFallBound) {
            if (_checkOnLevelFailed) SetState(State::Failed);
            OnToggleKinematic(true);
            co_return;
        }
        co_await hop::NextFrame{};
    }
}

hop::Routine Player::DestroyCor() {
    ShowBall(false);
    if (DestroyParts* parts = _destroyParts.Get()) {
        parts->GetTransform().SetPosition(Position());
        parts->Launch();
    }
    if (Elements::VisualEffect* effect = launchEffect.Get()) effect->Stop();
    // The hidden ball is frozen where it broke. Left to fall, it could pass the lower bound and
    // let the height watch fail the level as well.
    OnToggleKinematic(true);
    const GameSettings* settings = GameSettings::Instance();
    float t = settings ? settings->FailedLevelDelay() : 0;
    // The current frame's duration is taken off before the first wait, so a delay of 1 second at
    // 0.25 seconds per frame waits four frames. Without settings the delay is 0 and Failed follows
    // at once.
    while (t > 0) {
        t -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    SetState(State::Failed);
}

hop::Routine Player::FinishCor() {
    // Raised ahead of the delay, so that the words have that time before the complete screen.
    PerfectWordsEvents::TryToShow.Raise();
    const GameSettings* settings = GameSettings::Instance();
    float t = settings ? settings->CompleteLevelDelay() : 0;
    while (t > 0) {
        t -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    SetState(State::Complete);
}

void Player::SetDestroyEffect() {
    // The whole old object goes, because its pieces may already have been launched and scattered.
    // If no new one can be made the reference stays null, and DestroyCor skips the launch.
    if (DestroyParts* old = _destroyParts.Get()) hop::Destroy(old->GetGameObject());
    _destroyParts = nullptr;
    hop::GameObject* pieces = hop::Instantiate(destroyEffectPrefab);
    _destroyParts = pieces ? pieces->GetComponent<DestroyParts>() : nullptr;
}

void Player::OnToggleKinematic(bool enable) {
    if (hop::Rigidbody* body = _rigidbody.Get()) body->SetKinematic(enable);
    if (hop::Collider* collider = _collider.Get()) collider->SetEnabled(!enable);
}

void Player::AddForce(hop::Vec2 dir, float power, hop::ForceMode forceMode) {
    hop::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    hop::Vec3 v{dir.x * power, dir.y * power, 0};
    body->AddForce(v, forceMode);
    const GameSettings* settings = GameSettings::Instance();
    float launchPower = settings ? settings->LaunchPower() : 0;
    float torque = settings ? settings->TorqueMultiplier() : 0;
    // Compares the length of the push, not power alone, so dir need not be a unit vector. With a
    // launch power of 20 the effect needs more than 15; without settings the limit is 0 and any
    // nonzero push plays it.
    if (v.Length() > launchPower * 0.75f)
        if (Elements::VisualEffect* effect = launchEffect.Get()) effect->Play();
    body->AddTorque({v.x * torque, 0, v.y * torque}, hop::ForceMode::Force);
}

void Player::ResetVelocity() {
    hop::Rigidbody* body = _rigidbody.Get();
    if (!body) return;
    body->SetVelocity({});
    body->ResetInertiaTensor();
    body->ResetCenterOfMass();
}

void Player::OnPhysicsStep() {
    using Control::TrampolineDefault;
    // The start trampoline goes first; a touch noted at the same time keeps its flag and is
    // handled in the following step.
    if (_isStartTrampolineInit) {
        if (TrampolineDefault* current = _currentTrampoline.Get()) current->DisableControlPin();
        _currentTrampoline = nullptr;
        StartMarker* marker = StartMarker::FindInScene();
        // The start trampoline is the marker's parent. Without a marker or parent no trampoline
        // has control until one is touched.
        hop::Transform* parent = marker ? marker->GetTransform().Parent() : nullptr;
        _currentTrampoline = parent ? parent->GetGameObject()->GetComponent<TrampolineDefault>() : nullptr;
        if (TrampolineDefault* current = _currentTrampoline.Get()) current->EnableControlPin();
        _isStartTrampolineInit = false;
    } else if (_touchTrampoline) {
        TrampolineDefault* current = _currentTrampoline.Get();
        TrampolineDefault* touching = _touchingTrampoline.Get();
        if (current) {
            // Bouncing again on the trampoline in control changes nothing. Otherwise the old pin
            // is switched off before the new one goes on, so the two are not active together.
            if (touching != current) {
                current->DisableControlPin();
                _currentTrampoline = touching;
                if (touching) touching->EnableControlPin();
            }
        } else {
            _currentTrampoline = touching;
            if (touching) touching->EnableControlPin();
        }
        _touchTrampoline = false;
    }

    if (hop::Rigidbody* body = _rigidbody.Get()) {
        hop::Vec3 p = body->Position();
        // A step of 0.03 units sets the drag to 1 and lets the spin die down; a step of 0.2 sets
        // it to 0, so a flying ball keeps spinning.
        body->SetAngularDrag((p - _prevPos).Length() < kRestingStep ? 1.0f : 0.0f);
        _prevPos = p;
    }
}

void Player::OnTrigger(hop::Collider& other) {
    if (auto* trampoline = other.GetGameObject()->GetComponent<Control::TrampolineDefault>()) {
        _touchTrampoline = true;
        // If several trampolines are touched before the next physics step, the last one wins.
        _touchingTrampoline = trampoline;
    }
}

}  // namespace Root::Scripts::Character
