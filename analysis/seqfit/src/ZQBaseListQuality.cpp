// ZQBaseListQuality.cpp -- ambiguity resolution, the read's overall quality and the smoothing of mobility shifts.
#include <seqfit/ZQBaseList.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace seqfit {

// Drops one candidate from a base with two when a neighbour's colour and the sizes speak against
// it. Both neighbours must exist and have a single candidate, so the end bases are passed over.
// The walk goes left to right and reads L after that base has had its own turn.
void ZQBaseList::resolveAmbiguity()
{
    for (ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        const ZQBase* L = b->pnterToLeft();
        const ZQBase* R = b->pnterToRight();
        if (b->getNumPeaks() != 2 || !L || !R || L->getNumPeaks() != 1 || R->getNumPeaks() != 1)
            continue;
        const int cL = L->getTraceCode(0), cR = R->getTraceCode(0);
        const double hL = L->getHeight(0), hR = R->getHeight(0);
        const int c0 = b->getTraceCode(0), c1 = b->getTraceCode(1);
        const double h0 = b->getHeight(0), h1 = b->getHeight(1);
        const double A0 = b->getArea(0), A1 = b->getArea(1);
        // A neighbour of code c that stands more than twice as high as h.
        auto towers = [&](int c, double h) {
            // The factor is a hair over one half, so a neighbour of exactly twice the height
            // counts too: 200 * 0.50000001 is above 100.
            return (cL == c && hL * 0.50000001 > h) || (cR == c && hR * 0.50000001 > h);
        };
        auto flanked = [&](int c) { return c == cL || c == cR; };
        // Candidate 0 goes if a neighbour has its colour and its area is under half the other's,
        // as with 40 against 100. It also goes if the other colour is not next door, the other
        // peak is at least about as high, and a neighbour towers over it.
        if (flanked(c0) &&
            (A0 * 2.00000001 < A1 || (!flanked(c1) && h1 * 1.000000001 > h0 && towers(c0, h0)))) {
            b->removeAmbiguityPeak(0);
            // Leaves before the mirrored test, so a base cannot lose both candidates.
            continue;
        }
        if (flanked(c1) &&
            (A1 * 2.00000001 < A0 || (!flanked(c0) && h0 * 1.000000001 > h1 && towers(c1, h1))))
            b->removeAmbiguityPeak(1);
    }
}

// Finds the longest stretch whose mean accuracy rate reaches the threshold and which starts and
// ends with rates that reach it, and scores its length against expectedLength.
double ZQBaseList::assignOverallQuality(int expectedLength, double threshold)
{
    if (numBases == 0) {
        overallQuality = 0.0;
        return overallQuality;
    }
    std::vector<ZQBase*> list;
    std::vector<double> rate;
    for (ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        list.push_back(b);
        rate.push_back(b->getEmpericalAccuracyRate());
    }
    const int n = static_cast<int>(rate.size());
    auto r = [&](int i) { return rate[static_cast<std::size_t>(i)]; };
    // These starting values stand if nothing qualifies: the good region is then the whole list,
    // with quality 0.
    int bestLen = 0, bestJ = 0, bestK = n - 1;
    std::vector<double> sum(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j) {
        if (n - j <= bestLen)
            break;
        // Only the first base of a run is tried. Starting later in the run cannot win, since
        // adding a rate at or above the threshold keeps the mean up and makes the stretch longer.
        if (!(r(j) >= threshold) || (j > 0 && !(r(j - 1) < threshold)))
            continue;
        double s = 0.0;
        for (int k = j; k < n; ++k) {
            s += r(k);
            sum[static_cast<std::size_t>(k)] = s;
        }
        // Going down from the far end, the first match is the longest for this j. With rates 0.9,
        // 0.5, 0.9, 0.2 and threshold 0.7, k = 2 passes with a mean of 0.77 and length 3.
        for (int k = n - 1; k - j + 1 > bestLen; --k) {
            const bool endsRun = r(k) >= threshold && (k == n - 1 || r(k + 1) < threshold);
            if (endsRun && sum[static_cast<std::size_t>(k)] / (k - j + 1) >= threshold) {
                bestLen = k - j + 1;
                bestJ = j;
                bestK = k;
                break;
            }
        }
    }
    firstGoodBase = bestJ;
    lastGoodBase = bestK;
    pntFirstGood = list[static_cast<std::size_t>(bestJ)];
    pntLastGood = list[static_cast<std::size_t>(bestK)];
    // 80 good bases of 100 expected give 0.8. An expectedLength of 0 or less gives 1.0 and is not
    // divided by.
    if (bestLen == 0)
        overallQuality = 0.0;
    else
        overallQuality = bestLen < expectedLength ? static_cast<double>(bestLen) / expectedLength : 1.0;
    return overallQuality;
}

