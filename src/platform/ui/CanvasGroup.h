#pragma once
// CanvasGroup: settings for a whole subtree. alpha multiplies into every graphic below it (groups nest
// by multiplying); interactable false makes the buttons below it ignore the pointer; blocksRaycasts
// false lets presses pass through the subtree to whatever lies beneath. A disabled group has no effect.

#include "platform/engine/Component.h"

namespace hop {

class CanvasGroup : public Component {
public:
    HOP_COMPONENT(CanvasGroup)
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    void Fields(FieldVisitor& v) override;
};

// Product of the alphas of the enabled groups on obj and its ancestors.
float GroupAlpha(const GameObject& obj);
// False when an enabled group on obj or an ancestor is not interactable.
bool GroupsInteractable(const GameObject& obj);

}  // namespace hop
