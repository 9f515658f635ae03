#pragma once
// Turns an item's transform: an Angle with z at +-360 spins it without end, any other Angle swings it
// by Angle and back. Each leg (or turn) takes Duration.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Rotator final : public hop::Component {
    HOP_COMPONENT(Rotator)
public:
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    hop::Vec3 Angle() const { return angle; }
    void SetAngle(hop::Vec3 v) { angle = v; }
    float Duration() const { return duration; }
    void SetDuration(float v) { duration = v; }
    bool Use() const { return use; }
    void SetUse(bool v) { use = v; }

    void Fields(hop::FieldVisitor& v) override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    hop::Ref<hop::GameObject> tr;
    // Degrees about the local x, y, z axes per leg.
    hop::Vec3 angle{0, 0, 360};
    float duration = 2;
    bool use = false;
    hop::Sequence _sequence;
    hop::Tween _tweener;
};

}  // namespace Root::Scripts::Elements
