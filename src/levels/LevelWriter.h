#pragma once
// Writes a level description as the level files are laid out: the level's fields one a line, each item
// on one line, keys in the order the records declare them, numbers rounded to 3 decimals, rotations as
// degrees (one number for a turn about z). Writing what was read from such a file gives the same bytes.

#include <string>

#include "levels/LevelConfig.h"

namespace Root::Scripts::Levels {

std::string WriteLevelText(LevelConfig& level);

// A number as the level files write it: at most 3 decimals, no trailing zeros, never "-0".
std::string LevelNumberText(double v);

}  // namespace Root::Scripts::Levels
