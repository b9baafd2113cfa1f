// ZQSeqDataResolutn.h -- how well the channels are separated in a window of scans that slides toward the run's start.
#pragma once

#include <span>
#include <vector>

namespace seqfit {

/// Resolution of the window: 1 - overlap / total, where total sums the positive samples and
/// overlap each positive sample's overlap min(x_c, m_c) with the largest other channel at its scan
/// (m_c at least 0); 0.0 for a window without signal. The sums are kept running as the window
/// slides. Empty (every count 0) until init.
class ZQSeqDataResolutn {
public:
    ZQSeqDataResolutn() = default;
    ZQSeqDataResolutn(const ZQSeqDataResolutn&) = delete;
    ZQSeqDataResolutn& operator=(const ZQSeqDataResolutn&) = delete;
    ~ZQSeqDataResolutn() { cleaning(); }

    /// Loads scans 0 .. windowLength - 1 of each channel (data[c] must hold them). No channel, no
    /// scan or a null array leaves the object empty: 0.0.
    double init(const double* const* data, int numChannels, int windowLength);
    /// Drops the window's last scan and adds column (one sample per channel) before its first;
    /// an empty object or a column with fewer samples than channels changes nothing.
    double pushAtBegining(std::span<const double> column);

    double resolution() const;

protected:
    void cleaning();

private:
    /// Positive overlap of channel c's sample at position p with the other channels there.
    double overlapAt(int c, int p) const;

    int windowLength = 0;
    int numChannels = 0;
    std::vector<std::vector<double>> samples;
    int head = 0;
    double totalSignal = 0.0;
    double overlapSignal = 0.0;
};

} // namespace seqfit
