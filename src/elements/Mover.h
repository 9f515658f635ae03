#pragma once
// Slides an item's transform back and forth between a far point and where the item stood at its first
// frame, each leg taking Duration, for as long as the item lives.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Mover final : public hop::Component {
    HOP_COMPONENT(Mover)
public:
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    hop::Vec2 TargetPos() const { return targetPos; }
    void SetTargetPos(hop::Vec2 v) { targetPos = v; }
    float Duration() const { return duration; }
    void SetDuration(float v) { duration = v; }
    bool Use() const { return use; }
    void SetUse(bool v) { use = v; }

    void Fields(hop::FieldVisitor& v) override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // What is moved; targetPos is in its parent's coordinates.
    hop::Ref<hop::GameObject> tr;
    hop::Vec2 targetPos;
    float duration = 2;
    bool use = false;
    hop::Vec2 _startPos;
    hop::Sequence _sequence;
};

}  // namespace Root::Scripts::Elements
