// GapTreatment.cpp -- how many bases a gap lacks and which of its peaks become them.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>

namespace seqfit {

namespace {

// Passed on as hf, so a peak at this share of the highest gets about a tenth of its weight.
constexpr double kHeightShare = 0.65000001;

// One candidate per trace code: the highest, the earlier on equal heights.
std::vector<ZQPeakSequen> onePerCode(std::vector<ZQPeakSequen> peaks)
{
    // A higher peak replaces its rival in place, so the result follows the order in which the
    // codes first appear.
    std::vector<ZQPeakSequen> kept;
    for (const ZQPeakSequen& p : peaks) {
        auto same = std::find_if(kept.begin(), kept.end(),
                                 [&](const ZQPeakSequen& k) { return k.getTraceCode() == p.getTraceCode(); });
        if (same == kept.end())
            kept.push_back(p);
        else if (p.getHeight() > same->getHeight())
            *same = p;
    }
    return kept;
}

// Of two candidates sharing a trace code the lower is dropped, the earlier on equal heights, so
// each code keeps its highest, the latest of equals; the survivors keep their order.
std::vector<ZQPeakSequen> dropLowerOfEachCode(const std::vector<ZQPeakSequen>& peaks)
{
    std::vector<ZQPeakSequen> kept;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        bool dropped = false;
        // Compares with the full input and not with kept, so the outcome doesn't hinge on which
        // peaks were handled earlier.
        for (std::size_t j = 0; j < peaks.size() && !dropped; ++j)
            if (j != i && peaks[j].getTraceCode() == peaks[i].getTraceCode())
                dropped = peaks[j].getHeight() > peaks[i].getHeight() ||
                          (j > i && peaks[j].getHeight() == peaks[i].getHeight());
        if (!dropped)
            kept.push_back(peaks[i]);
    }
    return kept;
}

} // namespace

// Estimates a range for the number of missing bases. If the range is a single number, that number
// steers the fit; if not, the count of dominant peaks is tried, and failing that the gap is cut at
// divider peaks and each stretch is handled by itself.
void ZQCapSequen::treatDataInGap(double from, double to, double spacing, int dir)
{
    const double g = to - from;
    ZQRange missing = determMissingBases(g, spacing);
    const double hRef = 0.65000001 * normalizedHeight;
    ZQBandEventList events;
    findEventsInGap(from, to, events);
    // A strong peak overrides an estimate of no bases. With a minimum of 0 the range becomes 0 to
    // 1, which sends the gap past the exact-count branch below.
    if (missing.getMax() == 0 && g > 1.00000001 * spacing && events.getNumEvents() > 0 &&
        events.getMaxHeight() > 0.70000001 * normalizedHeight)
        missing.setMax(1);
    const double one = 1.0;
    if (missing.getMin() == missing.getMax()) {
        // A count of 0 matches no branch, so the gap is left as it is.
        const int m = missing.getMin();
        if (m == 1 && events.getNumEvents() == 0) {
            insertNullBase((from + to) / 2, dir);
        } else if (m == 1) {
            // Low events go before the tallest peaks are fetched. What remains, at most one peak
            // per code, becomes the candidates of a single base.
            events.deleteLowEvent(kHeightShare);
            std::vector<ZQPeakSequen> c = dropLowerOfEachCode(events.tallestFittedPeaks());
            reduceAmbiguity(c);
            if (!c.empty())
                addBase(c, assignProbAccordingHeights(c, kHeightShare), 0.0, dir);
        } else if (m > 1) {
            fitMultiBases(m, events, from, to, kHeightShare, spacing, 0.30000001 * spacing, dir);
        }
        return;
    }
    const int d = events.getNumHighDominantPeaks(hRef);
    // Rounds to the nearest whole sample: spacing 12 gives 4.2 and so 4.
    const int s = static_cast<int>(0.350000001 * spacing + 0.5);
    // The peaks decide the count only if it falls within the estimated range and they stand far
    // enough apart.
    if (d >= missing.getMin() && d <= missing.getMax() && events.arePeaksWellSeprated(s)) {
        if (events.getNumPeaks() == 1) {
            const ZQPeakSequen p = events.getFirstPnter()->fitPeaks().front();
            // A low peak still becomes a base when at least one is known to be missing; with a
            // minimum of 0 it has to pass the height limit.
            if (p.getHeight() > 0.250000001 * normalizedHeight || missing.getMin() > 0)
                addBase(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), 0.0, dir);
            return;
        }
        std::vector<std::vector<ZQPeakSequen>> groups;
        std::vector<int> counts;
        // Each non-empty group becomes one base, with its members as competing candidates.
        events.groupPeaksByDominance(groups, counts, d, kHeightShare, hRef);
        for (const std::vector<ZQPeakSequen>& group : groups)
            if (!group.empty())
                addBase(group, assignProbAccordingHeights(group, kHeightShare), 0.0, dir);
        return;
    }
    // Marks the end of the part already handled; each round covers the stretch from here to the
    // new divider.
    double cut = from;
    ZQPeakSequen divider;
    // The guard bounds the loop at one round more than there are peaks, even if dividers kept
    // coming.
    for (int guard = events.getNumPeaks() + 1;
         guard > 0 && events.extractDivider(hRef, 0.30000001 * spacing, divider); --guard) {
        addBase(std::span<const ZQPeakSequen>(&divider, 1), std::span<const double>(&one, 1), 0.0, dir);
        cleanUpDataIn(cut, divider.getLocatn(), spacing, hRef, kHeightShare, events, dir);
        cut = divider.getLocatn();
    }
    // Handles what follows the last divider, or the whole gap if there was none.
    cleanUpDataIn(cut, to, spacing, hRef, kHeightShare, events, dir);
}

