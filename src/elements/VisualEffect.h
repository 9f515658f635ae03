#pragma once
// Plays a particle effect: at most one live copy of the effect template at a time. Playing again
// replaces the copy; the copy removes itself one frame after all its particle systems have stopped
// (an effect that loops for ever stays until the next Play or Stop).

#include <memory>
#include <vector>

#include "elements/VisualEffectData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/particles/ParticleSystem.h"

namespace Root::Scripts::Elements {

class VisualEffect final : public hop::Component {
    HOP_COMPONENT(VisualEffect)
public:
    std::shared_ptr<VisualEffectData> visualEffectData;
    // The copies are drawn over the UI (an effect a screen plays at one of its elements).
    bool overUI = false;

    // Plays the effect attached to this object (the copy follows it).
    void Play();
    // Plays the effect free-standing at position + visualEffectData.position (x and y); it stays
    // there even if this object moves or goes.
    void Play(hop::Vec3 position);
    // Ends the effect at once.
    void Stop();
    // Destroys the live copy, if any.
    void Remove();

    // The live copy, or null.
    hop::GameObject* Copy() const { return _obj.Get(); }

    void Fields(hop::FieldVisitor& v) override;

private:
    void Begin(hop::GameObject* copy);
    hop::Routine WaitWhilePlaying(std::vector<hop::Ref<hop::ParticleSystem>> systems);

    hop::RoutineHandle _waitCor;
    hop::Ref<hop::GameObject> _obj;
};

}  // namespace Root::Scripts::Elements
