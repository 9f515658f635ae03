#include "platform/engine/HeapRoom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags line of the mapping that holds address a, from /proc/self/smaps.
std::string FlagsOfMappingAt(uintptr_t a) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &lo, &hi) == 2) inside = lo <= a && a < hi;
        else if (inside && line.rfind("VmFlags:", 0) == 0) return line;
    }
    return "";
}

// The room is where the heap goes on: asked of the kernel as huge pages, handed out by the next
// allocations, written through without harm, and set aside once only.
TEST(HeapRoom, TheNextAllocationsAreCutFromAHugePageRoom) {
    const hop::HeapRoom room = hop::PrepareHeapRoom();
    if (room.begin == room.end) GTEST_SKIP() << "no glibc heap here, or the kernel has no huge pages";
    EXPECT_EQ(room.begin % (2u << 20), 0u);
    EXPECT_EQ(room.end - room.begin, 2u << 20);
    EXPECT_NE(FlagsOfMappingAt(room.begin).find(" hg"), std::string::npos) << FlagsOfMappingAt(room.begin);

    // Larger than any free block a test program's heap keeps, smaller than a block mapped on its own.
    constexpr std::size_t kBlock = 120 << 10;
    char* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    const uintptr_t at = reinterpret_cast<uintptr_t>(block);
    EXPECT_GE(at, room.begin);
    EXPECT_LE(at + kBlock, room.end);
    std::memset(block, 0x5a, kBlock);
    std::free(block);

    const hop::HeapRoom again = hop::PrepareHeapRoom();
    EXPECT_EQ(again.begin, again.end);
}

}  // namespace
