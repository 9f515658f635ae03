#include "foundation/DebugComponents.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace Utility {

void DisableOnAwake::OnCreated() { gameObject()->SetActive(false); }
void DebugEnabled::OnEnabled() { hop::Log::Info("Object " + gameObject()->Name() + " enabled"); }
void DebugDisabled::OnDisabled() { hop::Log::Info("Disabled object " + gameObject()->Name()); }

HOP_REGISTER_COMPONENT(DisableOnAwake);
HOP_REGISTER_COMPONENT(DebugEnabled);
HOP_REGISTER_COMPONENT(DebugDisabled);

}  // namespace Utility
