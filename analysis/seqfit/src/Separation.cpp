// Separation.cpp -- the middle steps: spectral separation, envelope normalisation and the band filter.
#include <seqfit/adapter/ZQCapSequen.h>

#include <callkernel/PeakWidth.h>
#include <callkernel/SignalStart.h>
#include <callkernel/SpacingPassEnds.h>
#include <callkernel/TraceCleanup.h>

#include <traceanl/ZQSpecSepTable.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace seqfit {

int ZQCapSequen::specSep(const char* fileName)
{
    return specSep(fileName, nullptr);
}

// Estimates the separation from the data. If that fails, each trace has its baseline removed and
// the estimate is tried once more; the baseline change stays even when the second try fails too.
// The clean-up runs only after a success.
int ZQCapSequen::specSep(const char* fileName, float** matrixOut)
{
    if (!clampRange())
        return 0;
    int ok = traceanl::ZQCap::specSep(0.025000001, fileName, matrixOut, 4.0000001, 1);
    if (!ok) {
        for (int c = 0; c < numTraces; ++c)
            traces[c].deBaselineSeq();
        ok = traceanl::ZQCap::specSep(0.025000001, fileName, matrixOut, 4.0000001, 1);
    }
    if (ok)
        postSpecSepTreatment();
    return ok;
}

// With useStored zero this is the estimating overload without a file name. Otherwise the stored
// table is applied, and copied out first if matrix is given, which then needs numTraces rows of
// numTraces floats.
int ZQCapSequen::specSep(float** matrix, int useStored)
{
    if (!useStored)
        return specSep(nullptr, matrix);
    if (!clampRange() || !sysSpecSepTable)
        return 0;
    const traceanl::ZQSpecSepTable& table = *sysSpecSepTable;
    if (matrix)
        for (int i = 0; i < numTraces; ++i)
            for (int j = 0; j < numTraces; ++j)
                matrix[i][j] = static_cast<float>(table(i, j));
    traceanl::ZQCap::specSep(table);
    return 0;
}

void ZQCapSequen::postSpecSepTreatment()
{
    deAnomalousNegativePeaks(1);
    deBaseline(50);
    deAnomalousHighPk();
    deAnomalousNegativePeaks(0);
    deAnomalousHighPkAtBeginning();
}

void ZQCapSequen::deAnomalousHighPkAtBeginning()
{
    const int latest = callkernel::latestFallAfterHighPeaks(
        numTraces, signalStartPnt, [this](int c) { return traces[c].deAnomalousHighPkAtBeginning(); });
    // Only a later scan is taken, so this step never asks for an earlier start.
    if (latest > signalStartPnt)
        settleStart(latest);
}

// Scales the traces by their envelope up to lastScan, where a value below 1 stands for the signal
// end. normalizedHeight must be set before deGapAtBegining, which takes half of it as its quiet
// level. An empty range changes no samples here and still returns 1.
int ZQCapSequen::normalize(int lastScan)
{
    if (!clampRange())
        return 1;
    if (lastScan < 1)
        lastScan = signalEndPnt;
    lastScan = std::min(lastScan, numData - 1);
    normalizedHeight = envelopeNormalize(lastScan);
    deGapAtBegining();
    smoothingDips();
    deBaselineSeq();
    return 1;
}

void ZQCapSequen::deGapAtBegining()
{
    const int start = signalStartPnt;
    // Both lengths scale with the sampling rate: at 0.5 the search covers 100 scans and the
    // stretch length passed is int(17.5) = 17.
    const int lim = std::min(start + static_cast<int>(200 * samplingRate), signalEndPnt);
    const auto gapEnd = callkernel::longestQuietStretchEnd(numTraces, start, lim, 0.5f * normalizedHeight,
                                                           static_cast<int>(35 * samplingRate),
                                                           [this](int c, int s) { return sample(c, s); });
    if (!gapEnd)
        return;
    // The new start is sought among the channels' minima between the old start and the gap's end;
    // if there is none, the old start is settled again.
    settleStart(callkernel::latestMinimum(numTraces, *gapEnd, start, [this](int c, int s) {
                    return isMinimum(c, s) != 0;
                }).value_or(start));
}

// The width is measured through a callback, so the kernel decides when to measure and which window
// to smooth with. bandFilter reads approxPeakWidth right after this call.
void ZQCapSequen::smoothUsingPeakWidth()
{
    callkernel::smoothUsingPeakWidth(
        normalizedHeight,
        [this] {
            determinePeakWidthForNormalizedData();
            return approxPeakWidth;
        },
        [this](int window) { smoothing(window); });
}

