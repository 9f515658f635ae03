#pragma once
// Base of the side buttons: while enabled, the most derived OnBtnClick listens to the button's clicks.

#include "platform/engine/Component.h"
#include "platform/ui/Button.h"
#include "ui/BasePopUp.h"

namespace Root::Scripts::UI {

class BaseButton : public hop::Component {
public:
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    virtual void OnBtnClick() {}

    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<BasePopUp> popUp;

protected:
    BaseButton() = default;
    hop::Ref<hop::Button> _btn;

private:
    void Click() { OnBtnClick(); }
};

}  // namespace Root::Scripts::UI
