#include "levels/ConfigBuilderManager.h"

#include "core/Hub.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Levels {

HOP_REGISTER_COMPONENT(ConfigBuilderManager);

void ConfigBuilderManager::Init() { Hub::LoadNextLevel.Subscribe<&ConfigBuilderManager::LoadNextLevel>(this); }

void ConfigBuilderManager::LoadNextLevel() {}

void ConfigBuilderManager::OnDestroyed() {
    Hub::LoadNextLevel.Unsubscribe<&ConfigBuilderManager::LoadNextLevel>(this);
}

}  // namespace Root::Scripts::Levels
