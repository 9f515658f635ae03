#pragma once
// Ties an item template to the identifier level descriptions name it by, and to its group.

#include <string>

#include "levels/LevelConfig.h"
#include "platform/engine/Component.h"

namespace Root::Scripts::Levels {

class Item final : public hop::Component {
public:
    HOP_COMPONENT(Item)
    const std::string& UniqueId() const { return uniqueId; }
    Levels::PrefabType PrefabType() const { return prefabType; }

    void Fields(hop::FieldVisitor& v) override;

    std::string uniqueId;
    Levels::PrefabType prefabType = Levels::PrefabType::Undefined;
};

}  // namespace Root::Scripts::Levels
