#pragma once
// Frame-time statistics without allocation: a histogram in 0.1 ms bins up to 100 ms.

#include <array>
#include <cstdint>
#include <string>

namespace hop {

class FrameStats {
public:
    void Add(double seconds);
    int64_t Count() const { return count_; }
    double MeanMs() const { return count_ ? sum_ * 1000.0 / static_cast<double>(count_) : 0; }
    double MaxMs() const { return max_ * 1000.0; }
    // The smallest time that fraction q (0..1) of the frames did not exceed, to 0.1 ms.
    double PercentileMs(double q) const;
    // Frames longer than limit seconds.
    int64_t Over(double limitSeconds) const;
    // "mean 16.7 ms, 99th percentile 17.1 ms, longest 18.0 ms over 600 frames"
    std::string Summary() const;

private:
    static constexpr int kBins = 1000;
    std::array<int64_t, kBins + 1> bins_{};
    int64_t count_ = 0;
    double sum_ = 0;
    double max_ = 0;
};

}  // namespace hop
