#include "support/AllocationCounter.h"

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
inline void Count() {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#ifndef HOPLINE_SANITIZE
extern "C" {
void* malloc(size_t n) {
    Count();
    return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
    Count();
    return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
    Count();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}
#endif

namespace hoptest {

bool AllocationCounter::Available() {
#ifdef HOPLINE_SANITIZE
    return false;
#else
    return true;
#endif
}

void AllocationCounter::Start() {
    g_allocations = 0;
    g_counting = true;
}

long AllocationCounter::Stop() {
    g_counting = false;
    return g_allocations.load();
}

}  // namespace hoptest
