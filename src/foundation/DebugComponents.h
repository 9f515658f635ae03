#pragma once
// Small helper components: hide an object at start, log when an object is enabled or disabled.

#include "platform/engine/Component.h"

namespace Utility {

class DisableOnAwake : public hop::Component {
    HOP_COMPONENT(DisableOnAwake)
public:
    void OnCreated() override;
};

class DebugEnabled : public hop::Component {
    HOP_COMPONENT(DebugEnabled)
public:
    void OnEnabled() override;
};

class DebugDisabled : public hop::Component {
    HOP_COMPONENT(DebugDisabled)
public:
    void OnDisabled() override;
};

}  // namespace Utility
