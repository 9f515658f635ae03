/*
 * Handles collecting a coin and bringing it back. The ball's trigger credits the profile, plays
 * the effect and switches drawing and collider off; the Restart event, heard only while the
 * component is enabled, switches both on again. Coins share one scratch list of renderers, which
 * is refilled on each toggle and holds nothing between calls that may be relied on.
 */
#include "elements/Coin.h"

#include <vector>

#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "elements/BallContact.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(Coin);

namespace {

// Climbs the parents starting at obj itself, so root counts as within itself.
bool IsWithin(const hop::GameObject* obj, const hop::GameObject* root) {
    for (const hop::Transform* t = &obj->GetTransform(); t; t = t->Parent())
        if (t->GetGameObject() == root) return true;
    return false;
}

}  // namespace

void Coin::Fields(hop::FieldVisitor& v) {
    v("meshRenderer", _meshRenderer);
    v("collider", _collider);
    v("visualEffect", _visualEffect);
}

void Coin::OnCreated() {
    // Links already set in the fields win; only empty ones are looked up.
    if (!_visualEffect) _visualEffect = GetGameObject()->GetComponent<VisualEffect>();
    if (!_meshRenderer) _meshRenderer = GetGameObject()->GetComponentInChildren<hop::Renderer>(true);
    if (!_collider) _collider = GetGameObject()->GetComponent<hop::Collider>();
}

void Coin::OnEnabled() { Hub::Restart.Subscribe<&Coin::OnRestart>(this); }
void Coin::OnDisabled() { Hub::Restart.Unsubscribe<&Coin::OnRestart>(this); }

void Coin::OnRestart() { ToggleMeshRenderer(true); }

namespace {
// Scratch of ToggleMeshRenderer, with room made at start-up: collecting a coin allocates nothing.
std::vector<hop::Renderer*> g_drawn = [] {
    std::vector<hop::Renderer*> v;
    v.reserve(32);
    return v;
}();
}  // namespace

// The coin's drawing may be several shapes: the renderer and those below its object go together.
void Coin::ToggleMeshRenderer(bool enable) {
    if (hop::Renderer* r = _meshRenderer.Get()) {
        std::vector<hop::Renderer*>& drawn = g_drawn;
        // Drops the pointers left by the coin toggled before this one.
        drawn.clear();
        r->GetGameObject()->GetComponentsInChildren<hop::Renderer>(drawn, true);
        hop::GameObject* effect = _visualEffect ? _visualEffect->Copy() : nullptr;
        // Renderers under the effect's object are skipped, so hiding the coin does not cut off the
        // burst that collecting it has just started.
        for (hop::Renderer* d : drawn)
            if (!effect || !IsWithin(d->GetGameObject(), effect)) d->SetEnabled(enable);
    }
    // With the collider off, the coin cannot be collected a second time before a restart.
    if (hop::Collider* c = _collider.Get()) c->SetEnabled(enable);
}

void Coin::OnTrigger(hop::Collider& other) {
    if (!BallOf(&other)) return;
    if (GameSettings* settings = GameSettings::Instance()) PlayerProfile::AddCoin(settings->ValueForCoin());
    if (VisualEffect* effect = _visualEffect.Get()) effect->Play();
    ToggleMeshRenderer(false);
}

}  // namespace Root::Scripts::Elements
