#include "foundation/StringCache.h"

#include "foundation/Utf8.h"

namespace Utility {

const std::string& StringCache::GetString(int64_t value) {
    auto it = Cache.find(value);
    if (it != Cache.end()) return it->second;
    // Taken out before a new generation may drop the older one; a moved node keeps its text's address.
    auto node = _older.extract(value);
    if (Cache.size() >= kGeneration) {
        // Swapped rather than moved, so that each map keeps its buckets.
        _older.clear();
        std::swap(Cache, _older);
    }
    if (node) return Cache.insert(std::move(node)).position->second;
    return Cache.emplace(value, std::to_string(value)).first->second;
}

const std::string& StringCache::CachedString(bool value) {
    static const std::string kTrue = "true";
    static const std::string kFalse = "false";
    return value ? kTrue : kFalse;
}

int64_t StringCache::CalculateMemory() {
    int64_t bytes = 0;
    for (const auto* generation : {&Cache, &_older})
        for (const auto& [key, text] : *generation) bytes += 4 + 2 * static_cast<int64_t>(Utf8::Utf16Length(text));
    return bytes;
}

}  // namespace Utility
