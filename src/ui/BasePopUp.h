/*
 * A popup has no shown flag of its own: the canvas's enabled state is the only record, so Show,
 * Hide and IsShown cannot disagree.
 */
#pragma once
// Base of the popups (shown while their canvas is enabled), and the scene's list of them.

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/InstanceSlot.h"
#include "platform/ui/Canvas.h"

namespace Root::Scripts::UI {

class BasePopUp : public hop::Component {
public:
    // An override that does not call Show leaves the canvas as it was.
    virtual void Init() { Show(); }
    virtual void Hide();
    void Show();
    bool IsShown() const;

    void Fields(hop::FieldVisitor& v) override;

    // When null, Show and Hide do nothing and IsShown returns false.
    hop::Ref<hop::Canvas> root;

protected:
    BasePopUp() = default;
};

class PopUpManager final : public hop::Component {
public:
    HOP_COMPONENT(PopUpManager)
    static PopUpManager* Instance() { return s_instance.Get(); }
    const std::vector<hop::Ref<BasePopUp>>& BasePopUpList() const { return basePopUpList; }

    void OnCreated() override;
    void OnDestroyed() override { s_instance.Release(this); }

private:
    static inline hop::InstanceSlot<PopUpManager> s_instance;
    std::vector<hop::Ref<BasePopUp>> basePopUpList;
};

}  // namespace Root::Scripts::UI
