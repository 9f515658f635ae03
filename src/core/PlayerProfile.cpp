#include "core/PlayerProfile.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hub.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/services/Audio.h"
#include "platform/services/Haptics.h"
#include "platform/services/SettingsStore.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(PlayerProfile);

namespace {
const hop::StartupRegistrar s_load(hop::StartupPhase::BeforeSceneLoad, &PlayerProfile::Load);
}

PlayerData& PlayerProfile::Record() {
    if (!_data) _data.emplace();
    return *_data;
}

int32_t PlayerProfile::SoftCurrency() { return Record().softCurrency; }

void PlayerProfile::SetSoftCurrency(int32_t value) {
    Record().softCurrency = value;
    Hub::SoftCurrencyValueChanged.Raise(value);
}

int32_t PlayerProfile::CurrentLevel() { return Record().currentLevel; }

void PlayerProfile::SetCurrentLevel(int32_t value) { Record().currentLevel = value; }

bool PlayerProfile::AudioEnabled() { return Record().audioEnabled; }

void PlayerProfile::SetAudioEnabled(bool value) {
    Record().audioEnabled = value;
    hop::Audio::SetVolume(value ? 1.0f : 0.0f);
    Hub::AudioValueChanged.Raise(Record().audioEnabled);
}

bool PlayerProfile::VibrationEnabled() { return Record().vibrationEnabled; }

void PlayerProfile::SetVibrationEnabled(bool value) {
    Record().vibrationEnabled = value;
    hop::Haptics::SetEnabled(value);
    Hub::VibrationValueChanged.Raise(Record().vibrationEnabled);
}

void PlayerProfile::RemoveSoftCurrency(int32_t amount) {
    // In 64 bits so that no amount can wrap round to a "valid" balance.
    int64_t left = static_cast<int64_t>(SoftCurrency()) - amount;
    if (left >= 0 && left <= INT32_MAX) SetSoftCurrency(static_cast<int32_t>(left));
}

namespace {

// Keeps a stored text that is about to be replaced, under the first free numbered key, so that a second
// corruption never overwrites the copy of the first.
std::string KeepAside(const std::string& text) {
    std::string key = PlayerProfile::UnreadableDataKey;
    for (int n = 2; hop::SettingsStore::HasKey(key); ++n)
        key = std::string(PlayerProfile::UnreadableDataKey) + "." + std::to_string(n);
    hop::SettingsStore::SetString(key, text);
    return key;
}

}  // namespace

void PlayerProfile::Load() {
    std::string text = hop::SettingsStore::GetString(PlayerDataKey);
    std::vector<std::string> badFields;
    _data = PlayerData::FromJson(text, &badFields);
    if (!_data) {
        hop::Log::Warning("PlayerProfile:: Failed to load player prefs, creating a new instance");
        if (!text.empty()) {
            // The fresh record replaces the stored text at the next save; keep the old text beside it so
            // that a broken record is never lost without trace.
            std::string key = KeepAside(text);
            hop::Log::Warning("PlayerProfile:: the unreadable record is kept under \"" + key + "\"");
        }
        if (!_data) _data.emplace();
        return;
    }
    if (!badFields.empty()) {
        std::string names;
        for (const std::string& f : badFields) names += (names.empty() ? "" : ", ") + f;
        std::string key = KeepAside(text);
        hop::Log::Warning("PlayerProfile:: the stored record has unreadable fields (" + names +
                          "); they take new-record values, the other fields are kept, and the stored text is "
                          "kept under \"" +
                          key + "\"");
    }
    if (_data->currentLevel <= 1) _data->currentLevel = 1;
}

void PlayerProfile::Save() {
    if (!_data) return;
    hop::SettingsStore::SetString(PlayerDataKey, _data->ToJson());
    hop::SettingsStore::Save();
}

void PlayerProfile::OnFocus(bool hasFocus) {
    if (!hasFocus) Save();
}

void PlayerProfile::OnPause(bool paused) {
    if (paused) Save();
}

}  // namespace Root::Scripts
