#pragma once
// What a VisualEffect plays: an effect template and an offset for effects played at a position.
// A data asset: { "data": "templates/effects/CoinBurst", "position": [0, 0.5] }.

#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"

namespace Root::Scripts::Elements {

class VisualEffectData final : public hop::Asset {
public:
    // The effect: an object whose children (or itself) carry particle systems.
    std::shared_ptr<hop::Template> data;
    // Added to the requested position by VisualEffect::Play(position), in world units.
    hop::Vec2 position;

    void Fields(hop::FieldVisitor& v) override;
};

}  // namespace Root::Scripts::Elements
