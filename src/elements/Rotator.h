#pragma once
// Turns an item's transform: an Angle with z at +-360 spins it without end, any other Angle swings it
// by Angle and back. Each leg (or turn) takes Duration.

#include "levels/LevelConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Rotator final : public hop::Component {
public:
    HOP_COMPONENT(Rotator)
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    // The settings a level description gives (its rotatorData), which override the template's.
    const Levels::RotatorData& Data() const { return data; }
    void SetData(const Levels::RotatorData& d) { data = d; }
    hop::Vec3 Angle() const { return data.Angle; }
    void SetAngle(hop::Vec3 v) { data.Angle = v; }
    float Duration() const { return data.Duration; }
    void SetDuration(float v) { data.Duration = v; }
    bool Use() const { return data.Use; }
    void SetUse(bool v) { data.Use = v; }

    void Fields(hop::FieldVisitor& v) override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    hop::Ref<hop::GameObject> tr;
    // Angle: degrees about the local x, y, z axes per leg.
    Levels::RotatorData data;
    hop::Sequence _sequence;
    hop::Tween _tweener;
};

}  // namespace Root::Scripts::Elements
