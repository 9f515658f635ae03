#pragma once
// The lobby's side buttons (settings, skin) and the slide that moves them in and out. ScreenManager
// raises the classes' Show lists on every lobby and their Hide lists when play starts.

#include "core/Hub.h"
#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Math.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "ui/BaseButton.h"

namespace Root::Scripts::UI {

// Slides a UI element between two anchored positions. A new slide stops the running one where it is
// and starts from there, so quick show/hide alternations never jump.
class MoveAnimation final : public hop::Component {
public:
    HOP_COMPONENT(MoveAnimation)
    float duration = 0.3f;
    hop::Vec2 showPos;
    hop::Vec2 hidePos;

    void Launch(hop::Vec2 target);
    void Show() { Launch(showPos); }
    void Hide() { Launch(hidePos); }
    bool Sliding() const { return _tweener.IsActive(); }
    hop::RectTransform* Rect() const { return _rt.Get(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;

private:
    hop::Ref<hop::RectTransform> _rt;
    hop::Tween _tweener;
};

// A side button: slides in on its class's Show list and out on its Hide list.
template <class Lists>
class SideButton : public BaseButton {
public:
    static constexpr auto& Show = Lists::Show;
    static constexpr auto& Hide = Lists::Hide;

    hop::Ref<MoveAnimation> moveAnimation;

    void OnShow() {
        if (MoveAnimation* m = moveAnimation.Get()) m->Show();
    }
    void OnHide() {
        if (MoveAnimation* m = moveAnimation.Get()) m->Hide();
    }

    void Fields(hop::FieldVisitor& v) override {
        BaseButton::Fields(v);
        v("moveAnimation", moveAnimation);
    }
    void OnEnabled() override {
        BaseButton::OnEnabled();
        Show.template Subscribe<&SideButton::OnShow>(this);
        Hide.template Subscribe<&SideButton::OnHide>(this);
    }
    void OnDisabled() override {
        BaseButton::OnDisabled();
        Show.template Unsubscribe<&SideButton::OnShow>(this);
        Hide.template Unsubscribe<&SideButton::OnHide>(this);
    }

protected:
    SideButton() = default;
};

class SettingsButton final : public SideButton<SettingsButtonEvents> {
public:
    HOP_COMPONENT(SettingsButton)
    // Opens the popup, when one is set.
    void OnBtnClick() override;
};

// Its tap does nothing.
class SkinButton final : public SideButton<SkinButtonEvents> {
public:
    HOP_COMPONENT(SkinButton)
    void OnBtnClick() override {}
};

}  // namespace Root::Scripts::UI
