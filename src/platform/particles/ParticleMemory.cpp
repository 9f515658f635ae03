/*
 * Serves blocks for particle lists from three sources in turn: a returned block of the same
 * rounded size, the unused rest of one mapped region, then the heap. Give tells them apart by
 * address, so region blocks go to the free list and others to operator delete. One mutex guards
 * the region and its list, and the first Take opens the region.
 */
#include "platform/particles/ParticleMemory.h"

#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace hop::ParticleMemory {

namespace {

constexpr size_t kRegionBytes = size_t{256} << 20;  // address space only: pages are made when touched
constexpr size_t kAlign = 64;

struct Region {
    std::mutex lock;
    char* base = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    bool tried = false;
    struct Free {
        size_t bytes;
        void* block;
    };
    std::vector<Free> free;  // blocks given back, for the next take of the same size

    bool Holds(const void* p) const {
        return base && static_cast<const char*>(p) >= base && static_cast<const char*>(p) < end;
    }
    void Open() {
        // Set before the mapping is tried, so a failure is not retried: base stays null and blocks
        // come from the heap.
        tried = true;
#if defined(__linux__)
        void* p =
            mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return;
        base = next = static_cast<char*>(p);
        end = base + kRegionBytes;
        free.reserve(64);
#endif
    }
};

Region& R() {
    static Region* r = new Region;  // never destroyed: lists may be freed during static destruction
    return *r;
}

// Rounds up to a multiple of 64, so requests of 65 to 128 bytes all become 128 and can reuse each
// other's blocks.
size_t Rounded(size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

}  // namespace

void* Take(size_t bytes) {
    if (bytes == 0) bytes = 1;
    Region& r = R();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (!r.tried) r.Open();
        const size_t rounded = Rounded(bytes);
        for (size_t i = 0; i < r.free.size(); ++i)
            if (r.free[i].bytes == rounded) {
                void* block = r.free[i].block;
                r.free[i] = r.free.back();
                r.free.pop_back();
                return block;
            }
        if (r.base && static_cast<size_t>(r.end - r.next) >= rounded) {
            void* block = r.next;
            r.next += rounded;
            return block;
        }
    }
    return ::operator new(bytes);
}

// The size is not stored in the block, so bytes must be what Take was given; zero counts as 1 in
// both.
void Give(void* block, size_t bytes) {
    if (!block) return;
    Region& r = R();
    {
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.Holds(block)) {
            r.free.push_back({Rounded(bytes == 0 ? 1 : bytes), block});
            return;
        }
    }
    ::operator delete(block);
}

}  // namespace hop::ParticleMemory
