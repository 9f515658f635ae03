#include "support/AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
// HOPLINE_ALLOC_TRACE=1: each counted allocation also writes its call stack to stderr (module and
// offset per frame; `addr2line -f -C -e MODULE OFFSET` names them), to find what allocates.
bool g_trace = false;
thread_local bool t_inTrace = false;

void Trace() {
    if (t_inTrace) return;
    t_inTrace = true;
    void* frames[24];
    int n = backtrace(frames, 24);
    static const char kLine[] = "-- allocation\n";
    ssize_t ignored = write(2, kLine, sizeof kLine - 1);
    (void)ignored;
    backtrace_symbols_fd(frames, n, 2);
    t_inTrace = false;
}

inline void Count() {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_trace) Trace();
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
    static const bool trace = [] {
        const char* v = std::getenv("HOPLINE_ALLOC_TRACE");
        if (v && *v && *v != '0') {
            void* warm[1];
            backtrace(warm, 1);  // loads the unwinder now, not inside a counted allocation
            return true;
        }
        return false;
    }();
    g_trace = trace;
    g_allocations = 0;
    g_counting = true;
}

long AllocationCounter::Stop() {
    g_counting = false;
    return g_allocations.load();
}

}  // namespace hoptest
