/*
 * Sorts frame times into fixed bins and answers percentile and limit queries by walking them, so
 * memory stays constant however many frames are added.
 */
#include "platform/render/FrameStats.h"

#include <algorithm>
#include <cstdio>

namespace hop {

void FrameStats::Add(double s) {
    // 0.01675 s gives 167.5 and so bin 167; times of 100 ms and more share the last bin.
    int bin = std::clamp(static_cast<int>(s * 10000.0), 0, kBins);
    ++bins_[static_cast<size_t>(bin)];
    ++count_;
    sum_ += s;
    max_ = std::max(max_, s);
}

double FrameStats::PercentileMs(double q) const {
    if (!count_) return 0;
    // Rounds up to a whole frame: q 0.99 of 250 frames is 247.5, so 248 are needed. The bin's
    // upper edge is returned.
    int64_t need = static_cast<int64_t>(q * static_cast<double>(count_) + 0.999999);
    int64_t seen = 0;
    for (int i = 0; i <= kBins; ++i) {
        seen += bins_[static_cast<size_t>(i)];
        if (seen >= need) return (i + 1) * 0.1;
    }
    return kBins * 0.1;
}

int64_t FrameStats::Over(double limit) const {
    int first = std::clamp(static_cast<int>(limit * 10000.0) + 1, 0, kBins);
    int64_t n = 0;
    for (int i = first; i <= kBins; ++i) n += bins_[static_cast<size_t>(i)];
    return n;
}

std::string FrameStats::Summary() const {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "mean %.2f ms, median %.1f ms, 99th percentile %.1f ms, longest %.1f ms over %lld frames", MeanMs(),
                  PercentileMs(0.5), PercentileMs(0.99), MaxMs(), static_cast<long long>(count_));
    return buf;
}

}  // namespace hop
