// ZQBaseListFits.cpp -- trend fits over the base list: polynomial fits, predictions, registering peaks, per-base confidence.
#include <seqfit/ZQBaseList.h>

#include <math/ZQXY.h>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace seqfit {

namespace {

// The weight divisor is single precision on purpose: a confidence of 1.0 then counts 4 times.
constexpr float kWeightUnit = 0.2f;
// A fit that matches its points exactly still divides by its error.
constexpr double kZeroError = 1e-12;

// An exact fit then turns a zero deviation into a score of 0 and other deviations into very large
// ones, instead of dividing by zero.
double divisor(double e)
{
    return e == 0.0 ? kZeroError : e;
}

} // namespace

// Fits value against location, with confidence deciding how often a base counts. coef needs room
// for order + 1 numbers. Returns 0, leaving coef alone, when the counts add up to less than order
// + 1.
template <class Value>
int ZQBaseList::weightedFit(int order, double* coef, bool skipNull, Value value) const
{
    if (order < 0 || !coef)
        return 0;
    std::vector<std::pair<int, const ZQBase*>> weighted;
    long total = 0;
    for (const ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        if (skipNull && b->getTraceCode(0) == 4)
            continue;
        // Whole steps of 0.2 count: 0.5 gives 2 and 0.15 gives 0, which drops the base. The
        // negated test below drops a NaN too.
        const double w = std::trunc(b->getConfidence() / static_cast<double>(kWeightUnit));
        if (!(w > 0))
            continue;
        // Capped before the conversion, since a double too large for int has no defined result
        // there.
        const int count = w > 1e6 ? 1000000 : static_cast<int>(w);
        weighted.emplace_back(count, b);
        total += count;
    }
    if (total < order + 1 || total > 100000000)
        return 0;
    // Each base counts as many times as its weight: one point with its count gives the sums of as
    // many copies in a row.
    ZQXY points(static_cast<int>(weighted.size()));
    std::vector<int> repeats(weighted.size());
    int i = 0;
    for (const auto& [count, b] : weighted) {
        points.x(i) = b->getLocatn(0);
        points.y(i) = value(b);
        repeats[static_cast<std::size_t>(i)] = count;
        ++i;
    }
    points.polynomialFit(order, coef, std::span<const int>(repeats));
    return 1;
}

int ZQBaseList::polynomialFitPeakWidth(int order, double* coef) const
{
    // Placeholders of colour 4 are skipped here and in the area fit, since registerPeaks gives
    // them just a colour and a location.
    return weightedFit(order, coef, true, [](const ZQBase* b) { return b->getSigma(0); });
}

int ZQBaseList::polynomialFitInterval(int order, double* coef) const
{
    // Placeholders may take part here because they hold a place in the spacing, but they need a
    // confidence of about 0.2 or more; assignConfidence gives them 0.
    return weightedFit(order, coef, false, [](const ZQBase* b) { return b->getAveInterval(); });
}

int ZQBaseList::polynomialFitArea(int order, double* coef) const
{
    return weightedFit(order, coef, true, [](const ZQBase* b) { return b->getArea(0); });
}

