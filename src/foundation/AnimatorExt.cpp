/*
 * Answers state and transition questions for whichever layer currently weighs most, so a state
 * playing on a lighter layer is not reported.
 */
#include "foundation/AnimatorExt.h"

namespace Utility {

int AnimatorExt::GetCurrentLayer(const hop::Animator& animator) {
    int best = 0;
    float bestWeight = animator.GetLayerWeight(0);
    for (int i = 1; i < animator.LayerCount(); ++i) {
        const float w = animator.GetLayerWeight(i);
        // Strictly greater, so weights 0.5, 0.5, 0.2 pick layer 0.
        if (w > bestWeight) {
            best = i;
            bestWeight = w;
        }
    }
    return best;
}

bool AnimatorExt::IsPlayingState(const hop::Animator& animator, int32_t stateIndex) {
    return animator.GetCurrentAnimatorStateInfo(GetCurrentLayer(animator)).shortNameHash == stateIndex;
}

bool AnimatorExt::IsTransitioning(const hop::Animator& animator) {
    return animator.IsInTransition(GetCurrentLayer(animator));
}

}  // namespace Utility
