// SeparationWindow.h -- how well the channels are separated in a window of scans that slides
// toward the run's start; both callers cut a messy end of the run with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace callkernel {

/// Where the generations part: both sum the same samples, but the loaded window in another order,
/// which rounds differently in the last bits; and the sums kept running can drift a little below
/// 0, which the newer generation reads as no signal and the older one still divides by.
struct SeparationSums {
    /// The loaded window summed channel by channel (older), else scan by scan (newer).
    bool channelByChannel = false;
    /// Resolution 0 only for a positive sum of exactly 0 (older), else for any sum not above 0.
    bool signalUnlessZero = false;
};

/// Resolution of the window: 1 - overlap / total, where total sums the positive samples and
/// overlap each positive sample's overlap min(x_c, m_c) with the largest other channel at its scan
/// (m_c at least 0); 1 when at every scan only one channel is positive, 0 when the channels overlap
/// completely or there is no signal. The rows are a ring whose first scan is at head. Empty (every
/// count 0) until init.
class SeparationWindow {
public:
    explicit SeparationWindow(SeparationSums gen = {}) : gen(gen) { }
    SeparationWindow(const SeparationWindow&) = delete;
    SeparationWindow& operator=(const SeparationWindow&) = delete;

    /// Loads scans 0 .. windowLength - 1 of each channel (data[c] must hold them); the resolution.
    /// No channel, no scan or a null array leaves the window empty: 0.0.
    double init(const double* const* data, int numChannels, int windowLength)
    {
        clear();
        if (!data || numChannels < 1 || windowLength < 1)
            return 0.0;
        for (int c = 0; c < numChannels; ++c)
            if (!data[c])
                return 0.0;
        length = windowLength;
        channels = numChannels;
        rows.assign(static_cast<std::size_t>(channels),
                    std::vector<double>(static_cast<std::size_t>(length)));
        for (int c = 0; c < channels; ++c)
            std::copy(data[c], data[c] + length, row(c).begin());
        if (gen.channelByChannel) {
            for (int c = 0; c < channels; ++c)
                for (int p = 0; p < length; ++p)
                    add(c, p, 1.0);
        } else {
            for (int p = 0; p < length; ++p)
                for (int c = 0; c < channels; ++c)
                    add(c, p, 1.0);
        }
        return resolution();
    }

    /// Drops the window's last scan and puts column (one sample per channel) before its first; the
    /// resolution. An empty window or a column with fewer samples than channels changes nothing.
    double pushAtBegining(std::span<const double> column)
    {
        if (length == 0 || column.size() < static_cast<std::size_t>(channels))
            return resolution();
        // The position before the head holds the window's last scan.
        const int p = head == 0 ? length - 1 : head - 1;
        for (int c = 0; c < channels; ++c)
            add(c, p, -1.0);
        head = p;
        for (int c = 0; c < channels; ++c)
            row(c)[static_cast<std::size_t>(p)] = column[static_cast<std::size_t>(c)];
        for (int c = 0; c < channels; ++c)
            add(c, p, 1.0);
        return resolution();
    }

    double resolution() const
    {
        const bool none = gen.signalUnlessZero ? totalSignal == 0.0 : !(totalSignal > 0.0);
        return none ? 0.0 : 1.0 - overlapSignal / totalSignal;
    }

    int numChannels() const { return channels; }

    /// Forgets the window: empty again.
    void clear()
    {
        rows.clear();
        length = 0;
        channels = 0;
        head = 0;
        totalSignal = 0.0;
        overlapSignal = 0.0;
    }

private:
    std::vector<double>& row(int c) { return rows[static_cast<std::size_t>(c)]; }
    double at(int c, int p) const { return rows[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)]; }

    /// Adds (sign 1) or removes (sign -1) channel c's share of the sums at ring position p.
    void add(int c, int p, double sign)
    {
        const double v = at(c, p);
        if (v > 0.0)
            totalSignal += sign * v;
        double other = 0.0;
        for (int d = 0; d < channels; ++d)
            if (d != c)
                other = std::max(other, at(d, p));
        const double overlap = std::min(v, other);
        if (overlap > 0.0)
            overlapSignal += sign * overlap;
    }

    SeparationSums gen;
    int length = 0;
    int channels = 0;
    std::vector<std::vector<double>> rows;
    int head = 0;
    double totalSignal = 0.0;
    double overlapSignal = 0.0;
};

} // namespace callkernel
