#pragma once
// A coin: the ball entering its trigger adds ValueForCoin to the level's coins at once and hides the
// coin (drawing and trigger both off; the coin's effect is not part of its drawing). A level restart shows every coin
// again.

#include "elements/VisualEffect.h"
#include "platform/engine/Component.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace Root::Scripts::Elements {

class Coin final : public hop::Component {
public:
    HOP_COMPONENT(Coin)
    void OnRestart();
    void ToggleMeshRenderer(bool enable);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnTrigger(hop::Collider& other) override;

private:
    hop::Ref<hop::Renderer> _meshRenderer;
    hop::Ref<hop::Collider> _collider;
    hop::Ref<VisualEffect> _visualEffect;
};

}  // namespace Root::Scripts::Elements
