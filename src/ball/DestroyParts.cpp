/*
 * Throws the pieces of a broken ball apart, using a list of bodies gathered once at creation.
 */
#include "ball/DestroyParts.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Random.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Character {

HOP_REGISTER_COMPONENT(DestroyParts);

void DestroyParts::Fields(hop::FieldVisitor& v) {
    v("root", root);
    v("power", power);
}

void DestroyParts::OnCreated() {
    // The pieces are the bodies below this object, found once; root is still inactive here.
    std::vector<hop::Rigidbody*> bodies;
    GetGameObject()->GetComponentsInChildren<hop::Rigidbody>(bodies, true);
    _rigidbodies.assign(bodies.begin(), bodies.end());
}

void DestroyParts::Launch() {
    // Activation comes before the pushes, because the bodies lie under root.
    if (hop::GameObject* r = root.Get()) r->SetActive(true);
    for (const auto& ref : _rigidbodies) {
        hop::Rigidbody* body = ref.Get();
        if (!body) continue;
        float r1 = hop::Random::Value();
        float r2 = hop::Random::Value();
        // With power 15, r1 = 0.2 and r2 = 0.8 add a velocity of (3, 12, 0), whatever the piece's
        // mass.
        body->AddForce({r1 * power, r2 * power, 0}, hop::ForceMode::VelocityChange);
    }
}

}  // namespace Root::Scripts::Character
