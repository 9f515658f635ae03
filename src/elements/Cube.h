#pragma once
// Pushes the ball away from the cube, along the normal of the last contact, at `power` (the ball's
// previous velocity is discarded).

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace Root::Scripts::Elements {

class Cube final : public hop::Component {
public:
    HOP_COMPONENT(Cube)
    void Fields(hop::FieldVisitor& v) override;
    void OnContact(const hop::Collision& collision) override;
    void OnPhysicsStep() override;

    float power = 0;

private:
    bool _activate = false;
    hop::Vec2 _dir;
};

}  // namespace Root::Scripts::Elements
