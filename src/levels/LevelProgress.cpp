/*
 * Loads the chain of reward entries and answers where a level number lies on it. The manager picks
 * the entry whose segment holds the level, and that entry then gives the fraction of the segment
 * covered. Entries pull in their successors while loading, so the load itself guards against
 * loops.
 */
#include "levels/LevelProgress.h"

#include <algorithm>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts::Levels {

HOP_REGISTER_COMPONENT(LevelProgressManager);

void ProgressData::Fields(hop::FieldVisitor& v) {
    v("icon", icon);
    v("name", name);
}

void LevelProgressData::Fields(hop::FieldVisitor& v) {
    v("levelNumber", levelNumber);
    v("progressData", progressData);
    v("nextLevelProgressData", nextLevelProgressData);
}

bool LevelProgressData::LoadFile(const std::string& file, std::string& error) {
    // Entries load their next entry while being read, so a loop in the chain would recurse for ever.
    static std::vector<std::string> reading;
    // The list holds just the files whose load has not returned yet, so an entry reached again
    // after its load has finished is not taken for a loop.
    if (std::find(reading.begin(), reading.end(), file) != reading.end()) {
        error = file + ": the chain of next entries leads back to this entry";
        return false;
    }
    reading.push_back(file);
    bool ok = Asset::LoadFile(file, error);
    reading.pop_back();
    return ok;
}

// From an entry at 5 to a next one at 10, level 7 gives 2/5 = 0.4, and level 12 gives 1.4, cut to
// 1.
float LevelProgressData::GetPercentOfComplete(int32_t currentLevelNumber) const {
    if (!nextLevelProgressData) return 1;
    float a = static_cast<float>(levelNumber);
    float b = static_cast<float>(nextLevelProgressData->levelNumber);
    // Two entries at the same number would make the division below one by zero.
    if (a == b) return 0;
    float t = (static_cast<float>(currentLevelNumber) - a) / (b - a);
    return t < 0 ? 0 : std::min(t, 1.0f);
}

void LevelProgressManager::Fields(hop::FieldVisitor& v) { v("levelProgressDataList", levelProgressDataList); }

void LevelProgressManager::OnCreated() {
    // A manager that fails to claim the slot removes itself, leaving Instance() to the one holding
    // it.
    if (!s_instance.Claim(this)) hop::Destroy(this);
}

const LevelProgressData* LevelProgressManager::GetLevelProgressDataByLevelNumber(int32_t levelNumber) const {
    for (const auto& e : levelProgressDataList) {
        // Empty slots and the chain's last entry form no segment.
        if (!e || !e->nextLevelProgressData) continue;
        if (e->levelNumber <= levelNumber && levelNumber <= e->nextLevelProgressData->levelNumber) return e.get();
    }
    return nullptr;
}

}  // namespace Root::Scripts::Levels
