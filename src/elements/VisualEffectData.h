#pragma once
// What a VisualEffect plays: an effect template, an offset for effects played at a position and a
// sound that goes with it. A data asset:
//   { "data": "templates/effects/RewardBurst", "position": [0, 0.5], "sound": {"sound": "audio/Unlock"} }

#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "platform/services/SoundCue.h"

namespace Root::Scripts::Elements {

class VisualEffectData final : public hop::Asset {
public:
    // The effect: an object whose children (or itself) carry particle systems.
    std::shared_ptr<hop::Template> data;
    // Added to the requested position by VisualEffect::Play(position), in world units.
    hop::Vec2 position;
    // Played with the effect (none when its sound is empty).
    hop::SoundCue sound;

    void Fields(hop::FieldVisitor& v) override;
    bool LoadFile(const std::string& file, std::string& error) override;
};

}  // namespace Root::Scripts::Elements
