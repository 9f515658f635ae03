#pragma once
// The goal basket's wobble when the level is finished: to firstTarget, to secondTarget, back to where
// it was, the whole under one ease.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::Elements {

class BasketAnimation final : public hop::Component {
public:
    HOP_COMPONENT(BasketAnimation)
    void LaunchEffect();
    bool IsPlaying() const { return _sequence.IsPlaying(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnDestroyed() override { _sequence.Kill(); }

    hop::Vec3 firstTarget;
    hop::Vec3 secondTarget;
    float duration = 0;
    hop::EaseSetting ease;
    hop::Ref<hop::GameObject> tr;

private:
    hop::Vec3 _initialRotation;
    hop::Sequence _sequence;
};

}  // namespace Root::Scripts::Elements
