#pragma once
// The ball. So far only its registration: the first ball to call Init becomes Instance; a second one
// removes its own Player component.

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"

namespace Root::Scripts::Ball {

class Player final : public hop::Component {
    HOP_COMPONENT(Player)
public:
    static Player* Instance() { return s_instance.Get(); }

    // Called by bootstrap right after the ball is created.
    void Init();

    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<Player> s_instance;
};

}  // namespace Root::Scripts::Ball
