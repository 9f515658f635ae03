#pragma once
// Number texts made once per value and reused (HUD counters, analytics parameters).
// The cache is bounded: when Cache holds kGeneration texts, it becomes the older generation and a new
// one starts; a value found in the older one moves back (same text object). So a returned reference
// stays valid until PurgeCache or until more than kGeneration other values have been asked for; memory stays
// flat while a counter runs through ever new values.

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Utility {

class StringCache {
public:
    static constexpr size_t kGeneration = 4096;
    // The newer generation.
    static inline std::unordered_map<int64_t, std::string> Cache;

    static const std::string& GetString(int64_t value);
    static const std::string& CachedString(int32_t value) { return GetString(value); }
    static const std::string& CachedString(int64_t value) { return GetString(value); }
    // "true" / "false"; not stored in the map.
    static const std::string& CachedString(bool value);
    static void PurgeCache() {
        Cache.clear();
        _older.clear();
    }
    // Bytes: 4 per key plus 2 per UTF-16 code unit of each stored text (both generations).
    static int64_t CalculateMemory();

private:
    static inline std::unordered_map<int64_t, std::string> _older;
};

}  // namespace Utility
