/*
 * Turns touches into a pull on the rope and a launch of the ball. The handlers subscribed in
 * OnCreated leave flags and a drag velocity in _dir; OnPhysicsStep uses them up, moves the pin,
 * derives _velocity from how far and which way it is pulled, and spends that velocity on release.
 * A launch starts two routines that outlive the step: one holds the input lock, the other returns
 * the pin. The drag flag and launch count are static, so all pins share them, while the request
 * flags belong to each pin.
 */
#include "controls/ControlPin.h"

#include <cmath>

#include "ball/Player.h"
#include "controls/TrajectoryBuilder.h"
#include "controls/TrampolineDefault.h"
#include "controls/VirtualJoystick.h"
#include "core/GameSettings.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/rope/Rope.h"

namespace Root::Scripts::Control {

HOP_REGISTER_COMPONENT(ControlPin);

namespace {
constexpr float kMaxPressSpeed = 2.5f;  // a press waits while the ball moves faster
constexpr float kRopeHold = 0.05f;      // seconds the rope stays pulled after a launch
constexpr float kMaxBlock = 1.25f;      // input lock after the weakest launch
constexpr float kNoBlockSpeed = 25, kFullBlockSpeed = 5;

// Default-constructed settings stand in while no instance exists, so callers need no null test.
const GameSettings& Settings() {
    static const GameSettings fallback;
    const GameSettings* s = GameSettings::Instance();
    return s ? *s : fallback;
}
}  // namespace

void ControlPin::Fields(hop::FieldVisitor& v) {
    v("collider", _collider);
    v("rigidbody", _rigidbody);
}

hop::Vec3 ControlPin::RestPosition() {
    hop::Vec2 p = Settings().StartPos();
    return {p.x, p.y, 0};
}

// References already set through Fields are kept; only empty ones are looked up. Each subscription
// here needs its twin in OnDestroyed, or the event would still hold a destroyed pin.
void ControlPin::OnCreated() {
    if (!_rigidbody) _rigidbody = GetGameObject()->GetComponent<hop::Rigidbody>();
    if (!_collider) _collider = GetGameObject()->GetComponent<hop::Collider>();
    ControlPanelEvents::PointerDown.Subscribe<&ControlPin::OnPointerDown>(this);
    ControlPanelEvents::PointerUp.Subscribe<&ControlPin::OnPointerUp>(this);
    ControlPanelEvents::Drag.Subscribe<&ControlPin::OnDrag>(this);
    Character::Player::StateChanged.Subscribe<&ControlPin::Player_StateChanged>(this);
    Hub::LevelLoaded.Subscribe<&ControlPin::LevelLoaded>(this);
    _currentTrampoline = GetGameObject()->GetComponentInParent<TrampolineDefault>();
}

void ControlPin::OnDestroyed() {
    ControlPanelEvents::PointerDown.Unsubscribe<&ControlPin::OnPointerDown>(this);
    ControlPanelEvents::PointerUp.Unsubscribe<&ControlPin::OnPointerUp>(this);
    ControlPanelEvents::Drag.Unsubscribe<&ControlPin::OnDrag>(this);
    Character::Player::StateChanged.Unsubscribe<&ControlPin::Player_StateChanged>(this);
    Hub::LevelLoaded.Unsubscribe<&ControlPin::LevelLoaded>(this);
}

void ControlPin::SetEnable(bool enable) {
    _enable = enable;
    if (!enable) ToRest();
}

void ControlPin::ToRest() {
    hop::Transform& t = GetTransform();
    hop::Vec3 local = RestPosition();
    hop::Rigidbody* body = _rigidbody.Get();
    if (body && body->IsActiveAndEnabled()) {
        // The body takes a world position while RestPosition is local, so the parent has to
        // convert it; without a parent the two are the same.
        hop::Transform* parent = t.Parent();
        body->SetPosition(parent ? parent->TransformPoint(local) : local);
    } else {
        t.SetLocalPosition(local);
    }
}

void ControlPin::SetColliderOn(bool on) {
    if (hop::Collider* c = _collider.Get()) c->SetEnabled(on);
}

// Falls back from the rope to the trampoline and then to the pin itself, so there is a usable
// point even with nothing attached.
hop::Vec3 ControlPin::RopeOrigin() const {
    TrampolineDefault* t = _currentTrampoline.Get();
    hop::Rope* rope = t ? t->Rope() : nullptr;
    if (rope) return rope->GetTransform().Position();
    return t ? t->GetTransform().Position() : GetTransform().Position();
}

void ControlPin::OnToggleKinematic(bool enable) {
    if (hop::Rigidbody* body = _rigidbody.Get()) body->SetKinematic(enable);
}

// ---- input: record requests only ----

void ControlPin::OnPointerDown() {
    if (!_isBlock && _enable) _onPointerDown = true;
}

void ControlPin::OnPointerUp() {
    if (_isBlock || !_enable) return;
    // Clearing the drag flag at once makes the next step skip the pull, so the launch uses the
    // _velocity left by the last pull step.
    _onPointerUp = true;
    s_isDrag = false;
}

void ControlPin::OnDrag(hop::Vec2 d) {
    const GameSettings& s = Settings();
    // A delta longer than DragRoughness is dropped whole, not shortened.
    if (_isBlock || !_enable || d.Length() > s.DragRoughness()) return;
    TrampolineDefault* tramp = _currentTrampoline.Get();
    float r = tramp ? tramp->GetRadius() : 0;
    float cx = RopeOrigin().x;
    float px = GetTransform().Position().x;
    // 1 straight above or below the rope's centre, falling to 0 at a distance of R to the side.
    float f = r != 0 ? (r - std::fabs(px - cx)) / r : 0;
    bool outward = (d.x < 0 && px < cx) || (d.x > 0 && px > cx);
    // With r = 2 and the pin 1.5 to the side, f = 0.25: moving further out is stopped, vertical
    // part included, while moving back in still works at a quarter of the speed.
    if (f <= 0.25f && outward) f = 0;
    _dir = d * (f * s.SensetivityMultiplier());
    // At the lower limit only an upward drag keeps its vertical part; sideways motion goes on.
    if (GetTransform().Position().y <= RopeOrigin().y - s.DragDownLimit() && !(d.y > 0)) _dir.y = 0;
    _isMoving = true;
}

// ---- the physics step ----

void ControlPin::OnPhysicsStep() {
    // Returning here leaves recorded requests in place, so they are served by a later step.
    if (!_enable || _isBlockFixedUpdate) return;
    const GameSettings& s = Settings();
    Character::Player* player = Character::Player::Instance();
    if (!player) return;
    const hop::Vec3 ballPos = player->GetTransform().Position();
    const hop::Vec2 start = s.StartPos();
    TrajectoryBuilder* preview = TrajectoryBuilder::Instance();
    VirtualJoystick* joystick = VirtualJoystick::Instance();

    // A. Out of reach.
    if (hop::Vec3::Distance(ballPos, RopeOrigin()) > s.EnableRadiusForPush()) {
        if (preview) preview->Hide();
        SetColliderOn(false);
        _dir = {};
        ToRest();
    }

    // B. Pull in progress.
    if (s_isDrag) {
        // One drag moves the pin for one step only. Several drags between two steps do not add up,
        // as each overwrites _dir and the last one counts.
        if (_isMoving) {
            // Keeps the pin from being dragged upward once it is at or above its rest height.
            if (GetTransform().LocalPosition().y >= start.y && _dir.y > 0) _dir.y = 0;
            const float dt = hop::Time::FixedDeltaTime();
            if (hop::Rigidbody* body = _rigidbody.Get()) {
                hop::Vec3 p = body->Position();
                body->SetPosition({p.x + _dir.x * dt, p.y + _dir.y * dt, 0});
            } else {
                hop::Vec3 p = GetTransform().Position();
                GetTransform().SetPosition({p.x + _dir.x * dt, p.y + _dir.y * dt, 0});
            }
            _isMoving = false;
        }
        const hop::Vec3 local = GetTransform().LocalPosition();
        const float a = start.y, b = start.y - s.DragDownLimit();
        // Pull depth as a fraction: 0 at rest height, 1 at DragDownLimit below it. With a limit of
        // 2 and the pin 0.5 down, t = 0.25, so a LaunchPower of 40 gives a speed of 10. Only depth
        // sets the speed; sideways offset just turns the direction. The equality test avoids
        // dividing by a zero limit.
        const float t = a == b ? 0.0f : hop::Mathf::Clamp01((local.y - a) / (b - a));
        hop::Vec3 u = hop::Vec3{start.x, start.y, 0} - local;
        // A pin practically at rest has no direction to normalize, so the launch velocity becomes
        // zero.
        u = u.Length() > 1e-5f ? u.Normalized() : hop::Vec3{};
        _velocity = u * (t * s.LaunchPower());
        if (joystick) joystick->CalculatePosition({start.x - local.x, start.y - local.y});
        if (preview) preview->Build(ballPos, _velocity);
    }

    // C. Press waiting.
    if (_onPointerDown) {
        hop::Rigidbody* ball = player->Body();
        // Leaving before the release block keeps the order: a release can't be handled ahead of
        // the press it belongs to.
        if (ball && ball->Velocity().Length() > kMaxPressSpeed) return;  // both requests wait
        hop::Vec3 pin = GetTransform().Position();
        // Reach is measured from the lowest point of a full pull, not from the pin itself. A press
        // out of reach is dropped, not kept for later.
        hop::Vec3 probe{pin.x, pin.y - s.DragDownLimit(), pin.z};
        if (hop::Vec3::Distance(ballPos, probe) < s.EnableRadiusForPush()) {
            s_isDrag = true;
            if (preview) preview->Show();
            if (joystick) {
                joystick->ResetTweener();
                joystick->ShowCircles();
            }
            SetColliderOn(true);
            ToRest();
        }
        _onPointerDown = false;
    }

    // D. Release waiting.
    if (_onPointerUp) {
        // A release with the ball out of reach, or with the pin not below rest height, launches
        // nothing and only clears the joystick and preview.
        if (hop::Vec3::Distance(ballPos, GetTransform().Position()) < s.EnableRadiusForPush() &&
            GetTransform().LocalPosition().y < start.y) {
            // VelocityChange adds to the current velocity, so that must be zeroed first for the
            // ball to leave at exactly _velocity.
            player->ResetVelocity();
            player->AddForce({_velocity.x, _velocity.y}, 1, hop::ForceMode::VelocityChange);
            _blockCor = StartRoutine(BlockCor(_velocity.Length()));
            _waitForReleaseRopeCor = StartRoutine(WaitForReleaseRope());
            if (_playerState != Character::State::Destroy) {
                ++s_launchAmount;
                Launch.Raise(s_launchAmount);
            }
        }
        if (joystick) joystick->Reset();
        if (preview) preview->Hide();
        _onPointerUp = false;
    }
}

// Both differences are negative between the two speeds, so the ratio is positive: a speed of 15
// gives -10 / -20 = 0.5, a lock of 0.625 s.
float ControlPin::BlockDuration(float launchSpeed) {
    return kMaxBlock * hop::Mathf::Clamp01((launchSpeed - kNoBlockSpeed) / (kFullBlockSpeed - kNoBlockSpeed));
}

// While the lock is on, the pointer handlers discard events instead of queuing them. A zero
// duration skips the loop and unlocks without waiting a frame.
hop::Routine ControlPin::BlockCor(float coef) {
    _isBlock = true;
    float t = BlockDuration(coef);
    while (t > 0) {
        t -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    _isBlock = false;
}

hop::Routine ControlPin::WaitForReleaseRope() {
    float t = kRopeHold;
    // Testing after the wait guarantees at least one frame of hold, even when a single frame is
    // longer than kRopeHold. Frames of 0.02 s give three waits.
    do {
        t -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    } while (t > 0);
    SetColliderOn(false);
    _dir = {};
    ToRest();
}

// ---- resets ----

void ControlPin::LevelLoaded(int32_t) {
    s_launchAmount = 0;
    // A routine left running would reach into the new level: one would snap the pin back mid-pull,
    // the other would end a newer input lock early.
    if (_waitForReleaseRopeCor) StopRoutine(_waitForReleaseRopeCor);
    if (_blockCor) StopRoutine(_blockCor);
    _isMoving = _onPointerUp = _onPointerDown = _isBlock = _isBlockFixedUpdate = false;
    s_isDrag = false;
}

// Destroy, Failed and Finish stop the physics step until Start or LevelLoaded allows it again.
// Only Destroy also puts the pin back; the other two leave it where it is. The pointer handlers
// don't check this stop, so a press made meanwhile is still served after Start unless LevelLoaded
// clears it.
void ControlPin::Player_StateChanged(Character::State state) {
    _playerState = state;
    switch (state) {
        case Character::State::Start:
            SetColliderOn(false);
            _isBlockFixedUpdate = false;
            break;
        case Character::State::Destroy:
            if (auto* p = TrajectoryBuilder::Instance()) p->Hide();
            if (auto* j = VirtualJoystick::Instance()) j->Reset();
            SetColliderOn(false);
            _dir = {};
            ToRest();
            _isBlockFixedUpdate = true;
            break;
        case Character::State::Failed:
        case Character::State::Finish:
            _isBlockFixedUpdate = true;
            break;
        default:
            break;
    }
}

// Regaining focus counts as a release, so a pull whose pointer-up never arrived does not stay
// open. The joystick is reset even when OnPointerUp ignores the call because of a lock or a
// disabled pin.
void ControlPin::OnFocus(bool hasFocus) {
    if (!hasFocus) return;
    OnPointerUp();
    if (auto* j = VirtualJoystick::Instance()) j->ForceReset();
}

// Resuming is treated like regaining focus; entering the pause does nothing.
void ControlPin::OnPause(bool paused) {
    if (paused) return;
    OnPointerUp();
    if (auto* j = VirtualJoystick::Instance()) j->ForceReset();
}

}  // namespace Root::Scripts::Control
