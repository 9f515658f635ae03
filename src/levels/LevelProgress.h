#pragma once
// The reward track: a chain of entries, each standing at a level number with its reward and the next
// entry. An entry and its next entry form a segment; the manager finds the segment holding a level.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/engine/Resources.h"
#include "platform/graphics/Texture.h"

namespace Root::Scripts::Levels {

// A reward (assets/progress/<Name>.json).
class ProgressData final : public hop::Asset {
public:
    std::shared_ptr<hop::Texture> icon;
    std::string name;

    void Fields(hop::FieldVisitor& v) override;
};

// One entry of the chain (assets/progress/Level_<n>.json).
class LevelProgressData final : public hop::Asset {
public:
    int32_t levelNumber = 0;
    std::shared_ptr<ProgressData> progressData;
    std::shared_ptr<LevelProgressData> nextLevelProgressData;

    // How far currentLevelNumber lies along the segment to the next entry, 0..1 (1 without a next).
    float GetPercentOfComplete(int32_t currentLevelNumber) const;

    void Fields(hop::FieldVisitor& v) override;
    // Refuses a chain that leads back to an entry still being read (it would never finish loading).
    bool LoadFile(const std::string& file, std::string& error) override;
};

class LevelProgressManager final : public hop::Component {
public:
    HOP_COMPONENT(LevelProgressManager)
    static LevelProgressManager* Instance() { return s_instance.Get(); }

    std::vector<std::shared_ptr<LevelProgressData>> levelProgressDataList;

    // The first entry in list order whose segment holds levelNumber (boundaries included), or null.
    const LevelProgressData* GetLevelProgressDataByLevelNumber(int32_t levelNumber) const;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<LevelProgressManager> s_instance;
};

}  // namespace Root::Scripts::Levels