int ZQCapSequen::chnl1IsDormiatingChnl2(int chnl1, int chnl2, int scan) const
{
    const double v = sample(chnl2, scan);
    double r = v / 0.6000001;
    // For weak samples a plain ratio would let small values dominate, so the bar rises as v falls.
    // With normalizedHeight 1, v = 0.6 needs just under 1.0 from chnl1 by ratio, while v = 0.1
    // needs about 0.9 by this line rather than 0.17.
    if (v < 0.40000001 * normalizedHeight)
        r = (0.40000001 - v) * (1.0 - 0.6000001) / 0.40000001 + 0.6000001;
    return sample(chnl1, scan) > r ? 1 : 0;
}

double ZQCapSequen::highChnlAerageValued(int chnl, int scan, int from, int to, int half) const
{
    // A window that would leave [from, to] is not shortened; the raw sample is returned. With from
    // = 100 and half = 2, scan 101 stays raw and 102 averages 100 to 104.
    if (scan < from + half || scan > to - half)
        return sample(chnl, scan);
    double sum = 0.0;
    for (int s = scan - half; s <= scan + half; ++s)
        sum += sample(chnl, s);
    return sum / (2 * half + 1);
}

// Within [from, to], finds the runs where d dominates c and flattens c's peaks there: the one at
// each end of the run first, then what lies between them.
void ZQCapSequen::zeroLowerChnl(int d, int c, int from, int to, int minLen)
{
    if (!validChannel(d) || !validChannel(c))
        return;
    from = std::max(from, signalStartPnt);
    to = std::min(to, signalEndPnt);
    auto& x = traces[c];
    // Peak bounds from the valley search, lower bound first whichever way it walked.
    auto peak = [&x](int scan, int dir, int& a, int& b) {
        int s = scan, e = scan;
        const double h = x.detectPeak(scan, s, e, dir);
        a = std::min(s, e);
        b = std::max(s, e);
        return h;
    };
    int s = from;
    while (s <= to) {
        while (s < to && !chnl1IsDormiatingChnl2(d, c, s))
            ++s;
        int e = s;
        while (e < to && chnl1IsDormiatingChnl2(d, c, e + 1))
            ++e;
        // With minLen 5 a run needs at least 7 scans, since e - s counts steps. A run touching the
        // signal end is left alone.
        if (e - s > minLen && e < signalEndPnt) {
            int a1 = s, b1 = e, a3 = s, b3 = e, u = 0, v = 0;
            const double h1 = peak(s, 1, a1, b1);
            // The first peak goes only if it ends inside the run and the next peak outwards is
            // lower; otherwise it stays. The last peak is tested the same way in mirror image, on
            // the trace as already edited here.
            if (h1 > 0 && b1 <= e && peak(a1, -1, u, v) < h1)
                x.replaceWithParabola(a1, b1, 0.0);
            const double h3 = peak(e, -1, a3, b3);
            if (h3 > 0 && a3 >= s && peak(b3, 1, u, v) < h3)
                x.replaceWithParabola(a3, b3, 0.0);
            if (a3 >= s && b1 <= e && b1 < a3 && h1 > 0)
                x.replaceWithParabola(b1, a3, 0.0);
        }
        s = e + 1;
    }
}

void ZQCapSequen::prefilter()
{
    const int start = signalStartPnt;
    const int end = std::min(signalEndPnt, numData - 1);
    if (start < 0 || start > end)
        return;
    // The edits of a run stay inside it, and every scan's dominant channel is asked before the run
    // holding it is edited: the answers can be taken for all scans first.
    std::vector<int> dominant(static_cast<std::size_t>(end - start + 1));
    dominantTraceCodes(start, end, dominant.data());
    auto dominantAt = [&](int s) { return dominant[static_cast<std::size_t>(s - start)]; };
    int a = start;
    while (a <= end) {
        const int d = dominantAt(a);
        int b = a;
        while (b < end && dominantAt(b + 1) == d)
            ++b;
        // The same limit as minLen in the call below: a shorter stretch could not hold a run that
        // zeroLowerChnl accepts.
        if (b - a > 5)
            for (int c = 0; c < numTraces; ++c)
                if (c != d)
                    zeroLowerChnl(d, c, a, b, 5);
        a = b + 1;
    }
}

