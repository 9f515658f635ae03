#pragma once
// Room for particle lists. A system reserves room for its most particles when it is made, which is
// far more than most effects ever use; taken from the heap, every such block made the heap grow and
// touched a fresh page for its bookkeeping while the level was built. These blocks come from one
// region of address space taken once and left untouched, so a page is made only when particles first
// reach it. A freed block is kept for the next block of its size; when the region is used up, or where
// there is no such region (the browser build), blocks come from the heap.

#include <cstddef>
#include <new>

namespace hop {

namespace ParticleMemory {
void* Take(size_t bytes);
void Give(void* block, size_t bytes);
}  // namespace ParticleMemory

template <class T>
struct ParticleAllocator {
    using value_type = T;
    static_assert(alignof(T) <= alignof(std::max_align_t));
    ParticleAllocator() = default;
    template <class U>
    ParticleAllocator(const ParticleAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(ParticleMemory::Take(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { ParticleMemory::Give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ParticleAllocator<U>&) const {
        return true;
    }
};

}  // namespace hop
