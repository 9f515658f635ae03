#pragma once
// PhysicsSettings: scene settings of the physics world, applied when the component is enabled:
// the gravity vector and the layer pairs that never collide (by layer name).

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace hop {

class PhysicsSettings : public Component {
public:
    HOP_COMPONENT(PhysicsSettings)
    struct LayerPair {
        std::string a, b;
        void Fields(FieldVisitor& v);
    };
    void Fields(FieldVisitor& v) override;
    void OnEnabled() override;
    // Applies the settings now.
    void Apply() const;

    Vec3 gravity{0, -9.81f, 0};
    std::vector<LayerPair> ignoreCollisions;
};

}  // namespace hop
