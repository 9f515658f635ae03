#pragma once
// The scene's audio holder. Sound on and off is applied by the player profile through the master
// volume; this component plays what belongs to the game as a whole rather than to one element, all
// from scene settings: the music loop (faded in when the scene starts, out when it ends), the rope's
// twang at each launch (higher and louder the harder the pull), the failed level's sound and the click
// every button makes unless it has its own.

#include "ball/State.h"
#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/services/SoundCue.h"

namespace Root::Scripts {

class AudioManager final : public hop::Component {
public:
    HOP_COMPONENT(AudioManager)
    static AudioManager* Instance() { return s_instance.Get(); }

    std::string music;
    float musicVolume = 0.4f;
    float musicFade = 1.5f;
    hop::SoundCue launchSound;
    // The launch's loudness at the weakest pull (it grows to full at the strongest).
    float launchMinLoudness = 0.4f;
    hop::SoundCue failSound;
    hop::SoundCue buttonClick;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    void OnLaunch(int32_t launchAmount);
    void OnStateChanged(Character::State state);

    static inline hop::InstanceSlot<AudioManager> s_instance;
};

}  // namespace Root::Scripts
