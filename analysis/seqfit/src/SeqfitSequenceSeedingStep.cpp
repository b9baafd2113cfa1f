// SeqfitSequenceSeedingStep.cpp -- the seeds of a read; the caller kernel fills the gaps between them.
#include "SeqfitKernelHost.h"

#include <callkernel/SequenceSeeding.h>
#include <seqfit/SeqModels.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <span>

namespace seqfit {

// Seeds the base list with strong single-peak events of a run, then has the kernel fill the gaps
// between them. The seeds must be in the list first, because the spacing and width models that
// guide the filling are set up after them. A result of 0 means no seed was found or a model
// failed; in the latter case the seeds stay in the list.
int ZQCapSequen::initiateSeq(ZQRange region, double minHeight)
{
    SeedRun run;
    run.region = region;
    return initiateSeq(run, minHeight);
}

int ZQCapSequen::initiateSeq(const SeedRun& run, double minHeight)
{
    const ZQRange region = run.region;
    const double lowHeight = 0.80000001 * minHeight;
    const double one = 1.0;
    Cursors cur;
    cur.fill(region.getMin());
    ZQBandEvent ev;
    int seeds = 0;
    // The run's own events first, then the walk on from where the run walk left its cursors.
    std::size_t replayed = 0;
    const std::size_t replay = run.replay ? run.steps.size() : 0;
    if (replay > 0)
        cur = run.resume;
    // Tells whether the current event came from the live walk; replayed events must not move the
    // cursors, which already stand at run.resume.
    bool walked = false;
    auto next = [&]() {
        walked = replayed >= replay;
        if (!walked) {
            const SeedRun::Step& st = run.steps[replayed++];
            ev.set(st.from, st.to, st.chnl, traces[st.chnl]);
            return true;
        }
        return findNextEvent(cur, ev, 1) != 0;
    };
    for (long step = 0; step < walkLimit() && next(); ++step) {
        if (ev.getLastPeakLocatn() > region.getMax())
            break;
        if (ev.getNumPeaks() == 1) {
            const double h = ev.getPeakHeight(0);
            bool alone = true;
            // Looks for any positive sample of another channel under the event; the inner
            // condition skips the event's own channel.
            for (int c = 0; c < numTraces && c < 4 && alone; ++c)
                for (int s = ev.getStartScan(); c != ev.getChnlID() && s <= ev.getEndScan() && alone; ++s)
                    alone = !(sample(c, s) > 0);
            // With minHeight 1.0, a peak of 0.85 becomes a seed only if no other channel has
            // signal there.
            if (h >= minHeight || (h > lowHeight && alone)) {
                ZQPeakSequen p;
                ev.fitSinglePeak(p, 0);
                // The confidence of exactly 1.0 is what assignBaseQuality later recognises as a
                // seed.
                baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), -1,
                                1.0);
                ++seeds;
            }
        }
        // Steps past the last peak, so the walk does not return the same one again.
        if (walked)
            cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
    }
    if (seeds == 0)
        return 0;

    const int a = static_cast<int>(baseList.getPntLeft()->getLocatn(0));
    // The added 1 keeps b above a even with a single seed: a location of 100.4 gives 100 and 101.
    const int b = static_cast<int>(baseList.getPntRight()->getLocatn(0) + 1);
    double coef[4];
    if (!modelSpacing(a, b, coef, 3))
        return 0;
    const int n = seqEndPnt - signalStartPnt + 1;
    if (n < 2)
        return 0;
    // Read only at the doublets the gaps hold: fitted once, evaluated where asked.
    PeakWidthModel widths;
    if (!fitPeakWidth(n, 1.0, nullptr, widths))
        return 0;
    auto spacing = [&](double x) { return calculateSpacing(a, b, x, coef, 3); };
    auto widthAt = [&](int scan) {
        // Scans outside the signal take the width at the nearer end, as at does not hold negative
        // indexes itself.
        return widths.at(std::clamp(scan, signalStartPnt, seqEndPnt) - signalStartPnt);
    };

    SeqfitKernelHost host{*this};
    callkernel::fillSeedGaps(host, baseList, spacing, widthAt);
    return 1;
}

} // namespace seqfit
