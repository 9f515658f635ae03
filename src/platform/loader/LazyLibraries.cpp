#include "platform/loader/LazyLibraries.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if HOPLINE_LAZY_LIBRARIES

namespace {

// One function's entry, written by the trampolines' assembly (64 bytes each, in their own section):
// the resolved address (null until the first call), the library and the name.
struct Entry {
    std::atomic<void*> function;
    int32_t library;
    char name[52];
};
static_assert(sizeof(Entry) == 64 && std::atomic<void*>::is_always_lock_free);

struct Library {
    const char* file;
    std::atomic<void*> handle{nullptr};
};

// The runtime names (sonames) of the libraries the build's pkg-config found.
Library g_libraries[] = {
    {HOPLINE_SONAME_SDL}, {HOPLINE_SONAME_IMAGE}, {HOPLINE_SONAME_FONT}, {HOPLINE_SONAME_CURL}, {HOPLINE_SONAME_STB}};
constexpr int kLibraries = sizeof(g_libraries) / sizeof(g_libraries[0]);

void* Open(int library, std::string& error) {
    if (library < 0 || library >= kLibraries) {
        error = "no such library";
        return nullptr;
    }
    Library& l = g_libraries[library];
    if (void* h = l.handle.load(std::memory_order_acquire)) return h;
    // Two threads may get here at once: dlopen gives both the same handle.
    void* h = dlopen(l.file, RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        error = std::string(l.file) + " cannot be loaded: " + (e ? e : "not found");
        return nullptr;
    }
    l.handle.store(h, std::memory_order_release);
    return h;
}

void* Find(const Entry& e, std::string& error) {
    void* h = Open(e.library, error);
    if (!h) return nullptr;
    void* f = dlsym(h, e.name);
    if (!f) error = std::string(g_libraries[e.library].file) + " lacks " + e.name;
    return f;
}

}  // namespace

extern "C" {
// The entries' section, bounded by the linker.
extern Entry __start_hop_lazy_entries[] __attribute__((visibility("hidden")));
extern Entry __stop_hop_lazy_entries[] __attribute__((visibility("hidden")));

// Called by a trampoline the first time (LazySymbols.S): the function's address, also kept in its
// entry. A program whose library is missing cannot go on: it says which and exits as the dynamic
// loader would have at start-up.
__attribute__((visibility("hidden"))) void* hop_lazy_resolve(Entry* e) noexcept {
    std::string error;
    void* f = Find(*e, error);
    if (!f) {
        std::fprintf(stderr, "hopline: %s (needed for %s)\n", error.c_str(), e->name);
        _exit(127);
    }
    e->function.store(f, std::memory_order_release);
    return f;
}
}

namespace hop::LazyLibraries {

bool Lazy() { return true; }

bool Load(Library library, std::string& error) { return Open(static_cast<int>(library), error) != nullptr; }

bool Loaded(Library library) {
    return g_libraries[static_cast<int>(library)].handle.load(std::memory_order_acquire) != nullptr;
}

bool ResolveAll(std::string& error) {
    for (Entry* e = __start_hop_lazy_entries; e < __stop_hop_lazy_entries; ++e)
        if (!Find(*e, error)) return false;
    return true;
}

}  // namespace hop::LazyLibraries

#else

namespace hop::LazyLibraries {

bool Lazy() { return false; }
bool Load(Library, std::string&) { return true; }
bool Loaded(Library) { return true; }
bool ResolveAll(std::string&) { return true; }

}  // namespace hop::LazyLibraries

#endif
