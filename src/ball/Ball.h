#pragma once
// Marks the ball's visible child: the Player hides it when the ball breaks and shows it again at Init.

#include "platform/engine/Component.h"

namespace Root::Scripts::Character {

class Ball final : public hop::Component {
public:
    HOP_COMPONENT(Ball)
};

}  // namespace Root::Scripts::Character
