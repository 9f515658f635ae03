/*
 * Writes the player record as JSON text and reads it back. Writing is spelled out by hand, while
 * reading goes through the field list, so the two must name the same keys.
 */
#include "core/PlayerData.h"

#include "platform/engine/DataRead.h"

namespace Root::Scripts {

std::string PlayerData::ToJson() const {
    // Appending a bool straight to a std::string would add a single character, not a word.
    auto flag = [](bool b) { return b ? "true" : "false"; };
    std::string s = "{\"softCurrency\":";
    s += std::to_string(softCurrency);
    s += ",\"currentLevel\":";
    s += std::to_string(currentLevel);
    s += ",\"audioEnabled\":";
    s += flag(audioEnabled);
    s += ",\"vibrationEnabled\":";
    s += flag(vibrationEnabled);
    s += ",\"sessionCount\":";
    s += std::to_string(sessionCount);
    s += '}';
    return s;
}

void PlayerData::Fields(hop::FieldVisitor& v) {
    // A key renamed here but not in ToJson would make the saved value come back as its new-record
    // default.
    v("softCurrency", softCurrency);
    v("currentLevel", currentLevel);
    v("audioEnabled", audioEnabled);
    v("vibrationEnabled", vibrationEnabled);
    v("sessionCount", sessionCount);
}

std::optional<PlayerData> PlayerData::FromJson(const std::string& text, std::vector<std::string>* badFields) {
    PlayerData d;
    // One mistyped field costs that field only, never the balance or level beside it.
    std::vector<std::string> bad;
    if (!hop::ReadRecordText(text, d, bad)) return std::nullopt;
    if (badFields) badFields->insert(badFields->end(), bad.begin(), bad.end());
    return d;
}

}  // namespace Root::Scripts