// Makes the bases of one stretch, going by how many peaks it holds and how many bases its own
// length calls for. Several peaks with room for two or more bases are cut into sections for
// processPeaks.
void ZQCapSequen::cleanUpDataIn(double from, double to, double spacing, double hRef, double hf,
                                ZQBandEventList& events, int dir)
{
    std::vector<ZQPeakSequen> peaks;
    events.cleanUpDataIn(from, to, peaks);
    // The cuts further down compare each peak with the one before it, which needs ascending
    // locations.
    std::stable_sort(peaks.begin(), peaks.end(), [](const ZQPeakSequen& a, const ZQPeakSequen& b) {
        return a.getLocatn() < b.getLocatn();
    });
    const ZQRange missing = determMissingBases(to - from, spacing);
    int h = static_cast<int>(std::count_if(peaks.begin(), peaks.end(),
                                           [hRef](const ZQPeakSequen& p) { return p.getHeight() > hRef; }));
    const double one = 1.0;
    // Spaces the null bases evenly and leaves the ends free: two between 100 and 130 go to 110 and
    // 120. A count of 0 adds none.
    auto nullBasesOver = [&](double a, double b, int count) {
        for (int i = 1; i <= count; ++i)
            insertNullBase(a + (b - a) * i / (count + 1), dir);
    };
    if (peaks.empty()) {
        if (missing.getMin() > 0)
            nullBasesOver(from, to, missing.getMin());
        return;
    }
    if (peaks.size() == 1) {
        int placed = 0;
        if (h == 1 || missing.getMin() > 0) {
            addBase(peaks, std::span<const double>(&one, 1), 0.0, dir);
            placed = 1;
        }
        // Reached only when at least two bases are missing, since one was placed if any was. Each
        // side of the peak is then estimated by its own length.
        if (placed < missing.getMin()) {
            const double x = peaks[0].getLocatn();
            nullBasesOver(from, x, determMissingBases(x - from, spacing).getMin());
            nullBasesOver(x, to, determMissingBases(to - x, spacing).getMin());
        }
        return;
    }
    if (missing.getMax() < 2) {
        if (h == 0)
            return;
        for (std::size_t i = 0; i < peaks.size(); ++i)
            for (std::size_t j = i + 1; j < peaks.size(); ++j) {
                if (peaks[i].getTraceCode() != peaks[j].getTraceCode())
                    continue;
                // The lower of the two, the earlier on equal heights.
                ZQPeakSequen& lower = peaks[j].getHeight() < peaks[i].getHeight() ? peaks[j] : peaks[i];
                if (lower.getHeight() > hRef)
                    --h;
                // Setting the height to 0 instead of erasing keeps the loop indices valid, and
                // with a positive hRef the peak fails the height test below.
                lower.setHeight(0.0);
            }
        std::vector<ZQPeakSequen> high;
        for (const ZQPeakSequen& p : peaks)
            if (p.getHeight() > hRef)
                high.push_back(p);
        if (!high.empty())
            addBase(high, assignProbAccordingHeights(high, hf), 0.0, dir);
        return;
    }
    // The limit is 1.4 times the average distance per base: a stretch of 60 lacking at least 3
    // gives 28. The max avoids a division by zero.
    const double t = (to - from) / std::max(missing.getMin(), 1) * 1.4000001;
    std::vector<double> cuts = {from};
    double previous = from;
    for (const ZQPeakSequen& p : peaks) {
        // With limit 28, peaks at 110 and 145 are 35 apart, so a cut falls at 127.5.
        if (p.getLocatn() - previous > t)
            cuts.push_back((previous + p.getLocatn()) / 2);
        previous = p.getLocatn();
    }
    if (to - previous > t)
        cuts.push_back((previous + to) / 2);
    // Starts at 1 because the first entry is the stretch's start. The end is appended only
    // afterwards, so neither bound gets a null base.
    for (std::size_t i = 1; i < cuts.size(); ++i)
        insertNullBase(cuts[i], dir);
    cuts.push_back(to);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        processPeaks(cuts[i], cuts[i + 1], spacing, peaks, hf, dir);
}

