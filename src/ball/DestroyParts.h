#pragma once
// The broken ball: pieces (rigid bodies under `root`, kept inactive) that Launch throws up and to
// the right when a saw breaks the ball.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace Root::Scripts::Character {

class DestroyParts final : public hop::Component {
public:
    HOP_COMPONENT(DestroyParts)
    // The object holding the pieces; inactive until launched.
    hop::Ref<hop::GameObject> root;
    // Largest speed given to a piece along x and along y (units per second).
    float power = 15;

    // Activates root, then gives each piece a velocity change of (r1, r2, 0) x power, r1 and r2
    // uniform in [0, 1] per piece.
    void Launch();
    const std::vector<hop::Ref<hop::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;

private:
    std::vector<hop::Ref<hop::Rigidbody>> _rigidbodies;
};

}  // namespace Root::Scripts::Character
