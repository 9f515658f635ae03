// Bullet's heap: every allocation Bullet makes (shapes, broadphase proxies, pair and manifold arrays,
// solver pools, predictive contacts, which it frees and makes again each step) comes from free lists
// by power-of-two size, with room for a fixed number of blocks of each size set aside before the first
// scene; a freed block goes back to its list, never to the heap. So a step, a contact or a collider
// switched on or off in play allocates nothing once the room holds what the level needs at its peak.
// Bullet runs on the engine's one thread.

#include <LinearMath/btAlignedAllocator.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/engine/Engine.h"

namespace hop {

// Under the sanitizers Bullet keeps the plain heap, where they see each block.
#ifndef HOPLINE_SANITIZE
namespace {

constexpr int kMinShift = 5;         // 32-byte blocks
constexpr int kMaxShift = 20;        // 1 MB; larger blocks go straight to the heap
constexpr std::size_t kHeader = 16;  // keeps the block 16-aligned for Bullet's own alignment
constexpr uint32_t kDirect = 0xffffffffu;

struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_free[kMaxShift + 1] = {};
// Blocks of each size not yet handed out: a stretch of one region, taken from the front.
struct Room {
    char* next = nullptr;
    char* end = nullptr;
};
Room g_room[kMaxShift + 1];

int ShiftFor(std::size_t n) {
    int s = kMinShift;
    while ((std::size_t{1} << s) < n) ++s;
    return s;
}

void* Alloc(std::size_t size) {
    const std::size_t need = size + kHeader;
    const int s = ShiftFor(need);
    char* block;
    if (s > kMaxShift) {
        block = static_cast<char*>(std::malloc(need));
        if (!block) return nullptr;
        *reinterpret_cast<uint32_t*>(block) = kDirect;
    } else {
        if (FreeBlock* b = g_free[s]) {
            g_free[s] = b->next;
            block = reinterpret_cast<char*>(b);
        } else if (Room& r = g_room[s]; r.next != r.end) {
            block = r.next;
            r.next += std::size_t{1} << s;
        } else {
            block = static_cast<char*>(std::malloc(std::size_t{1} << s));
            if (!block) return nullptr;
        }
        *reinterpret_cast<uint32_t*>(block) = static_cast<uint32_t>(s);
    }
    return block + kHeader;
}

void Free(void* p) {
    if (!p) return;
    char* block = static_cast<char*>(p) - kHeader;
    const uint32_t s = *reinterpret_cast<uint32_t*>(block);
    if (s == kDirect) {
        std::free(block);
        return;
    }
    auto* b = reinterpret_cast<FreeBlock*>(block);
    b->next = g_free[s];
    g_free[s] = b;
}

// Blocks kept per size: small ones for shapes, proxies, collision algorithms and contact manifolds
// (Bullet's own pools of those hold one each: PhysicsWorld.cpp), a few large ones for the arrays that
// double as contacts and pairs grow.
constexpr std::size_t RoomFor(int s) { return std::size_t{s <= 10 ? 512u : s <= 13 ? 32u : 8u} << s; }

// Before the first scene: one region for all of them, carved on demand. Nothing in it is written until
// a block is handed out, so the start does not touch the pages of blocks no level has used yet (the
// region is large enough for the heap to map it fresh).
void Fill() {
    std::size_t total = 0;
    for (int s = kMinShift; s <= 16; ++s) total += RoomFor(s);
    char* at = static_cast<char*>(std::malloc(total));
    if (!at) return;
    for (int s = kMinShift; s <= 16; ++s) {
        g_room[s] = {at, at + RoomFor(s)};
        at += RoomFor(s);
    }
}

// Installed before anything can make a Bullet object (static start-up), so every block Bullet frees
// came from here.
const bool kInstalled = [] {
    btAlignedAllocSetCustom(&Alloc, &Free);
    return true;
}();
const StartupRegistrar kFill(StartupPhase::BeforeSceneLoad, &Fill);

}  // namespace
#endif

}  // namespace hop