// Refits the predictions from the bases at the growing end. A mask below 4 refits the interval;
// bit 1 adds the mobility shift, bit 2 selects width and bit 3 height. So 2 does interval and
// shift, 12 width and height, and 6 is refused. Fewer than 15 bases change nothing.
int ZQBaseList::updatePredictn(int numPoints, int mask, int dir)
{
    if (numBases < 15 || (dir != 1 && dir != -1) || numPoints < 1)
        return 0;
    const bool interval = mask < 4;
    // The shift is measured against this call's interval line; without one there is nothing to use.
    if (!interval && (mask & 2))
        return 0;
    // The bases from the -dir end, the k-th at x = -dir k, followed only as far as the fits read.
    std::vector<const ZQBase*> walk;
    // For dir = 1 this is the right end, walked leftwards with x = 0, -1, -2; for dir = -1 it is
    // the left end with x = 0, 1, 2. Either way the slope of location over x is the base spacing,
    // and x = dir is the next base to come.
    const ZQBase* unread = firstBasePnter(-dir);
    auto reach = [&](std::size_t k) {
        for (; walk.size() <= k && unread; unread = unread->pnterToNext(-dir))
            walk.push_back(unread);
        return k < walk.size();
    };
    auto abscissa = [dir](std::size_t k) { return -dir * static_cast<double>(k); };
    double line[2] = {0.0, 0.0};
    if (interval) {
        const int n = std::min(4 * numPoints, numBases);
        ZQXY points(n);
        for (int k = 0; k < n && reach(static_cast<std::size_t>(k)); ++k) {
            points.x(k) = abscissa(static_cast<std::size_t>(k));
            points.y(k) = walk[static_cast<std::size_t>(k)]->getLocatn(0);
        }
        const double rms = points.polynomialFit(1, line, n);
        // Only the stored prediction is held at 2.0 or more; the shift below works with the fitted
        // line itself.
        predBaseInterval.setPredictn(line[1] < 2.0 ? 2.0 : line[1]);
        predBaseInterval.setError(rms);
        predBaseInterval.setNumObservatns(n);
    }
    const int m = std::min(numPoints, numBases);
    for (int bit = 1; bit <= 3; ++bit) {
        if (!((mask >> bit) & 1))
            continue;
        for (int t = 0; t < 4; ++t) {
            ZQXY points(m);
            int got = 0;
            // k counts bases of all colours while got counts this colour's, so x stays the
            // position in the whole list.
            for (std::size_t k = 0; got < m && reach(k); ++k) {
                const ZQBase* b = walk[k];
                if (b->getTraceCode(0) != t)
                    continue;
                const double x = abscissa(k);
                points.x(got) = x;
                // The shift is what remains of the location after the interval line, and the width
                // is twice sigma.
                points.y(got) = bit == 1   ? b->getLocatn(0) - line[0] - line[1] * x
                                : bit == 2 ? 2 * b->getSigma(0)
                                           : b->getHeight(0);
                ++got;
            }
            // Width gets a straight line; shift and height get a constant.
            const int order = bit == 2 ? 1 : 0;
            // A colour with too few bases at this end keeps its prediction.
            if (got < order + 1)
                continue;
            double c[2] = {0.0, 0.0};
            const double e = points.polynomialFit(order, c, got);
            double p = c[0];
            if (order == 1) {
                const int mid = std::min(numPoints / 2, got - 1);
                const double vMid = c[0] + c[1] * points.x(mid);
                double slope = c[1];
                if (vMid == 0.0) {
                    slope = 0.0;
                } else {
                    // Limits the slope to 1.25 percent of the fitted width per base. With a width
                    // of 8 at the middle point and a slope of 0.4, the ratio is 0.05 / 0.0125 = 4
                    // and the slope becomes 0.1.
                    const double ratio = std::fabs(slope / vMid) / 0.0125;
                    if (ratio > 1)
                        slope /= ratio;
                }
                const double x0 = points.x(0);
                // Predicts for the next base if this colour was seen within 5 positions of the
                // end. Otherwise it reaches no further than 5 past the latest sighting: x0 = -8
                // gives -3.
                const double xp = std::fabs(x0) <= 5 ? dir : (x0 > 0 ? x0 - 5 : x0 + 5);
                p = c[0] + slope * xp;
            }
            if (bit == 1) {
                const double I = line[1];
                // Two soft limits built on atan, which leaves small values nearly unchanged. The
                // first holds the shift below I * I / 2 divided by the fit error, so a noisy fit
                // counts for less; the second holds it below 2 * I. For I = 10 and an error of 5
                // these are 10 and 20.
                const double L1 = I * I * 0.5 * 2 / std::numbers::pi;
                const double L2 = I * 2.0 * 2 / std::numbers::pi;
                if (L1 == 0.0 || L2 == 0.0) {
                    p = 0.0;
                } else {
                    const double E = divisor(e);
                    const double s = L1 * std::atan(p * E / L1) / E;
                    p = L2 * std::atan(s / L2);
                }
            } else if (p <= 0) {
                // A width or height that is not positive is no use as a prediction, so the
                // measurement nearest the end takes its place.
                p = points.y(0);
            }
            ZQPredictn& rec = (bit == 1   ? predMobShift
                               : bit == 2 ? predPkWidth
                                          : predPkHeight)[static_cast<std::size_t>(t)];
            rec.setPredictn(p);
            rec.setError(e);
            rec.setNumObservatns(m);
        }
    }
    return 1;
}

