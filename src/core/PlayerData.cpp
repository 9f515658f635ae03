#include "core/PlayerData.h"

#include <limits>

#include "platform/engine/Json.h"

namespace Root::Scripts {

std::string PlayerData::ToJson() const {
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

namespace {

bool ReadInt(const hop::Json& j, const char* name, int32_t& out) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (!it->is_number_integer()) return false;
    if (it->is_number_unsigned()) {
        uint64_t u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    int64_t v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ReadBool(const hop::Json& j, const char* name, bool& out) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

}  // namespace

std::optional<PlayerData> PlayerData::FromJson(const std::string& text, std::vector<std::string>* badFields) {
    if (text.empty()) return std::nullopt;
    hop::Json j;
    std::string error;
    if (!hop::ParseJson(text, j, error) || !j.is_object()) return std::nullopt;
    PlayerData d;
    // One mistyped field costs that field only, never the balance or level beside it.
    auto bad = [&](bool ok, const char* name) {
        if (!ok && badFields) badFields->push_back(name);
    };
    bad(ReadInt(j, "softCurrency", d.softCurrency), "softCurrency");
    bad(ReadInt(j, "currentLevel", d.currentLevel), "currentLevel");
    bad(ReadBool(j, "audioEnabled", d.audioEnabled), "audioEnabled");
    bad(ReadBool(j, "vibrationEnabled", d.vibrationEnabled), "vibrationEnabled");
    bad(ReadInt(j, "sessionCount", d.sessionCount), "sessionCount");
    return d;
}

}  // namespace Root::Scripts
