#pragma once
// Queries on an Animator through its dominant layer.

#include <cstdint>

#include "platform/anim/Animator.h"

namespace Utility {

class AnimatorExt {
public:
    // The layer with the greatest weight; ties keep the earlier layer; all weights 0 gives 0.
    static int GetCurrentLayer(const hop::Animator& animator);
    // stateIndex is a state's short-name hash (hop::Animator::StringToHash).
    static bool IsPlayingState(const hop::Animator& animator, int32_t stateIndex);
    static bool IsTransitioning(const hop::Animator& animator);
};

}  // namespace Utility
