// ZQSeqDataResolutn.cpp -- the channel-separation window of the band filter's end cut.
#include <callplug/ZQSeqDataResolutn.h>

#include <algorithm>

namespace callplug {

void ZQSeqDataResolutn::cleaning()
{
    rows.clear();
}

// Adds scan slot i to the two running sums with sign 1, or takes it out with -1. The overlap
// counts each channel's value up to the largest of the others, so values 5, 3, 0, 0 give 8 to the
// positive sum and 3 + 3 = 6 to the overlap.
void ZQSeqDataResolutn::account(int i, double sign)
{
    for (int c = 0; c < numChnls; ++c) {
        const double v = rows[c][i];
        if (v > 0)
            sumPositive += sign * v;
        // Starting at zero keeps the overlap at nothing where no other channel is positive.
        double other = 0.0;
        for (int d = 0; d < numChnls; ++d)
            if (d != c)
                other = std::max(other, rows[d][i]);
        const double o = std::min(v, other);
        if (o > 0)
            sumOverlap += sign * o;
    }
}

double ZQSeqDataResolutn::init(const double** data, int chnls, int n)
{
    cleaning();
    windowLength = std::max(n, 0);
    numChnls = std::max(chnls, 0);
    cursor = 0;
    sumPositive = sumOverlap = 0.0;
    rows.assign(static_cast<std::size_t>(numChnls),
                std::vector<double>(static_cast<std::size_t>(windowLength)));
    // Each channel must supply at least windowLength samples.
    for (int c = 0; c < numChnls; ++c)
        std::copy(data[c], data[c] + windowLength, rows[c].begin());
    for (int i = 0; i < windowLength; ++i)
        account(i, 1.0);
    return resolution();
}

double ZQSeqDataResolutn::pushAtBegining(const double* values)
{
    if (windowLength == 0)
        return resolution();
    // The position before the cursor holds the window's last scan.
    const int last = cursor == 0 ? windowLength - 1 : cursor - 1;
    // The oldest scan must leave the sums before its slot is overwritten, since account reads the
    // stored rows.
    account(last, -1.0);
    // Stepping back avoids moving samples: with four scans and the cursor at 0, the new scan goes
    // into slot 3 and the window then reads 3, 0, 1, 2.
    cursor = last;
    for (int c = 0; c < numChnls; ++c)
        rows[c][cursor] = values[c];
    account(cursor, 1.0);
    return resolution();
}

} // namespace callplug
