/*
 * Connects sound cues to game events. The instance that claims the slot loads its cues when
 * created; enabling subscribes to launches and ball state changes and sets the default button
 * click, and disabling undoes this and stops the music with a fade. Music starts on the first
 * frame, provided a track is named.
 */
#include "core/AudioManager.h"

#include <algorithm>

#include "ball/Player.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Registry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Audio.h"
#include "platform/ui/Button.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(AudioManager);

void AudioManager::Fields(hop::FieldVisitor& v) {
    v("music", music);
    v("musicVolume", musicVolume);
    v("musicFade", musicFade);
    v("launchSound", launchSound);
    v("launchMinLoudness", launchMinLoudness);
    v("failSound", failSound);
    v("buttonClick", buttonClick);
}

void AudioManager::OnCreated() {
    if (!s_instance.Claim(this)) {
        // A component that fails to claim the slot leaves before loading any cue.
        hop::Destroy(this);
        return;
    }
    launchSound.Load();
    failSound.Load();
    buttonClick.Load();
}

void AudioManager::OnEnabled() {
    ControlPinEvents::Launch.Subscribe<&AudioManager::OnLaunch>(this);
    Character::Player::StateChanged.Subscribe<&AudioManager::OnStateChanged>(this);
    hop::Button::SetDefaultClickSound(buttonClick);
}

void AudioManager::OnDisabled() {
    ControlPinEvents::Launch.Unsubscribe<&AudioManager::OnLaunch>(this);
    Character::Player::StateChanged.Unsubscribe<&AudioManager::OnStateChanged>(this);
    // The default click is set on Button itself, not on this component, so it has to be cleared
    // here.
    hop::Button::SetDefaultClickSound({});
    hop::Audio::StopMusic(musicFade);
}

void AudioManager::OnFirstFrame() {
    if (!music.empty()) hop::Audio::PlayMusic(music, musicVolume, musicFade);
}

void AudioManager::OnLaunch(int32_t) {
    // The pin has just given the ball its launch velocity: its share of the strongest launch sets the
    // twang's pitch and loudness.
    const Character::Player* ball = Character::Player::Instance();
    const hop::Rigidbody* body = ball ? ball->Body() : nullptr;
    const GameSettings* settings = GameSettings::Instance();
    float power = settings ? settings->LaunchPower() : 0;
    // Without a body or a positive launch power the share is 1, the full sound; the check also
    // prevents a division by zero.
    float share = body && power > 0 ? std::clamp(body->Velocity().Length() / power, 0.0f, 1.0f) : 1.0f;
    // At half the launch power and the default minimum of 0.4, loudness is 0.4 + 0.6 * 0.5 = 0.7.
    launchSound.Play(launchMinLoudness + (1 - launchMinLoudness) * share, share);
}

void AudioManager::OnStateChanged(Character::State state) {
    if (state == Character::State::Failed) failSound.Play();
}

}  // namespace Root::Scripts
