#pragma once
// The scene's audio holder. Sound on and off is applied by the player profile through the global
// listener volume, so this only claims the instance.

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"

namespace Root::Scripts {

class AudioManager final : public hop::Component {
    HOP_COMPONENT(AudioManager)
public:
    static AudioManager* Instance() { return s_instance.Get(); }

    void OnCreated() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<AudioManager> s_instance;
};

}  // namespace Root::Scripts
