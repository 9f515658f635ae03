#pragma once
// The camera's follower. So far only what it follows; the follow law is not here yet.

#include "core/Hub.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Root::Scripts::Elements {

class FollowPlayer final : public hop::Component {
    HOP_COMPONENT(FollowPlayer)
public:
    // The ball's progress, 0..1, once per frame.
    static constexpr auto& ChangeSpeed = FollowPlayerEvents::ChangeSpeed;

    // What the camera follows (the ball, set at bootstrap); null when unset or removed.
    hop::Transform* Follow() const;
    void SetFollow(hop::Transform* target);

    void Fields(hop::FieldVisitor& v) override;

private:
    hop::Ref<hop::GameObject> follow;
};

}  // namespace Root::Scripts::Elements
