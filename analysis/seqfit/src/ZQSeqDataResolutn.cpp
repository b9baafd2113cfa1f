// ZQSeqDataResolutn.cpp -- the sliding measure of channel separation.
#include <seqfit/ZQSeqDataResolutn.h>

#include <algorithm>

namespace seqfit {

// A zero windowLength also marks the object as empty, which makes pushAtBegining leave it alone.
void ZQSeqDataResolutn::cleaning()
{
    samples.clear();
    windowLength = 0;
    numChannels = 0;
    head = 0;
    totalSignal = 0.0;
    overlapSignal = 0.0;
}

// Channels at 8 and 2 in one column give total 10 and overlap 2 + 2, so 0.6; equal channels give
// 0.
double ZQSeqDataResolutn::resolution() const
{
    return totalSignal == 0.0 ? 0.0 : 1.0 - overlapSignal / totalSignal;
}

// The overlap is the smaller of channel c and the highest other channel at slot p. With a single
// channel m stays 0.
double ZQSeqDataResolutn::overlapAt(int c, int p) const
{
    double m = 0.0;
    for (int d = 0; d < numChannels; ++d)
        if (d != c)
            m = std::max(m, samples[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)]);
    return std::min(samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)], m);
}

// Clears first, so refused input leaves an empty window. Each data[c] must hold windowLength_
// samples, which are copied.
double ZQSeqDataResolutn::init(const double* const* data, int numChannels_, int windowLength_)
{
    cleaning();
    if (!data || numChannels_ < 1 || windowLength_ < 1)
        return 0.0;
    for (int c = 0; c < numChannels_; ++c)
        if (!data[c])
            return 0.0;
    windowLength = windowLength_;
    numChannels = numChannels_;
    samples.assign(static_cast<std::size_t>(numChannels),
                   std::vector<double>(static_cast<std::size_t>(windowLength)));
    // All channels are filled before any sum, because overlapAt reads across them.
    for (int c = 0; c < numChannels; ++c)
        std::copy(data[c], data[c] + windowLength, samples[static_cast<std::size_t>(c)].begin());
    for (int c = 0; c < numChannels; ++c)
        for (int j = 0; j < windowLength; ++j) {
            const double v = samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(j)];
            if (v > 0.0)
                totalSignal += v;
            const double ov = overlapAt(c, j);
            if (ov > 0.0)
                overlapSignal += ov;
        }
    return resolution();
}

// The window is a ring: the new column overwrites the oldest slot, just before head, and the sums
// are adjusted for that column alone. With length 5 and head 0 it goes to slot 4, the next to slot
// 3. A short column changes nothing.
double ZQSeqDataResolutn::pushAtBegining(std::span<const double> column)
{
    if (windowLength == 0 || static_cast<int>(column.size()) < numChannels)
        return resolution();
    const int p = head == 0 ? windowLength - 1 : head - 1;
    // The old column must leave both sums before it is overwritten, under the same positive-only
    // tests that added it.
    for (int c = 0; c < numChannels; ++c) {
        const double v = samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)];
        if (v > 0.0)
            totalSignal -= v;
        const double ov = overlapAt(c, p);
        if (ov > 0.0)
            overlapSignal -= ov;
    }
    head = p;
    // Every channel is written before the overlaps are taken, or new samples would be compared
    // with old ones.
    for (int c = 0; c < numChannels; ++c)
        samples[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] =
            column[static_cast<std::size_t>(c)];
    for (int c = 0; c < numChannels; ++c) {
        const double v = column[static_cast<std::size_t>(c)];
        if (v > 0.0)
            totalSignal += v;
        const double ov = overlapAt(c, p);
        if (ov > 0.0)
            overlapSignal += ov;
    }
    return resolution();
}

} // namespace seqfit
