// ZQCapSequen.cpp -- construction of the base caller's capillary and its shared state.
#include <seqfit/adapter/ZQCapSequen.h>

namespace seqfit {

ZQCapSequen::ZQCapSequen() : traceanl::ZQCap(4) { }

ZQCapSequen::ZQCapSequen(int numChnls, int numScans, double** data, double rate)
    : traceanl::ZQCap(numChnls, numScans, data, rate), seqEndPnt(numScans - 1), rawSignalStartPnt(0),
      rawSignalEndPnt(numScans - 1)
{ }

ZQCapSequen::ZQCapSequen(const ZQCapSequen& other)
    : traceanl::ZQCap(other), seqEndPnt(other.seqEndPnt), rawSignalStartPnt(other.rawSignalStartPnt),
      rawSignalEndPnt(other.rawSignalEndPnt)
{ }

ZQCapSequen& ZQCapSequen::operator=(const ZQCapSequen& other)
{
    if (this == &other)
        return *this;
    traceanl::ZQCap::operator=(other);
    baseList = other.baseList; // copies nothing: the bases stay the target's
    normalizedHeight = other.normalizedHeight;
    seqEndPnt = other.seqEndPnt;
    rawSignalStartPnt = other.rawSignalStartPnt;
    rawSignalEndPnt = other.rawSignalEndPnt;
    // The samples were replaced without a write the generations see.
    widthModelKept = false;
    eventTape.complete = false;
    return *this;
}

ZQCapSequen::~ZQCapSequen() = default;

void ZQCapSequen::setSignalEndPnt(int e)
{
    traceanl::ZQCap::setSignalEndPnt(e);
    if (e < seqEndPnt || seqEndPnt <= 0)
        seqEndPnt = e;
}

double ZQCapSequen::getNormalizedLocatn(double scan) const
{
    if (seqEndPnt <= signalStartPnt)
        return -2.0;
    return (scan - signalStartPnt) * 2 / (seqEndPnt - signalStartPnt) - 1;
}

} // namespace seqfit
