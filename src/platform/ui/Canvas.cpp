/*
 * Keeps UiSystem's canvases in step with the enabled state and numbers each canvas as it is
 * created.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/ui/UiSystem.h"

namespace hop {

HOP_REGISTER_COMPONENT(Canvas);

namespace {
uint64_t g_nextSerial = 0;
}

bool Canvas::IsRoot() const {
    // The walk starts at the parent, so the object's own canvas does not count.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        if (t->GetGameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Fields(FieldVisitor& v) { v("sortingOrder", sortingOrder); }

// The first serial is 1, so 0 means that OnCreated has not run yet.
void Canvas::OnCreated() { serial_ = ++g_nextSerial; }
void Canvas::OnEnabled() { UiSystem::Instance().Register(this); }
void Canvas::OnDisabled() { UiSystem::Instance().Unregister(this); }

}  // namespace hop
