#pragma once
// Throws the ball along the spring's own up direction at `power`, then bounces the drawn spring by
// driving blend shape 1 (its compression) through a decaying series of presses.

#include "platform/engine/Component.h"
#include "platform/render/Renderer.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

class Spring final : public hop::Component {
public:
    HOP_COMPONENT(Spring)
    // Starts a bounce; one still running from an earlier hit goes on, both writing the same weight.
    void SpringAnimation();
    hop::Sequence LastAnimation() const { return _spingAnimationSequence; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnContact(const hop::Collision& collision) override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

    float startValue = 0;
    float targetValue = 100;
    float duration = 1;
    float power = 10;

private:
    static constexpr int kShape = 1;
    hop::Ref<hop::Renderer> _skinnedMeshRenderer;
    hop::Sequence _spingAnimationSequence;
    bool _activate = false;
};

}  // namespace Root::Scripts::Elements
