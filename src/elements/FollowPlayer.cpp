#include "elements/FollowPlayer.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(FollowPlayer);

void FollowPlayer::Fields(hop::FieldVisitor& v) { v("follow", follow); }

hop::Transform* FollowPlayer::Follow() const {
    hop::GameObject* g = follow.Get();
    return g ? &g->transform() : nullptr;
}

void FollowPlayer::SetFollow(hop::Transform* target) { follow = target ? target->gameObject() : nullptr; }

}  // namespace Root::Scripts::Elements
