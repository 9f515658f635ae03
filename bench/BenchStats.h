#pragma once
// Figures the benchmarks share: the median of runs, and this thread's CPU time (the cost per core,
// whatever else the shared machine runs; wall time would count the waits for a core).

#include <time.h>

#include <algorithm>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace bench
