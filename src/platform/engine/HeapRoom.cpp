#include "platform/engine/HeapRoom.h"

#if defined(__linux__) && defined(__GLIBC__) && !defined(HOPLINE_SANITIZE) && !defined(__EMSCRIPTEN__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#define HOP_HEAP_ROOM 1
#endif

namespace hop {

#ifdef HOP_HEAP_ROOM
namespace {

constexpr uintptr_t kHuge = uintptr_t{2} << 20;
// One huge page: the start scene's heap is about a megabyte. The heap ends just past it, so that larger
// reserved rooms (Bullet's) are still mapped on their own, unwritten.
constexpr uintptr_t kRoom = kHuge;
// Keeps the block's own header, written before the kernel is asked, out of the aligned stretch.
constexpr uintptr_t kMargin = uintptr_t{64} << 10;
// malloc's chunk header ahead of the bytes it hands out.
constexpr uintptr_t kChunkHeader = 2 * sizeof(size_t);

void* g_filler = nullptr;

}  // namespace
#endif

HeapRoom PrepareHeapRoom() {
#ifdef HOP_HEAP_ROOM
    if (g_filler) return {};
    // A freed top of the heap is kept up to 16 MB (the room is never given back); the one large block
    // below comes from the heap, not from a mapping of its own.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    mallopt(M_MMAP_THRESHOLD, 8 << 20);
    // The next block starts where the top of the heap does (its free tail, up to the break), once malloc
    // has made its own first block (the thread's cache), which a first call may be about to.
    void* volatile first = std::malloc(1);  // volatile: kept, not folded away with its free
    const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
    const uintptr_t expected = top + kChunkHeader;
    const uintptr_t begin = (expected + kMargin + kHuge - 1) & ~(kHuge - 1);
    // Past the room by a little, so that the header malloc writes after the block lands beyond it.
    const std::size_t size = begin - expected + kRoom + 4 * kChunkHeader;
    char* block = static_cast<char*>(std::malloc(size));
    // Blocks from 128 KB up are mapped on their own once the top of the heap cannot hold them, as under
    // malloc's first threshold; fixed now.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    std::free(first);
    if (!block) return {};
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    if (at != expected || madvise(reinterpret_cast<void*>(begin), kRoom, MADV_HUGEPAGE) != 0) {
        std::free(block);
        return {};
    }
    // Shrunk in place to end where the room begins: the rest goes back to the top of the heap, which the
    // next allocations are cut from. The part kept is address space only.
    g_filler = std::realloc(block, begin - at + kChunkHeader - sizeof(size_t));
    return {begin, begin + kRoom};
#else
    return {};
#endif
}

}  // namespace hop
