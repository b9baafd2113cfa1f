// ZQSeqDataResolutn.h -- a sliding window over all channels that measures how well they are separated.
#pragma once

#include <vector>

namespace callplug {

/// The window's resolution is 1 - sumOverlap / sumPositive (0 when nothing is positive): 1 when at
/// every scan only one channel is positive, 0 when the channels overlap completely. The rows are a
/// ring whose first scan is at cursor.
class ZQSeqDataResolutn {
public:
    ZQSeqDataResolutn() = default;
    ~ZQSeqDataResolutn() { cleaning(); }

    void cleaning();
    /// Copies data[c][0 .. n - 1] of numChnls channels; the resolution.
    double init(const double** data, int numChnls, int n);
    /// Puts one scan (numChnls values) in front of the window and drops its last scan; the
    /// resolution. Nothing changes on an empty window.
    double pushAtBegining(const double* values);
    double resolution() const { return sumPositive > 0 ? 1 - sumOverlap / sumPositive : 0.0; }

private:
    /// Adds (sign 1) or removes (sign -1) the sums of ring position i.
    void account(int i, double sign);

    int windowLength = 0;
    int numChnls = 0;
    std::vector<std::vector<double>> rows;
    int cursor = 0;
    double sumPositive = 0.0;
    double sumOverlap = 0.0;
};

} // namespace callplug
