#pragma once
// Breaks the ball that touches it, at the saw's next physics step.

#include "ball/Player.h"
#include "platform/engine/Component.h"

namespace Root::Scripts::Elements {

class Saw final : public hop::Component {
public:
    HOP_COMPONENT(Saw)
    void OnContact(const hop::Collision& collision) override;
    void OnPhysicsStep() override;

private:
    bool _activate = false;
    hop::Ref<Character::Player> _player;
};

}  // namespace Root::Scripts::Elements