// Takes the traces from decimation through smoothing and the band filter to at most three spacing
// rounds, then undoes the decimation with the factor it returned. An empty range or a failed
// filter returns 0.
int ZQCapSequen::bandFilter()
{
    if (!clampRange())
        return 0;
    const short factor = decimateData();
    cutMessAtEnd(0.85000001 + 1.7000001);
    setNoiseLevelForNormalized(0.50000001 * normalizedHeight);
    prefilter();
    smoothUsingPeakWidth();
    double w = approxPeakWidth * 0.3000000001;
    // The filter width is kept just above one scan: a peak width of 3 would give 0.9 and becomes
    // 1.000001, while 10 gives 3, with 6 as the second width.
    if (w < 1.00001)
        w = 1.000001;
    seqEndPnt = signalEndPnt;
    // One scope from the filter to the first spacing round: the filter reports its writes and its
    // gap repair, the clean-up below and the first round write only through put and touched, so the
    // bit sets built in the gap repair serve all of them.
    std::optional<WalkIndexScope> indexed(std::in_place, *this);
    if (!MexicanHatFilter(w, 2.00000001 * w))
        return 0;
    deResidualXTalk(0.5000001 * normalizedHeight);
    splitMultiPeakEvents();
    deLowOverlappingBands(0.3500001 * normalizedHeight, 0);
    for (int pass = 0; pass < 3; ++pass) {
        int n = 0;
        // The spacing passes write through put and touched; the range moves and the
        // normalisation below rewrite samples outside the scope.
        if (!indexed)
            indexed.emplace(*this);
        // If the model cannot be fitted, n stays 0 and the rounds end at the test below.
        if (modelSpacingAndMobShift())
            n = spacingFilter();
        indexed.reset();
        if (n < 50)
            break;
        // No round follows the third, so the ends and the heights are not worked out again.
        if (pass == 2)
            continue;
        // Reached only when this round's model call succeeded, as n is 0 otherwise. The signal end
        // is passed as a callback so that it is read when asked for, not copied before settleEnd
        // moves it.
        callkernel::endsAfterSpacingRound(
            *mobilShift, pass == 0 ? 0.450000001 : 0.550000001, signalStartPnt, numData - 1, seqEndPnt,
            [this] { return signalEndPnt; }, [this](int end) { settleEnd(end); });
        normalize(seqEndPnt);
    }
    undecimateData(factor);
    return 1;
}

// Measures each channel's ratio to refChnl over the scans where the loudest channel is strong. It
// changes the capillary itself: start point, baseline and early peaks. Early returns after the
// fill leave the ratios at zero.
void ZQCapSequen::measureXTalkFromCalibData(int refChnl, double* ratios)
{
    if (!ratios)
        return;
    std::fill(ratios, ratios + std::max(numTraces, 0), 0.0);
    if (!clampRange() || !validChannel(refChnl))
        return;
    // Set on the capillary only: the traces keep their own start points.
    signalStartPnt = std::clamp(static_cast<int>(800.0001f * samplingRate), 0, signalEndPnt);
    baselineRemove();
    cutPeaksAtBegining(2, 10.000001 * samplingRate);
    if (!clampRange())
        return;
    const int start = signalStartPnt;
    const int end = signalEndPnt;
    int loud = -1;
    double loudest = 0.0;
    for (int c = 0; c < numTraces; ++c) {
        double sum = 0.0;
        for (int s = start + 1; s <= end; ++s) {
            // Loudness is the sum of squared steps, not height, so a high flat baseline counts for
            // nothing: a constant 500 gives 0, while 0, 10, 0 gives 200.
            const double d = sample(c, s) - sample(c, s - 1);
            sum += d * d;
        }
        if (sum > loudest) {
            loudest = sum;
            loud = c;
        }
    }
    // No channel is chosen when the traces are flat or the range is a single scan.
    if (loud < 0)
        return;
    double top = sample(loud, start);
    for (int s = start; s <= end; ++s)
        top = std::max(top, sample(loud, s));
    const double lim = 0.30000001 * top;
    std::vector<int> scans;
    // One channel picks the scans for all, so the values compared later come from the same
    // moments. A top of 1000 keeps samples above 300; a top of zero or less keeps none.
    for (int s = start; s <= end; ++s)
        if (sample(loud, s) > lim)
            scans.push_back(s);
    if (scans.empty())
        return;
    // The chosen scans are packed side by side, so a column index here is a position in scans, not
    // a scan number.
    traceanl::ZQCap columns(numTraces, static_cast<int>(scans.size()));
    for (int c = 0; c < numTraces; ++c)
        for (std::size_t i = 0; i < scans.size(); ++i)
            columns.setValue(c, static_cast<int>(i), sample(c, scans[i]));
    columns.setSignalStartPnt(0);
    columns.setSignalEndPnt(static_cast<int>(scans.size()) - 1);
    for (int c = 0; c < numTraces; ++c)
        ratios[c] = columns.mostProbableRatioOf(c, refChnl, 15.00000001);
}

} // namespace seqfit
