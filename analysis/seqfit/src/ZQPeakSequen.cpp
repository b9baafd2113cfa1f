// ZQPeakSequen.cpp -- the mobility-shift move of a candidate peak.
#include <seqfit/adapter/ZQPeakSequen.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace seqfit {

namespace {

double sampleOr(const traceanl::ZQTrace& trace, int scan)
{
    if (scan < 0 || scan >= trace.getNumData())
        return std::numeric_limits<double>::infinity();
    return trace[scan];
}

// Of the scans p - k and p - (k + 1), the lower one; a tie goes to p - (k + 1).
int movedEnd(const traceanl::ZQTrace& trace, int p, int k)
{
    const int a = p - k;
    const int b = p - (k + 1);
    return sampleOr(trace, a) < sampleOr(trace, b) ? a : b;
}

} // namespace

void ZQPeakSequen::mobShiftCorrection(double shift, const traceanl::ZQTrace& trace, int)
{
    if (!std::isfinite(shift))
        return;
    setLocatn(getLocatn() - shift);
    const double limit = static_cast<double>(std::numeric_limits<int>::max() / 2);
    int k = static_cast<int>(std::clamp(std::trunc(shift), -limit, limit));
    if (shift < 0)
        --k;
    setStartPnt(movedEnd(trace, getStartPnt(), k));
    setEndPnt(movedEnd(trace, getEndPnt(), k));
    setLocatn(std::clamp(getLocatn(), static_cast<double>(std::min(getStartPnt(), getEndPnt())),
                         static_cast<double>(std::max(getStartPnt(), getEndPnt()))));
}

} // namespace seqfit