// Equals 1 when the length fits and all values are 1, and falls with the length error, with low
// values and with jumps between neighbours. For 1 and 0.5 with length term 0 it is exp(-0.05 -
// 0.208), about 0.77.
double ZQBaseList::evaluateQuality(double lengthTerm, std::span<const double> v)
{
    if (v.empty())
        return 0.0;
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        s1 += (1 - v[i]) * (1 - v[i]);
        if (i > 0)
            s2 += (v[i] - v[i - 1]) * (v[i] - v[i - 1]);
    }
    const double n = static_cast<double>(v.size());
    return std::exp(-lengthTerm * lengthTerm / 1.5 - s1 / n / 2.5 - s2 / n / 0.6);
}

double ZQBaseList::assignOverallQuality(int numScans)
{
    if (numBases == 0) {
        overallQuality = 0.0;
        return overallQuality;
    }
    std::vector<ZQBase*> list;
    std::vector<double> conf;
    for (ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        list.push_back(b);
        conf.push_back(b->getConfidence());
    }
    const int n = static_cast<int>(list.size());
    const double span = list.back()->getLocatn(0) - list.front()->getLocatn(0);
    // The base count expected over numScans at the read's mean spacing, at most 700. 500 bases
    // over 6000 with 7200 scans give 600. A span that is not positive gives 700.
    const double B = std::min(span > 0 ? static_cast<double>(numScans) * n / span : 700.0, 700.0);
    // Starts are tried in the first fifth and ends from about three fifths on, in steps of 3. For
    // n = 100 that is s = 0 to 18 and e = 60 to 99.
    const int startEnd = static_cast<int>(n * 0.2);
    const int firstEnd = startEnd + static_cast<int>(n * 0.4);
    double best = 0.0;
    int bestS = 0, bestE = n - 1;
    for (int s = 0; s <= startEnd; s += 3)
        for (int e = firstEnd; e < n; e += 3) {
            const int len = e - s + 1;
            if (len < 1)
                continue;
            const double q =
                evaluateQuality(1 - len / B, std::span<const double>(conf).subspan(
                                                 static_cast<std::size_t>(s), static_cast<std::size_t>(len)));
            if (q > best) {
                best = q;
                bestS = s;
                bestE = e;
            }
        }
    firstGoodBase = bestS;
    lastGoodBase = bestE;
    pntFirstGood = list[static_cast<std::size_t>(bestS)];
    pntLastGood = list[static_cast<std::size_t>(bestE)];
    overallQuality = best;
    return overallQuality;
}

void ZQBaseList::smoothMobShift()
{
    // Weights by distance in list positions; the table ends at 10, so distance 11 weighs nothing.
    static constexpr double w[] = {0.99, 0.97, 0.92, 0.87, 0.79, 0.71, 0.61, 0.5, 0.38, 0.26, 0.13, 0.0};
    for (int t = 0; t < 4; ++t) {
        std::vector<ZQBase*> members;
        std::vector<int> index;
        // The shifts are copied first, so the averages use the values from before smoothing and do
        // not depend on the order of the bases.
        std::vector<double> shift;
        int k = 0;
        for (ZQBase* b = pntLeft; b; b = b->pnterToRight(), ++k)
            if (b->getTraceCode(0) == t) {
                members.push_back(b);
                index.push_back(k);
                shift.push_back(b->getMobShift());
            }
        const int m = static_cast<int>(members.size());
        for (int r = 0; r < m; ++r) {
            double sum = shift[static_cast<std::size_t>(r)];
            double weight = 1.0;
            // The 11th same-coloured base on a side is at least 11 positions away, so going
            // further could add nothing.
            for (int j = 1; j <= 11; ++j)
                for (int o : {r - j, r + j}) {
                    if (o < 0 || o >= m)
                        continue;
                    const int d =
                        std::abs(index[static_cast<std::size_t>(o)] - index[static_cast<std::size_t>(r)]);
                    // Keeps d within the 12 entries of the table.
                    if (d > 11)
                        continue;
                    sum += w[d] * shift[static_cast<std::size_t>(o)];
                    weight += w[d];
                }
            // The base's own weight of 1 keeps the divisor above zero. A shift of 1 with one
            // neighbour of 3 two positions away becomes (1 + 0.92 * 3) / 1.92 = 1.96.
            members[static_cast<std::size_t>(r)]->setMobShift(sum / weight);
        }
    }
}

} // namespace seqfit