// Turns the peaks of one section into at most as many bases as its length allows, first dropping
// low peaks if there are too many and then packing the rest together.
void ZQCapSequen::processPeaks(double from, double to, double spacing, std::span<const ZQPeakSequen> all,
                               double hf, int dir)
{
    std::vector<ZQPeakSequen> peaks(all.begin(), all.end());
    // The upper bound is excluded, so a peak exactly on a cut belongs to the later section alone.
    auto inside = [&](const ZQPeakSequen& p) { return p.getLocatn() >= from && p.getLocatn() < to; };
    const int M = determMissingBases(to - from, spacing).getMax();
    int c = static_cast<int>(std::count_if(peaks.begin(), peaks.end(), inside));
    if (c > M) {
        eliminateLowPeaks(from, to, spacing, peaks);
        // The filter works on the whole copied list, so the peaks inside have to be counted again.
        c = static_cast<int>(std::count_if(peaks.begin(), peaks.end(), inside));
    }
    const double one = 1.0;
    // Enough room for each peak to become a base of its own.
    if (c <= M) {
        for (const ZQPeakSequen& p : peaks)
            if (inside(p))
                addBase(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), 0.0, dir);
        return;
    }
    if (M <= 0)
        return;
    if (M == 1) {
        packPeaksIn(from, to, peaks, hf, dir);
        return;
    }
    // More than M peaks are inside and M is at least 2, so there are enough steps to choose M - 1
    // from.
    std::vector<double> loc;
    for (const ZQPeakSequen& p : peaks)
        if (inside(p))
            loc.push_back(p.getLocatn());
    std::sort(loc.begin(), loc.end());
    // The M - 1 widest steps between neighbouring locations, by index of their left location.
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i + 1 < loc.size(); ++i) {
        const double step = loc[i + 1] - loc[i];
        if (static_cast<int>(chosen.size()) < M - 1) {
            chosen.push_back(i);
            continue;
        }
        std::size_t smallest = 0;
        for (std::size_t k = 1; k < chosen.size(); ++k)
            if (loc[chosen[k] + 1] - loc[chosen[k]] < loc[chosen[smallest] + 1] - loc[chosen[smallest]])
                smallest = k;
        // For M = 3 and locations 100, 104, 115, 118, 130 the steps are 4, 11, 3, 12. The first
        // two are taken, 3 is passed over and 12 replaces 4, leaving cuts at 109.5 and 124. Equal
        // steps keep the earlier choice.
        if (step > loc[chosen[smallest] + 1] - loc[chosen[smallest]])
            chosen[smallest] = i;
    }
    std::vector<double> cuts = {from};
    for (std::size_t i : chosen)
        cuts.push_back((loc[i] + loc[i + 1]) / 2);
    // Replacement can leave the chosen steps out of order. The start stays in front, and the end
    // is added after sorting.
    std::sort(cuts.begin() + 1, cuts.end());
    cuts.push_back(to);
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        packPeaksIn(cuts[i], cuts[i + 1], peaks, hf, dir);
}

// Adds exactly one base for the piece, either from its peaks or as a null base in its middle.
void ZQCapSequen::packPeaksIn(double from, double to, std::span<const ZQPeakSequen> peaks, double hf, int dir)
{
    std::vector<ZQPeakSequen> in;
    for (const ZQPeakSequen& p : peaks)
        if (p.getLocatn() >= from && p.getLocatn() < to)
            in.push_back(p);
    in = onePerCode(in);
    if (in.empty()) {
        insertNullBase((from + to) * 0.5, dir);
        return;
    }
    // Can't empty the list, as the highest peak always stays, so the base below has a candidate.
    resolveAmbiguity(in);
    addBase(in, assignProbAccordingHeights(in, hf), 0.0, dir);
}

} // namespace seqfit
