#pragma once
// Small helper components: hide an object at start, log when an object is enabled or disabled.

#include "platform/engine/Component.h"

namespace Utility {

class DisableOnAwake : public hop::Component {
public:
    HOP_COMPONENT(DisableOnAwake)
    void OnCreated() override;
};

class DebugEnabled : public hop::Component {
public:
    HOP_COMPONENT(DebugEnabled)
    void OnEnabled() override;
};

class DebugDisabled : public hop::Component {
public:
    HOP_COMPONENT(DebugDisabled)
    void OnDisabled() override;
};

}  // namespace Utility
