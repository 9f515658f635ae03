#pragma once
// Slides an item's transform back and forth between a far point and where the item stood at its first
// frame, each leg taking Duration, for as long as the item lives.

#include "levels/LevelConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tween.h"

namespace Root::Scripts::Elements {

class Mover final : public hop::Component {
public:
    HOP_COMPONENT(Mover)
    hop::Transform* TR() const;
    void SetTR(hop::Transform* t);
    // The settings a level description gives (its moverData), which override the template's.
    const Levels::MoverData& Data() const { return data; }
    void SetData(const Levels::MoverData& d) { data = d; }
    hop::Vec2 TargetPos() const { return data.TargetPos; }
    void SetTargetPos(hop::Vec2 v) { data.TargetPos = v; }
    float Duration() const { return data.Duration; }
    void SetDuration(float v) { data.Duration = v; }
    bool Use() const { return data.Use; }
    void SetUse(bool v) { data.Use = v; }

    void Fields(hop::FieldVisitor& v) override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    // What is moved; TargetPos is in its parent's coordinates.
    hop::Ref<hop::GameObject> tr;
    Levels::MoverData data;
    hop::Vec2 _startPos;
    hop::Sequence _sequence;
};

}  // namespace Root::Scripts::Elements
