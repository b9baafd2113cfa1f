// ZQCapSequen.cpp -- construction of the base caller's capillary and its shared state.
#include <seqfit/ZQCapSequen.h>

namespace seqfit {

ZQCapSequen::ZQCapSequen() : traceanl::ZQCap(4) { }

ZQCapSequen::ZQCapSequen(int numChnls, int numScans, double** data, double rate)
    : traceanl::ZQCap(numChnls, numScans, data, rate), seqEndPnt(numScans - 1), rawSignalStartPnt(0),
      rawSignalEndPnt(numScans - 1)
{ }

ZQCapSequen::~ZQCapSequen() = default;

double ZQCapSequen::getNormalizedLocatn(double scan) const
{
    if (seqEndPnt <= signalStartPnt)
        return -2.0;
    return (scan - signalStartPnt) * 2 / (seqEndPnt - signalStartPnt) - 1;
}

} // namespace seqfit
