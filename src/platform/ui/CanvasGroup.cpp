/*
 * Combines the group settings that apply to an object by walking from it to the root of its
 * hierarchy. Nothing is cached, so each query costs the whole chain and sees the current values.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"

namespace hop {

HOP_REGISTER_COMPONENT(CanvasGroup);

void CanvasGroup::Fields(FieldVisitor& v) {
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
}

namespace {
template <class Fn>
void ForEachGroupUp(const GameObject& obj, Fn fn) {
    // Starts at obj itself, so a group on the same object counts too.
    for (const Transform* t = &obj.GetTransform(); t; t = t->Parent())
        for (const auto& c : t->GetGameObject()->Components())
            if (c->Alive() && c->Enabled())
                if (auto* g = dynamic_cast<const CanvasGroup*>(c.get())) fn(*g);
}
}  // namespace

float GroupAlpha(const GameObject& obj) {
    float a = 1;
    // Without groups the product stays 1; two nested groups of 0.5 give 0.25.
    ForEachGroupUp(obj, [&](const CanvasGroup& g) { a *= g.alpha; });
    return a;
}

bool GroupsInteractable(const GameObject& obj) {
    bool yes = true;
    ForEachGroupUp(obj, [&](const CanvasGroup& g) { yes = yes && g.interactable; });
    return yes;
}

}  // namespace hop
