/*
 * Eases the object towards the followed object's height on each physics step. ChangeSpeed events,
 * heard while the component is enabled, scale the pace; the factor starts at 0, so nothing moves
 * until a value above 0 arrives.
 */
#include "elements/FollowPlayer.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(FollowPlayer);

void FollowPlayer::Fields(hop::FieldVisitor& v) {
    v("follow", follow);
    v("rigidbody", _rigidbody);
    v("offset", offset);
    v("speed", speed);
}

hop::Transform* FollowPlayer::Follow() const {
    hop::GameObject* g = follow.Get();
    return g ? &g->GetTransform() : nullptr;
}

void FollowPlayer::SetFollow(hop::Transform* target) { follow = target ? target->GetGameObject() : nullptr; }

void FollowPlayer::OnCreated() {
    // The steps use this copy, so changing speed after creation has no effect.
    _speed = speed;
    if (!_rigidbody) _rigidbody = GetGameObject()->GetComponent<hop::Rigidbody>();
}

void FollowPlayer::OnEnabled() { ChangeSpeed.Subscribe<&FollowPlayer::OnChangeSpeed>(this); }
void FollowPlayer::OnDisabled() { ChangeSpeed.Unsubscribe<&FollowPlayer::OnChangeSpeed>(this); }

void FollowPlayer::OnPhysicsStep() {
    hop::Transform* target = Follow();
    if (!target) return;
    // A step of 0.02 with speed 5 and factor 0.5 gives 0.05, a twentieth of the gap; the clamp to
    // 1 prevents overshooting the target.
    float k = hop::Mathf::Clamp01(hop::Time::FixedDeltaTime() * _speed * _speedCoef);
    hop::Vec3 p = GetTransform().Position();
    // Only y comes from the target; x and z start from the object's own position and stay put when
    // their offsets are 0.
    hop::Vec3 t{p.x + offset.x, target->Position().y + offset.y, p.z + offset.z};
    hop::Vec3 next = p + (t - p) * k;
    if (hop::Rigidbody* body = _rigidbody.Get()) body->MovePosition(next);
    else GetTransform().SetPosition(next);
}

}  // namespace Root::Scripts::Elements