// Signed distance from a to b along dir once each colour's shift is taken off; positive means b
// lies further on. With dir = -1, a at 100 without shift and b at 88 with shift 2, it is 14.
double ZQBaseList::peakDist(const ZQPeakSequen& a, const ZQPeakSequen& b, int dir) const
{
    return dir * ((b.getLocatn() - getPredMobShift(b.getTraceCode())) -
                  (a.getLocatn() - getPredMobShift(a.getTraceCode())));
}

// Extends the list in direction dir: sorts the peaks, fills gaps with placeholders, gathers close
// peaks into one base as candidates, and inserts each group at the growing end. It needs a base in
// the list and a positive interval prediction, otherwise it returns at once. The caller's peaks
// are reordered.
void ZQBaseList::registerPeaks(std::span<ZQPeakSequen> peaks, int dir)
{
    const double interval = getPredBaseInterval();
    if ((dir != 1 && dir != -1) || !pntLeft || peaks.empty() || !(interval > 0) || interval >= 1e100)
        return;
    const int n = static_cast<int>(peaks.size());
    // Insertion sort by corrected distance along dir. The gaps between consecutive peaks used
    // below are therefore not negative.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && peakDist(peaks[static_cast<std::size_t>(j - 1)],
                                          peaks[static_cast<std::size_t>(j)], dir) < 0;
             --j)
            std::swap(peaks[static_cast<std::size_t>(j - 1)], peaks[static_cast<std::size_t>(j)]);
    auto P = [&](int i) -> const ZQPeakSequen& { return peaks[static_cast<std::size_t>(i)]; };
    auto relHeight = [&](const ZQPeakSequen& p) {
        const double ref = getPredPkHeight(p.getTraceCode());
        // Without a height prediction the result is 0, so the two-tall-peaks rule below does not
        // apply.
        return ref == 0.0 ? 0.0 : p.getHeight() / ref;
    };
    // A copy, because the base it comes from may be removed further down.
    ZQPeakSequen ref = *firstBasePnter(-dir)->getPeakPnter(0);
    const double nullProb = 1.0;
    int q = 0;
    while (q < n) {
        const double ratio = peakDist(ref, P(q), dir) / interval;
        // Number of bases that fit in between. With interval 10 and distance 32 the ratio is 3.2,
        // so 2 are added at a step of 32 / 3 = 10.67. A distance of 19 adds none.
        const double gaps = std::trunc(ratio - 1);
        if (gaps > 0 && gaps < 1e6) {
            const int g = static_cast<int>(gaps);
            // Placeholders lie on the corrected scale, since colour 4 has no shift of its own.
            const double L = ref.getLocatn() - getPredMobShift(ref.getTraceCode());
            const double step = interval * ratio / (g + 1);
            for (int i = 1; i <= g; ++i) {
                ZQPeakSequen placeholder;
                placeholder.setTraceCode(4);
                placeholder.setLocatn(L + i * dir * step);
                insert(std::span<const ZQPeakSequen>(&placeholder, 1), std::span<const double>(&nullProb, 1),
                       firstBasePnter(-dir), 0.0);
            }
        }
        // The group: peaks[q] .. peaks[end - 1].
        int end = q + 1;
        // The group grows while the next peak is within half an interval of the last. It ends
        // before a colour it already holds, or where two consecutive peaks both exceed two thirds
        // of their predicted height and so count as separate bases.
        int repeatFirst = -1, repeatAt = -1;
        for (int s = q + 1; s < n; ++s) {
            const ZQPeakSequen& last = P(end - 1);
            if (peakDist(last, P(s), dir) > 0.5 * interval)
                break;
            for (int g = q; g < end && repeatFirst < 0; ++g)
                if (P(g).getTraceCode() == P(s).getTraceCode())
                    repeatFirst = g;
            if (repeatFirst >= 0) {
                repeatAt = s;
                break;
            }
            if (relHeight(P(s)) > 2.0 / 3 && relHeight(last) > 2.0 / 3)
                break;
            end = s + 1;
        }
        if (repeatAt >= 0) {
            if (repeatAt - repeatFirst < 2) {
                end = repeatAt;
            } else {
                // One base may not hold a colour twice, so the cut falls at the widest gap between
                // the two. For C, T, C at 0, 2, 6 the gaps are 2 and 4, and the second C starts
                // the next group.
                int cut = -1;
                double widest = 0.0;
                for (int i = repeatFirst + 1; i <= repeatAt; ++i) {
                    const double gap = peakDist(P(i - 1), P(i), dir);
                    if (gap > widest) {
                        widest = gap;
                        cut = i;
                    }
                }
                // All at one corrected location: the stretch is cut at its middle.
                end = cut >= 0 ? cut : (repeatFirst + 1 + repeatAt) / 2;
            }
        }
        // A placeholder at the growing end gives up its place when several peaks are waiting. The
        // group is cut again, and what is left over is taken up in the next round; of two peaks,
        // just the first is used now.
        if (end - q > 1 && firstBasePnter(-dir)->getTraceCode(0) == 4) {
            removeFirstBase(-dir);
            int cut = -1;
            double widest = 0.0;
            for (int i = q + 2; i < end; ++i) {
                const double gap = peakDist(P(i - 1), P(i), dir);
                if (gap > widest) {
                    widest = gap;
                    cut = i;
                }
            }
            end = cut >= 0 ? cut : q + 1;
            if (!pntLeft)
                return;
        }
        const int size = end - q;
        std::vector<double> probs(static_cast<std::size_t>(size), 1.0);
        if (size > 1) {
            double sum = 0.0;
            for (int i = 0; i < size; ++i) {
                const ZQPeakSequen& m = P(q + i);
                const int t = m.getTraceCode();
                // Three deviations in units of their fit errors: distance from ref against one
                // interval, width, and height. Their Gaussian weights are multiplied and then
                // scaled to add up to 1, so 0.6 and 0.2 become 0.75 and 0.25. If they all
                // underflow to 0, the candidates share equally.
                const double z1 = (peakDist(ref, m, dir) - interval) / divisor(predBaseInterval.getError());
                const double z2 =
                    (2 * m.getSigma() - getPredPkWidth(t)) /
                    divisor(t >= 0 && t < 4 ? predPkWidth[static_cast<std::size_t>(t)].getError() : 0.0);
                const double z3 =
                    (m.getHeight() - getPredPkHeight(t)) /
                    divisor(t >= 0 && t < 4 ? predPkHeight[static_cast<std::size_t>(t)].getError() : 0.0);
                probs[static_cast<std::size_t>(i)] = std::exp(-z1 * z1 / 2 - z2 * z2 / 2 - z3 * z3 / 2);
                sum += probs[static_cast<std::size_t>(i)];
            }
            for (double& p : probs)
                p = sum > 0 ? p / sum : 1.0 / size;
        }
        insert(peaks.subspan(static_cast<std::size_t>(q), static_cast<std::size_t>(size)), probs,
               firstBasePnter(-dir), 0.0);
        // The next gap is measured from the last peak of this group, not from the list.
        ref = P(end - 1);
        q = end;
    }
}

