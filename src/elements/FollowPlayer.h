#pragma once
// The camera's follower: each physics step the camera body moves a fraction k of the way to the
// followed object's height, k = fixed step x speed x the last ChangeSpeed value (clamped to 0..1).

#include "core/Hub.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Elements {

class FollowPlayer final : public hop::Component {
public:
    HOP_COMPONENT(FollowPlayer)
    // The ball's progress, 0..1, once per frame.
    static constexpr auto& ChangeSpeed = FollowPlayerEvents::ChangeSpeed;

    // What the camera follows (the ball, set at bootstrap); null when unset or removed.
    hop::Transform* Follow() const;
    void SetFollow(hop::Transform* target);

    void OnChangeSpeed(float value) { _speedCoef = value; }
    float SpeedCoef() const { return _speedCoef; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnPhysicsStep() override;

private:
    hop::Ref<hop::GameObject> follow;
    hop::Ref<hop::Rigidbody> _rigidbody;  // the camera's own body, moved kinematically
    hop::Vec3 offset;
    float speed = 1;
    float _speed = 1;
    float _speedCoef = 0;
};

}  // namespace Root::Scripts::Elements
