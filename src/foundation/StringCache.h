#pragma once
// Number texts made once per value and reused (HUD counters, analytics parameters).
// Returned references stay valid until PurgeCache.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Utility {

class StringCache {
public:
    static inline std::unordered_map<int64_t, std::string> Cache;

    static const std::string& GetString(int64_t value);
    static const std::string& CachedString(int32_t value) { return GetString(value); }
    static const std::string& CachedString(int64_t value) { return GetString(value); }
    // "true" / "false"; not stored in the map.
    static const std::string& CachedString(bool value);
    static void PurgeCache() { Cache.clear(); }
    // Bytes: 4 per key plus 2 per UTF-16 code unit of each stored text.
    static int64_t CalculateMemory();
};

}  // namespace Utility
