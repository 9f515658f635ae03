#pragma once
// The ball and its state machine: places the ball at the level's start, announces the start of play,
// watches its height to fail the level when it falls away, breaks apart on a saw, completes the level
// a little after the goal, hands control from trampoline to trampoline, measures progress and applies
// the launch, spring and cube pushes.

#include <memory>

#include "ball/State.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Control {
class TrampolineDefault;
}
namespace Root::Scripts::Elements {
class VisualEffect;
}

namespace Root::Scripts::Character {

class Ball;
class DestroyParts;

class Player final : public hop::Component {
public:
    HOP_COMPONENT(Player)
    static Player* Instance() { return s_instance.Get(); }
    // Raised after every state change, with the new state.
    static inline hop::Event<State> StateChanged{"Player.StateChanged"};

    // Template of the broken-ball pieces (carries a DestroyParts).
    std::shared_ptr<hop::Template> destroyEffectPrefab;
    // Played on a launch stronger than three quarters of LaunchPower.
    hop::Ref<Elements::VisualEffect> launchEffect;

    // Called by bootstrap right after the ball is created: registers it and subscribes to the hub.
    // A second ball removes its own Player and does nothing else.
    void Init();

    // Performs the state's action, records the state and raises StateChanged; any state at any time.
    void SetState(State newState);
    State CurrentState() const { return _currentState; }

    // v = dir x power applied with forceMode; plays the launch effect above 0.75 x LaunchPower; adds
    // the torque (v.x, 0, v.y) x TorqueMultiplier as a continuous force.
    void AddForce(hop::Vec2 dir, float power, hop::ForceMode forceMode);
    // Zero velocity, inertia and centre of mass recomputed from the shape; spin unchanged.
    void ResetVelocity();
    // Progress toward the goal, 0..1 (0 when start and finish are at the same height).
    float Progress() const;
    hop::Rigidbody* Body() const { return _rigidbody.Get(); }
    // Kinematic (not simulated) when enable; the collider is on exactly when the body is simulated.
    void OnToggleKinematic(bool enable);
    // Replaces the broken-ball instance with a fresh one.
    void SetDestroyEffect();

    // Hub handlers.
    void OnReset(int32_t currLevel);
    void OnRestart();
    void OnContinue();
    void OnLevelComplete();

    DestroyParts* CurrentDestroyParts() const { return _destroyParts.Get(); }
    Control::TrampolineDefault* CurrentTrampoline() const { return _currentTrampoline.Get(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTrigger(hop::Collider& other) override;
    void OnDestroyed() override;

private:
    hop::Routine LevelProgressCheckCor();
    hop::Routine DestroyCor();
    hop::Routine FinishCor();
    void StopCor(hop::RoutineHandle& handle);
    void ShowBall(bool show);
    hop::Vec3 Position() const;

    static inline hop::InstanceSlot<Player> s_instance;

    hop::Ref<Ball> _ball;
    hop::Ref<DestroyParts> _destroyParts;
    hop::Ref<hop::Rigidbody> _rigidbody;
    hop::Ref<hop::Collider> _collider;
    State _currentState = State::Undefined;
    hop::Vec2 _startPos;
    hop::Vec2 _finishPos;
    hop::RoutineHandle _levelProgressCheckCor;
    hop::RoutineHandle _finishCor;
    hop::RoutineHandle _destroyCor;
    float _prevProgress = 0;
    hop::Ref<Control::TrampolineDefault> _currentTrampoline;
    hop::Vec3 _prevPos;
    bool _checkOnLevelFailed = false;
    bool _touchTrampoline = false;
    hop::Ref<Control::TrampolineDefault> _touchingTrampoline;
    bool _isStartTrampolineInit = false;
    bool _subscribed = false;
};

}  // namespace Root::Scripts::Character
