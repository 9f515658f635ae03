#pragma once
// Counts heap allocations (malloc, calloc, realloc; operator new ends in malloc) between Start and
// Stop. Linking this in interposes the allocator for the whole test program; it counts nothing
// while stopped. Not available under the sanitizers, which bring their own allocator.

namespace hoptest {

class AllocationCounter {
public:
    static bool Available();
    static void Start();
    // Stops counting and returns the allocations since Start.
    static long Stop();
};

}  // namespace hoptest
