#pragma once
// The control pin of a rope trampoline: the body in the middle of the rope that the player pulls.
// Only the pin of the trampoline holding the ball is enabled; a disabled pin rests at its rest
// position, local (StartPos.x, StartPos.y, 0) in its trampoline (GameSettings).
//
// Pointer events only record requests (and the drag velocity); each physics step then runs, in order:
// out of reach -> pull in progress -> press waiting -> release waiting. A release launches the ball by
// replacing its velocity, holds the rope 0.05 s, then lets the pin snap back; input is locked for up to
// 1.25 s depending on the launch speed.

#include "ball/State.h"
#include "core/Hub.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Control {

class TrampolineDefault;

class ControlPin final : public hop::Component {
public:
    HOP_COMPONENT(ControlPin)
    // Raised after each counted launch with the new LaunchAmount.
    static constexpr auto& Launch = ControlPinEvents::Launch;
    static int32_t LaunchAmount() { return s_launchAmount; }
    static bool IsDrag() { return s_isDrag; }
    static void SetIsDrag(bool drag) { s_isDrag = drag; }

    bool Enable() const { return _enable; }
    // Switching off also puts the pin back at rest, pulled or not.
    void SetEnable(bool enable);

    // The rest position, local to the pin's parent.
    static hop::Vec3 RestPosition();
    // Seconds input stays locked after a launch of this speed: 1.25 at 5 or less, 0 at 25 or more.
    static float BlockDuration(float launchSpeed);

    void OnPointerDown();
    void OnDrag(hop::Vec2 delta);
    void OnPointerUp();
    void LevelLoaded(int32_t level);
    void Player_StateChanged(Character::State state);
    void OnToggleKinematic(bool enable);

    hop::Vec3 Velocity() const { return _velocity; }
    hop::Vec2 Dir() const { return _dir; }
    bool IsBlock() const { return _isBlock; }
    bool IsMoving() const { return _isMoving; }
    bool PressWaiting() const { return _onPointerDown; }
    bool ReleaseWaiting() const { return _onPointerUp; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnDestroyed() override;
    void OnPhysicsStep() override;
    void OnFocus(bool hasFocus) override;
    void OnPause(bool paused) override;

private:
    hop::Routine BlockCor(float coef);
    hop::Routine WaitForReleaseRope();
    void ToRest();
    void SetColliderOn(bool on);
    hop::Vec3 RopeOrigin() const;

    static inline int32_t s_launchAmount = 0;
    static inline bool s_isDrag = false;

    hop::Ref<hop::Collider> _collider;
    hop::Ref<hop::Rigidbody> _rigidbody;
    hop::Ref<TrampolineDefault> _currentTrampoline;
    hop::RoutineHandle _waitForReleaseRopeCor;
    hop::RoutineHandle _blockCor;
    bool _onPointerUp = false;
    bool _onPointerDown = false;
    bool _isBlock = false;
    bool _isBlockFixedUpdate = false;
    hop::Vec2 _dir;
    hop::Vec3 _velocity;
    Character::State _playerState = Character::State::Undefined;
    bool _isMoving = false;
    bool _enable = false;
};

}  // namespace Root::Scripts::Control
