#pragma once
// Layout rules a level must keep, checked on a level as the builder has built it: the level test over
// the shipped levels and the level editor's validation panel both call CheckBuiltLevel.

#include <cstdint>
#include <string>
#include <vector>

#include "levels/LevelConfig.h"

namespace Root::Scripts::Levels {

class ConfigBuilderManager;

struct LevelProblem {
    int32_t item = -1;  // index in ItemDataList, -1 for the level as a whole
    std::string message;
};

// The half-width the camera shows, in world units.
constexpr float kLevelHalfWidth = 3.2f;

// Checks `config`, which `builder` has just built (BuildConfig or LoadLevelConfig, nothing moved since):
// unknown template ids, the number of start trampolines and goals, a goal that something solid covers
// from above, items reaching past the camera's width, items overlapping walls or each other, and end
// pins that leave a gap to an upright wall narrower than the ball (it would wedge there, out of every
// rope's reach). Needs the physics world of the scene the builder lives in.
std::vector<LevelProblem> CheckBuiltLevel(const LevelConfig& config, ConfigBuilderManager& builder);

}  // namespace Root::Scripts::Levels
