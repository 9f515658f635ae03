#pragma once
// Turns its object about the local y axis by whole turns at intervals (drawn as a squash across x),
// so a flat drawing reads as a coin flipping; its glint shows only on the front face and flashes once
// the flip lands. Objects higher up start later, so a column of coins flips as a ripple.

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/render/ShapeRenderer.h"

namespace Root::Scripts::Elements {

class Flip final : public hop::Component {
public:
    HOP_COMPONENT(Flip)
    float interval = 2.4f;   // seconds from one flip's start to the next
    float duration = 0.55f;  // of one flip
    int32_t turns = 1;
    float stagger = 0.12f;  // seconds of delay per unit of world height
    hop::Ref<hop::ShapeRenderer> glint;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;

    // Degrees turned about y at the given time into the cycle (0 outside a flip).
    float AngleAt(float cycleTime) const;

private:
    float _clock = 0;
    hop::Vec3 _scale{1, 1, 1};
    float _glintOpacity = 1;
    hop::Vec3 _glintScale{1, 1, 1};
};

}  // namespace Root::Scripts::Elements
