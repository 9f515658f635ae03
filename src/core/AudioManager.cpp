#include "core/AudioManager.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(AudioManager);

void AudioManager::OnCreated() {
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

}  // namespace Root::Scripts
