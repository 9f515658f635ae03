#pragma once
// The stored player record: what survives between runs.

#include <cstdint>
#include <optional>
#include <string>

namespace Root::Scripts {

struct PlayerData {
    int32_t softCurrency = 0;
    int32_t currentLevel = 1;
    bool audioEnabled = true;
    bool vibrationEnabled = true;
    // Nothing reads or changes it; it is written back as it was read.
    int32_t sessionCount = 0;

    // Compact JSON, fields in declaration order:
    // {"softCurrency":0,"currentLevel":1,"audioEnabled":true,"vibrationEnabled":true,"sessionCount":0}
    std::string ToJson() const;
    // A record from a JSON object text; absent when the text is empty, not an object, or holds a known
    // field of the wrong kind or out of range. A missing field keeps the new-record value; unknown
    // fields are ignored.
    static std::optional<PlayerData> FromJson(const std::string& text);

    bool operator==(const PlayerData&) const = default;
};

}  // namespace Root::Scripts
