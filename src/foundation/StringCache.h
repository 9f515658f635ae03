#pragma once
// Number texts made once per value and reused (HUD counters, analytics parameters).
// The cache is bounded: when Cache holds kGeneration texts, it becomes the older generation and a new
// one starts; a value found in the older one moves back (same text object). So a returned reference
// stays valid until PurgeCache or until more than kGeneration other values have been asked for; memory stays
// flat while a counter runs through ever new values.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Utility {

// Single objects of T from a fixed store of kBlocks kept for them (then from the heap): the cache's
// entries (both generations), so that a value met for the first time in play (a level number, a
// duration) costs no heap allocation.
template <class T>
struct KeptBlockAllocator {
    using value_type = T;
    static constexpr size_t kBlocks = 2 * 4096;

    KeptBlockAllocator() = default;
    template <class U>
    KeptBlockAllocator(const KeptBlockAllocator<U>&) {}  // NOLINT: allocators convert implicitly

    T* allocate(size_t n) {
        if (n == 1) {
            if (Block* b = free_) {
                free_ = b->next;
                return reinterpret_cast<T*>(b);
            }
            if (used_ < kBlocks) return reinterpret_cast<T*>(&blocks_[used_++]);
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) {
        auto* b = reinterpret_cast<Block*>(p);
        if (n == 1 && !std::less<const Block*>()(b, blocks_) && std::less<const Block*>()(b, blocks_ + kBlocks)) {
            b->next = free_;
            free_ = b;
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const KeptBlockAllocator<U>&) const {
        return true;
    }

private:
    union Block {
        Block* next;
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    static inline Block blocks_[kBlocks];
    static inline Block* free_ = nullptr;
    static inline size_t used_ = 0;  // blocks handed out from the start of the store
};

class StringCache {
public:
    static constexpr size_t kGeneration = 4096;
    using Map = std::unordered_map<int64_t, std::string, std::hash<int64_t>, std::equal_to<int64_t>,
                                   KeptBlockAllocator<std::pair<const int64_t, std::string>>>;
    // The newer generation. Both have buckets for a whole generation from before main, and keep them.
    static inline Map Cache{kGeneration};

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
    static inline Map _older{kGeneration};
    static_assert(KeptBlockAllocator<int>::kBlocks >= 2 * kGeneration, "both generations fit the kept store");
};

}  // namespace Utility
