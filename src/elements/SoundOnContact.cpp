/*
 * Contacts, trigger entries and landings on a watched rope are each reduced to one impact speed,
 * which Sound turns into loudness and pitch. Except for a trigger with atOnce, the speed waits in
 * _speed with _activate set until the next physics step. The pitch chains are kept per sound id
 * and shared between objects, so OnCreated must make room before Sound indexes them.
 */
#include "elements/SoundOnContact.h"

#include <algorithm>
#include <cmath>

#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(SoundOnContact);

namespace {

// The pitch chain of each sound, shared by every object that plays it.
struct Chain {
    double last = -1e9;
    int32_t step = -1;
};
std::vector<Chain> g_chains;

}  // namespace

void SoundOnContact::Fields(hop::FieldVisitor& v) {
    v("sound", sound);
    v("minSpeed", minSpeed);
    v("fullSpeed", fullSpeed);
    v("direction", direction);
    v("pitchSteps", pitchSteps);
    v("stepWindow", stepWindow);
    v("once", once);
    v("atOnce", atOnce);
    v("cooldown", cooldown);
    v("rope", rope);
    v("minAirTime", minAirTime);
    WakeHook(hop::kHookPhysics);  // a rope given to watch
}

void SoundOnContact::OnCreated() {
    sound.Load();
    // Grows the table and never shrinks it, so chains in progress keep their state.
    if (sound.Id() >= static_cast<hop::SoundId>(g_chains.size())) g_chains.resize(sound.Id() + 1);
}

float SoundOnContact::Loudness(float speed) const {
    if (speed < minSpeed) return 0;
    // With minSpeed 2 and fullSpeed 10, speed 1 gives 0, speed 5 gives 0.5 and speed 12 gives 1.
    return fullSpeed > 0 ? std::min(speed / fullSpeed, 1.0f) : 1.0f;
}

float SoundOnContact::SpeedAlong(hop::Vec3 velocity) const {
    float length = std::hypot(direction.x, direction.y);
    if (length <= 0) return velocity.Length();
    // Dividing by the length makes the size of direction irrelevant: velocity (3, -4) along (0,
    // -2) gives 8 / 2 = 4. Moving against it gives 0.
    return std::max(0.0f, (velocity.x * direction.x + velocity.y * direction.y) / length);
}

void SoundOnContact::OnContact(const hop::Collision& collision) {
    if (!BallOf(collision)) return;
    // The relative velocity is this object's against the ball: minus it is the ball's approach.
    const hop::Vec3& n = collision.normal;
    const hop::Vec3& r = collision.relativeVelocity;
    _speed = std::abs(r.x * n.x + r.y * n.y + r.z * n.z);
    _activate = true;
    WakeHook(hop::kHookPhysics);
}

void SoundOnContact::OnTrigger(hop::Collider& other) {
    Character::Player* ball = BallOf(&other);
    if (!ball) return;
    const hop::Rigidbody* body = ball->Body();
    _speed = SpeedAlong(body ? body->Velocity() : hop::Vec3{});
    if (atOnce) {
        Sound(_speed);
    } else {
        _activate = true;
        WakeHook(hop::kHookPhysics);
    }
}

void SoundOnContact::OnPhysicsStep() {
    if (hop::Rope* r = rope.Get()) {
        Character::Player* ball = Character::Player::Instance();
        const hop::Rigidbody* body = ball ? ball->Body() : nullptr;
        bool on = body && r->IsTouching(body);
        // Tested before the updates below: _airTime and _onRope must still describe the time
        // before this touch, and _ballVelocity the previous step.
        if (on && !_onRope && _airTime >= minAirTime) {
            _speed = SpeedAlong(_ballVelocity);
            _activate = true;
        }
        _airTime = on ? 0 : _airTime + hop::Time::FixedDeltaTime();
        _onRope = on;
        if (body) _ballVelocity = body->Velocity();
    }
    if (!_activate) {
        // Without a rope to watch, nothing to do until a contact or trigger asks for a step.
        if (!rope.Get()) SleepHook(hop::kHookPhysics);
        return;
    }
    _activate = false;
    Sound(_speed);
}

void SoundOnContact::Sound(float speed) {
    if (once && _played) return;
    double now = hop::Time::GameTimeD();
    if (now - _lastPlay < cooldown) return;
    float loudness = Loudness(speed);
    if (loudness <= 0 || sound.Id() == hop::kNoSound) return;
    // Marked after the loudness check, so a hit too soft to sound uses up neither once nor the
    // cooldown.
    _played = true;
    _lastPlay = now;
    float pitchAt = 0;
    if (pitchSteps > 0) {
        Chain& chain = g_chains[sound.Id()];
        // A clock that went back (the engine was reset) starts a new chain.
        const double gap = now - chain.last;
        // With pitchSteps 4, quick plays take steps 0, 1, 2, 3, 4, 4, so pitchAt runs 0, 0.25,
        // 0.5, 0.75, 1, 1.
        chain.step = gap >= 0 && gap <= stepWindow ? std::min(chain.step + 1, pitchSteps) : 0;
        chain.last = now;
        pitchAt = static_cast<float>(chain.step) / static_cast<float>(pitchSteps);
    }
    sound.Play(loudness, pitchAt);
}

}  // namespace Root::Scripts::Elements
