#pragma once
// The level builder. So far only its wiring: Init subscribes to the hub's LoadNextLevel and the
// builder unsubscribes when destroyed; building levels is not here yet.

#include "platform/engine/Component.h"

namespace Root::Scripts::Levels {

class ConfigBuilderManager final : public hop::Component {
    HOP_COMPONENT(ConfigBuilderManager)
public:
    // Called by bootstrap right after the builder is created.
    void Init();
    // Handler of the hub's LoadNextLevel.
    void LoadNextLevel();

    void OnDestroyed() override;
};

}  // namespace Root::Scripts::Levels
