#pragma once
// The settings popup: sound and vibration toggles, each with a label reading "on" or "off". Creating
// it writes the stored settings back through the profile, which applies them (listener volume, haptics
// switch): the stored record holds from the first frame, before the popup is ever opened. Its object
// stays active while it is closed (only the canvas is off), so it keeps hearing changes.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BasePopUp.h"

namespace Root::Scripts::UI {

class SettingsPopUp final : public BasePopUp {
public:
    HOP_COMPONENT(SettingsPopUp)
    static constexpr const char* kOn = "on";
    static constexpr const char* kOff = "off";

    hop::Ref<hop::Button> closeBtn;
    hop::Ref<hop::Button> audioBtn;
    hop::Ref<hop::Text> audioText;
    hop::Ref<hop::Button> vibrationBtn;
    hop::Ref<hop::Text> vibrationText;
    // Tints of a toggle's picture, so that it reads at a glance as well as by its label.
    hop::Color onColor{1, 1, 1, 1};
    hop::Color offColor{1, 1, 1, 1};

    void Init() override { Show(); }
    void Hide() override { BasePopUp::Hide(); }

    void UpdateAudioVisual();
    void UpdateVibrationVisual();
    void AudioValueChanged(bool) { UpdateAudioVisual(); }
    void VibrationValueChanged(bool) { UpdateVibrationVisual(); }
    void OnAudioBtnClick();
    void OnVibrationBtnClick();
    void OnCloseBtnClick() { Hide(); }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ShowToggle(const hop::Ref<hop::Button>& button, const hop::Ref<hop::Text>& label, bool on) const;
};

}  // namespace Root::Scripts::UI
