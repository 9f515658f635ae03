/*
 * Reacts to engine callbacks: one component switches off its own object when created, the others
 * write the object's name to the info log on enabling or disabling.
 */
#include "foundation/DebugComponents.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace Utility {

void DisableOnAwake::OnCreated() { GetGameObject()->SetActive(false); }
void DebugEnabled::OnEnabled() { hop::Log::Info("Object " + GetGameObject()->Name() + " enabled"); }
void DebugDisabled::OnDisabled() { hop::Log::Info("Disabled object " + GetGameObject()->Name()); }

HOP_REGISTER_COMPONENT(DisableOnAwake);
HOP_REGISTER_COMPONENT(DebugEnabled);
HOP_REGISTER_COMPONENT(DebugDisabled);

}  // namespace Utility
