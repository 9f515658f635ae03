#pragma once
// Plays a particle effect: at most one live copy of the effect template at a time. Playing again
// replaces the copy; the copy removes itself one frame after all its particle systems have stopped
// (an effect that loops for ever stays until the next Play or Stop).
//
// Copies are pooled per template for the scene: a removed copy is parked (inactive) and replayed by
// the next Play of any effect with the same template, and each effect makes sure at its creation that
// copies for the effects of its kind are ready (up to kPooledCopies), so playing in a level builds and
// frees nothing.

#include <memory>
#include <vector>

#include "elements/VisualEffectData.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Routine.h"
#include "platform/particles/ParticleSystem.h"

namespace Root::Scripts::Elements {

class VisualEffect final : public hop::Component {
public:
    HOP_COMPONENT(VisualEffect)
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
    void OnCreated() override;

    // Copies kept ready per template, at most (effects of one kind seldom overlap more).
    static constexpr int kPooledCopies = 6;

private:
    void Begin(hop::GameObject* copy);
    hop::Routine WaitWhilePlaying();

    hop::RoutineHandle _waitCor;
    hop::Ref<hop::GameObject> _obj;
    std::vector<hop::Ref<hop::ParticleSystem>> _systems;  // of the live copy
};

}  // namespace Root::Scripts::Elements
