#include "ball/Player.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Ball {

HOP_REGISTER_COMPONENT(Player);

void Player::Init() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

}  // namespace Root::Scripts::Ball
