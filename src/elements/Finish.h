#pragma once
// The goal's trigger: the ball entering it finishes the level, once in the finish object's life.

#include "ball/Player.h"
#include "elements/BasketAnimation.h"
#include "elements/VisualEffect.h"
#include "platform/engine/Component.h"

namespace Root::Scripts::Elements {

class Finish final : public hop::Component {
public:
    HOP_COMPONENT(Finish)
    bool AlreadyActivated() const { return _alreadyActivated; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnTrigger(hop::Collider& other) override;
    void OnPhysicsStep() override;

    hop::Ref<BasketAnimation> basketAnimation;

private:
    bool _activate = false;
    bool _alreadyActivated = false;
    hop::Ref<Character::Player> _player;
    hop::Ref<VisualEffect> _visualEffect;
};

}  // namespace Root::Scripts::Elements
