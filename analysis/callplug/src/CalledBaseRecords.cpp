// CalledBaseRecords.cpp -- the plug-in's report of a sample's called bases as host records.
#include <callplug/CalledBaseRecords.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace callplug {

namespace {

PeakRecord peakRecord(const ZQBase& base, int j)
{
    PeakRecord r{};
    const ZQPeakSequen& peak = base.getPeak(j);
    const int code = peak.getChnl();
    const double loc = peak.getLocatn();
    r.traceCode = code;
    r.probability = static_cast<float>(base.getProbability(j));
    r.location = static_cast<float>(loc);
    if (code >= 0 && code <= 3) {
        const double sigma = peak.getSigma();
        r.startPnt = peak.getStartPnt();
        r.locMinusSigma = static_cast<float>(loc - sigma);
        r.locPlusSigma = static_cast<float>(loc + sigma);
        r.endPnt = peak.getEndPnt();
        r.height = static_cast<float>(peak.getHeight());
        r.peakBase = static_cast<float>(peak.getBase());
        r.area = static_cast<float>(peak.getHeight() * sigma * 2.5066283);
    } else {
        // An inserted base has no dye peak: only its place is known.
        const int at = static_cast<int>(std::trunc(loc));
        r.startPnt = at;
        r.locMinusSigma = r.location;
        r.locPlusSigma = r.location;
        r.endPnt = at + 1;
    }
    return r;
}

} // namespace

void CalledBaseRecords::build(const ZQBaseList& list, const char* baseOrder)
{
    const int n = list.getNumBases();
    // make_unique value-initialises: every record starts zeroed, padding and spare bytes included.
    std::unique_ptr<CalledBaseRecord[]> records = std::make_unique<CalledBaseRecord[]>(n);
    // One block holds the peak records of all bases: a block per base cost more than its records.
    std::size_t total = 0;
    int i = 0;
    for (const ZQBase* b = list.firstBasePnter(1); b && i < n; b = b->pnterToNext(1), ++i)
        total += static_cast<std::size_t>(std::max(b->getNumPeaks(), 0));
    std::unique_ptr<PeakRecord[]> peaks = std::make_unique<PeakRecord[]>(total);
    PeakRecord* next = peaks.get();
    i = 0;
    for (const ZQBase* b = list.firstBasePnter(1); b && i < n; b = b->pnterToNext(1), ++i) {
        CalledBaseRecord& r = records[i];
        const int numPeaks = b->getNumPeaks();
        r.letter = b->getNucleotideCode(baseOrder);
        r.numPeaks = numPeaks;
        r.confidence = static_cast<float>((b->getConfidence() + 1.0) / 2.0);
        for (int j = 0; j < numPeaks; ++j) {
            next[j] = peakRecord(*b, j);
            const int code = b->getTraceCode(j);
            if (code >= 0 && code <= 3)
                r.probability[code] = static_cast<float>(b->getProbability(j));
        }
        r.peaks = next;
        next += std::max(numPeaks, 0);
    }
    m_records = std::move(records);
    m_peaks = std::move(peaks);
    m_count = n;
}

void CalledBaseRecords::clear()
{
    m_peaks.reset();
    m_records.reset();
    m_count = 0;
}

} // namespace callplug
