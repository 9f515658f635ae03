/*
 * Carries a scene's gravity and non-colliding layer pairs into the shared physics world when the
 * component is enabled, replacing the whole layer matrix.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Template.h"
#include "platform/physics/Physics.h"

namespace hop {

HOP_REGISTER_COMPONENT(PhysicsSettings);

void PhysicsSettings::LayerPair::Fields(FieldVisitor& v) {
    v("a", a);
    v("b", b);
}

void PhysicsSettings::Fields(FieldVisitor& v) {
    v("gravity", gravity);
    v("ignoreCollisions", ignoreCollisions);
}

void PhysicsSettings::OnEnabled() { Apply(); }

void PhysicsSettings::Apply() const {
    Physics::SetGravity(gravity);
    // Pairs left by earlier settings would otherwise stay switched off.
    Physics::ResetCollisionMatrix();
    for (const LayerPair& p : ignoreCollisions) {
        int a = Layers::NameToLayer(p.a), b = Layers::NameToLayer(p.b);
        // Skipped because IgnoreLayerCollision masks with 31 and would take -1 for layer 31.
        if (a < 0 || b < 0) {
            Log::Warning("PhysicsSettings: unknown layer in pair \"" + p.a + "\", \"" + p.b + "\" (ignored)");
            continue;
        }
        Physics::IgnoreLayerCollision(a, b, true);
    }
}

}  // namespace hop