// Scores how well each base follows the trends of location, area and sigma, and stores it as the
// confidence weightedFit reads. A colour with too few bases returns 0 midway, after the colours
// before it have been set.
int ZQBaseList::assignConfidence()
{
    const int N = numBases;
    if (N < 2)
        return 0;
    std::vector<ZQBase*> list;
    for (ZQBase* b = pntLeft; b; b = b->pnterToRight())
        list.push_back(b);
    // Longer reads get more flexible trends: 300 bases give order 4 for location and 2 for the
    // colours.
    const int orderL = N / 70;
    const int orderC = N / 120;
    ZQXY trend(N);
    for (int k = 0; k < N; ++k) {
        trend.x(k) = k;
        trend.y(k) = list[static_cast<std::size_t>(k)]->getLocatn(0);
    }
    std::vector<double> coefL(static_cast<std::size_t>(orderL + 1));
    const double eL = divisor(trend.LegendreFit(orderL, coefL.data(), -1, 1, true));
    for (int t = 0; t < 4; ++t) {
        std::vector<int> index;
        for (int k = 0; k < N; ++k)
            if (list[static_cast<std::size_t>(k)]->getTraceCode(0) == t)
                index.push_back(k);
        const int nt = static_cast<int>(index.size());
        // A colour fit needs two points apart to map its range.
        if (nt < orderC + 1 || nt < 2)
            return 0;
        ZQXY area(nt), sigma(nt);
        double variance = 0.0;
        for (int r = 0; r < nt; ++r) {
            const ZQBase* b = list[static_cast<std::size_t>(index[static_cast<std::size_t>(r)])];
            area.x(r) = sigma.x(r) = index[static_cast<std::size_t>(r)];
            area.y(r) = b->getArea(0);
            sigma.y(r) = b->getSigma(0);
            variance += b->getPeakPnter(0)->getVariance();
        }
        variance /= nt;
        // Maps this colour's first and last list positions onto the -1 to 1 scale of the whole
        // list. With N = 101, a first position of 10 becomes -0.8. Two members make the ends
        // differ.
        const double xa = 2.0 * index.front() / (N - 1) - 1;
        const double xb = 2.0 * index.back() / (N - 1) - 1;
        std::vector<double> coefA(static_cast<std::size_t>(orderC + 1)), coefS(coefA.size());
        const double eA = divisor(area.LegendreFit(orderC, coefA.data(), xa, xb, true));
        const double eS = divisor(sigma.LegendreFit(orderC, coefS.data(), xa, xb, true));
        for (int r = 0; r < nt; ++r) {
            const int k = index[static_cast<std::size_t>(r)];
            ZQBase* b = list[static_cast<std::size_t>(k)];
            // The location trend holds all bases and is asked at k; area and sigma hold just this
            // colour's points and are asked at r.
            const double zL = (b->getLocatn(0) - trend.LegendrePredict(k, orderL, coefL.data())) / eL;
            const double zA = (b->getArea(0) - area.LegendrePredict(r, orderC, coefA.data())) / eA;
            const double zS = (b->getSigma(0) - sigma.LegendrePredict(r, orderC, coefS.data())) / eS;
            // An average variance costs a factor of exp(-1 / 0.7), about 0.24. If the mean is 0
            // the term is dropped, not divided by.
            const double v = variance == 0.0 ? 0.0 : b->getPeakPnter(0)->getVariance() / variance / 0.7;
            // Area deviations weigh twice as much as the other two: 2 errors off gives exp(-2) =
            // 0.14 for area and exp(-1) = 0.37 for location or sigma.
            b->setConfidence(b->getProbability(0) *
                             std::exp(-zL * zL / 4.0 - zA * zA / 2.0 - zS * zS / 4.0 - v));
        }
    }
    // The colour loop covers 0 to 3, so placeholders are set here; a confidence of 0 keeps them
    // out of the weighted fits.
    for (ZQBase* b : list)
        if (b->getTraceCode(0) == 4)
            b->setConfidence(0.0);
    return 1;
}

} // namespace seqfit
