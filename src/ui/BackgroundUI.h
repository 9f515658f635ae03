#pragma once
// The backdrop behind the result screens, switched by the hub's ToggleBackgroundForUI.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Root::Scripts::UI {

class BackgroundUI final : public hop::Component {
public:
    HOP_COMPONENT(BackgroundUI)
    void OnToggleBackgroundForUI(bool enable);

    void Fields(hop::FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

    hop::Ref<hop::GameObject> background;
};

}  // namespace Root::Scripts::UI
