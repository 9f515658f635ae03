#pragma once
// Room on huge pages for the heap a process builds its first scene in.
//
// A fresh 4 KB page costs a page fault (about 2 us on a virtual machine) when first written; a start
// writes about a megabyte of heap. PrepareHeapRoom grows the heap so that the next allocations fall in
// a 2 MB-aligned stretch the kernel is asked to back with transparent huge pages: one fault for 2 MB
// instead of 512. The bytes between the old top of the heap and the aligned stretch stay allocated
// (address space only, never written). Where the kernel gives no huge pages the stretch is plain heap.

#include <cstddef>
#include <cstdint>

namespace hop {

// The stretch set aside, [begin, end), or empty.
struct HeapRoom {
    uintptr_t begin = 0;
    uintptr_t end = 0;
};

// Call once, as early as the process allows (a program's first constructor). Only the glibc heap on
// Linux, and not under the sanitizers (which bring their own allocator); elsewhere it does nothing and
// gives an empty room. malloc keeps its thresholds fixed from then on: blocks from 128 KB up are
// mapped on their own, as before, and a freed top of the heap is kept up to 16 MB.
HeapRoom PrepareHeapRoom();

}  // namespace hop
