#pragma once
// Layout rules a level must keep, checked on a level as the builder has built it: the level test over
// the shipped levels and the level editor's validation panel both call CheckBuiltLevel.

#include <cstdint>
#include <string>
#include <vector>

#include "levels/LevelConfig.h"

namespace hop {
class Collider;
class GameObject;
}  // namespace hop

namespace Root::Scripts::Levels {

class ConfigBuilderManager;

struct LevelProblem {
    int32_t item = -1;  // index in ItemDataList, -1 for the level as a whole
    std::string message;
};

// The half-width the camera shows, in world units.
constexpr float kLevelHalfWidth = 3.2f;

// The clone the builder made for each item of `config` (null where it skipped one), in list order.
std::vector<hop::GameObject*> BuiltClones(const LevelConfig& config, ConfigBuilderManager& builder);
// The colliders that make up an item's body: enabled ones, a trampoline's landing zone left out.
std::vector<hop::Collider*> ItemColliders(const hop::GameObject* clone);
// World bounds of those colliders; false when the item has none.
bool ItemBounds(const hop::GameObject* clone, hop::Vec3& min, hop::Vec3& max);
// The rules every level load is checked against (the builder logs one warning per broken rule): at
// least one item, exactly one start trampoline and one goal, scales above zero, and positive durations
// for the rotators, movers and shakers that are used. `builder` has just built `config`.
std::vector<LevelProblem> CheckLevelRules(const LevelConfig& config, ConfigBuilderManager& builder);

// Checks `config`, which `builder` has just built (BuildConfig or LoadLevelConfig, nothing moved since):
// unknown template ids, the rules of CheckLevelRules, a goal that something solid covers
// from above, items reaching past the camera's width, items overlapping walls or each other, and end
// pins that leave a gap to an upright wall narrower than the ball (it would wedge there, out of every
// rope's reach). Needs the physics world of the scene the builder lives in.
std::vector<LevelProblem> CheckBuiltLevel(const LevelConfig& config, ConfigBuilderManager& builder);

}  // namespace Root::Scripts::Levels
