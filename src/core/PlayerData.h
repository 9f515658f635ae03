#pragma once
// The stored player record: what survives between runs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hop {
class FieldVisitor;
}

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
    // A record from a JSON object text; absent when the text is empty or not a JSON object. Every
    // readable field is taken; a missing field, or one of the wrong kind or out of range, keeps the
    // new-record value, and the names of the latter are added to badFields. Unknown fields are ignored.
    static std::optional<PlayerData> FromJson(const std::string& text, std::vector<std::string>* badFields = nullptr);

    void Fields(hop::FieldVisitor& v);

    bool operator==(const PlayerData&) const = default;
};

}  // namespace Root::Scripts
