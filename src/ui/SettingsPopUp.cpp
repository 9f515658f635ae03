/*
 * Keeps two toggles in step with the sound and vibration settings held by PlayerProfile. A tap
 * flips the stored value and then redraws the toggle from the profile, so the widgets are not a
 * second source of truth. The Hub events lead to the same redraws. All subscriptions are made in
 * OnEnabled and dropped in OnDisabled.
 */
#include "ui/SettingsPopUp.h"

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/ui/Image.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(SettingsPopUp);

void SettingsPopUp::Fields(hop::FieldVisitor& v) {
    BasePopUp::Fields(v);
    v("closeBtn", closeBtn);
    v("audioBtn", audioBtn);
    v("audioText", audioText);
    v("vibrationBtn", vibrationBtn);
    v("vibrationText", vibrationText);
    v("onColor", onColor);
    v("offColor", offColor);
}

void SettingsPopUp::OnCreated() {
    // The setters run before the redraws, so the toggles show what the profile holds after the
    // write.
    PlayerProfile::SetAudioEnabled(PlayerProfile::AudioEnabled());
    PlayerProfile::SetVibrationEnabled(PlayerProfile::VibrationEnabled());
    UpdateAudioVisual();
    UpdateVibrationVisual();
}

void SettingsPopUp::OnEnabled() {
    if (hop::Button* b = closeBtn.Get()) b->OnClick.Subscribe<&SettingsPopUp::OnCloseBtnClick>(this);
    if (hop::Button* b = audioBtn.Get()) b->OnClick.Subscribe<&SettingsPopUp::OnAudioBtnClick>(this);
    if (hop::Button* b = vibrationBtn.Get()) b->OnClick.Subscribe<&SettingsPopUp::OnVibrationBtnClick>(this);
    Hub::AudioValueChanged.Subscribe<&SettingsPopUp::AudioValueChanged>(this);
    Hub::VibrationValueChanged.Subscribe<&SettingsPopUp::VibrationValueChanged>(this);
}

// Must undo each subscription made in OnEnabled, or a disabled popup would go on being called.
void SettingsPopUp::OnDisabled() {
    if (hop::Button* b = closeBtn.Get()) b->OnClick.Unsubscribe<&SettingsPopUp::OnCloseBtnClick>(this);
    if (hop::Button* b = audioBtn.Get()) b->OnClick.Unsubscribe<&SettingsPopUp::OnAudioBtnClick>(this);
    if (hop::Button* b = vibrationBtn.Get()) b->OnClick.Unsubscribe<&SettingsPopUp::OnVibrationBtnClick>(this);
    Hub::AudioValueChanged.Unsubscribe<&SettingsPopUp::AudioValueChanged>(this);
    Hub::VibrationValueChanged.Unsubscribe<&SettingsPopUp::VibrationValueChanged>(this);
}

// Label and picture are handled separately, so a toggle that lacks one still updates the other.
// The picture is the Image on the button's own object. Both tints default to the same white, so
// the label alone tells the states apart until the colours are set.
void SettingsPopUp::ShowToggle(const hop::Ref<hop::Button>& button, const hop::Ref<hop::Text>& label, bool on) const {
    if (hop::Text* t = label.Get()) t->text = on ? kOn : kOff;
    if (const hop::Button* b = button.Get())
        if (hop::Image* picture = b->GetGameObject()->GetComponent<hop::Image>())
            picture->color = on ? onColor : offColor;
}

void SettingsPopUp::UpdateAudioVisual() { ShowToggle(audioBtn, audioText, PlayerProfile::AudioEnabled()); }

void SettingsPopUp::UpdateVibrationVisual() {
    ShowToggle(vibrationBtn, vibrationText, PlayerProfile::VibrationEnabled());
}

void SettingsPopUp::OnAudioBtnClick() {
    PlayerProfile::SetAudioEnabled(!PlayerProfile::AudioEnabled());
    UpdateAudioVisual();
}

void SettingsPopUp::OnVibrationBtnClick() {
    PlayerProfile::SetVibrationEnabled(!PlayerProfile::VibrationEnabled());
    UpdateVibrationVisual();
}

}  // namespace Root::Scripts::UI
