// SeqModels.cpp -- ridge Legendre fits of spacing and peak width, the polynomial evaluator and the final base quality.
#include <seqfit/SeqModels.h>

#include <math/LegPol.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace seqfit {

namespace {

// Fits smooth trends to measurements taken along a read and turns the distance from such trends
// into base confidences. For peak widths, events are reduced to samples, fitPeakWidth passes the
// isolated single peaks of normal height to LegendreRidge, and the resulting PeakWidthModel is
// read at one scan or over a span. Fit and evaluation must map scans to [-1, 1] with the same n,
// or the coefficients lose their meaning. calculateSpacing takes Legendre coefficients and
// synthesize takes plain powers of x, so the two sets are not interchangeable.
constexpr double kRidge = 0.0001000001;

// exp(-0.5 d2 / spread), with its limit where the spread is zero: 1 for no deviation, 0 for any.
double gauss(double d2, double spread)
{
    if (spread > 0)
        return std::exp(-0.5 * d2 / spread);
    return d2 == 0.0 ? 1.0 : 0.0;
}

} // namespace

LegendreRidge::LegendreRidge(int order_)
    : order(std::max(order_, 0)), sumA(static_cast<std::size_t>((order + 1) * (order + 1)), 0.0),
      sumB(static_cast<std::size_t>(order + 1), 0.0)
{ }

void LegendreRidge::add(double t, double y)
{
    // The models are of low order: their values stay on the stack.
    std::array<double, 8> small{};
    std::vector<double> large;
    double* p = small.data();
    const int m = order + 1;
    if (m > static_cast<int>(small.size())) {
        large.resize(static_cast<std::size_t>(m));
        p = large.data();
    }
    for (int k = 0; k < m; ++k)
        p[k] = k <= 5 ? closedLegPol(k, t) : LegPol(k, t);
    // Only the upper triangle is summed: p_i p_j and p_j p_i are the same product, so the entry
    // below the diagonal would receive the very additions of its mirror (copied in solve).
    for (int i = 0; i < m; ++i) {
        sumB[static_cast<std::size_t>(i)] += y * p[i];
        double* row = &sumA[static_cast<std::size_t>(i * m)];
        for (int j = i; j < m; ++j)
            row[j] += p[i] * p[j];
    }
}

// Solves the normal equations on copies, so the sums stay as they are and more points may be added
// before solving again. Returns 0 with coef untouched when coef is too short or the ridged matrix
// cannot be inverted.
int LegendreRidge::solve(std::span<double> coef) const
{
    if (static_cast<int>(coef.size()) < order + 1)
        return 0;
    const int m = order + 1;
    ZQdbMatrix ridged(0, order, 0, order);
    ZQdbVector b(0, order);
    for (int i = 0; i < m; ++i) {
        b(i) = sumB[static_cast<std::size_t>(i)];
        // Entry (2, 0) is read from the stored (0, 2), because add leaves everything below the
        // diagonal at zero.
        for (int j = 0; j < m; ++j)
            ridged(i, j) = sumA[static_cast<std::size_t>(i <= j ? i * m + j : j * m + i)];
    }
    double trace = 0.0;
    for (int i = 0; i <= order; ++i)
        trace += ridged(i, i);
    // The lift is a fixed share of the mean diagonal, so its relative effect does not depend on
    // how many samples were summed. At order 2 a trace of 300 lifts each diagonal entry by about
    // 0.01.
    const double lift = trace / (order + 1) * kRidge;
    for (int i = 0; i <= order; ++i)
        ridged(i, i) += lift;
    ZQdbMatrix inverse(0, order, 0, order);
    if (!inverse.beInverseOf(ridged))
        return 0;
    ZQdbVector solution(0, order);
    solution.beProductOf(inverse, b);
    for (int i = 0; i <= order; ++i)
        coef[static_cast<std::size_t>(i)] = solution(i);
    return 1;
}

double calculateSpacing(int from, int to, double x, std::span<const double> coef, int order)
{
    // Maps [from, to] to [-1, 1]: with from 100 and to 300, x = 250 gives 2 * 150 / 200 - 1 = 0.5.
    // Positions outside take the value at the nearer end, since a polynomial can run away beyond
    // its range. An empty or reversed range uses -1, which avoids dividing by zero.
    const double t = to > from ? std::clamp(2.0 * (x - from) / (to - from) - 1.0, -1.0, 1.0) : -1.0;
    double s = 0.0;
    // std::clamp passes a NaN through, so it is caught here and read as the left end.
    for (int k = 0; k <= order && k < static_cast<int>(coef.size()); ++k)
        s += coef[static_cast<std::size_t>(k)] * LegPol(k, std::isnan(t) ? -1.0 : t);
    // The floor keeps a dipping polynomial from giving a zero or negative spacing.
    return s < 3.000001 ? 3.000001 : s;
}

// Sums powers of x with the constant term first: coefficients 10, 2, 0.5 at x = 4 give 10 + 8 + 8
// = 26. A coef shorter than order + 1 drops the higher terms, and minValue bounds the result from
// below.
double synthesize(std::span<const double> coef, int order, double x, double minValue)
{
    double s = 0.0;
    double power = 1.0;
    for (int i = 0; i <= order && i < static_cast<int>(coef.size()); ++i) {
        s += coef[static_cast<std::size_t>(i)] * power;
        power *= x;
    }
    return s < minValue ? minValue : s;
}

namespace {

// The normal range of heights an event of the width model has its top strictly inside.
double widthModelLow(double normalizedHeight)
{
    return 0.7500001 * normalizedHeight;
}

double widthModelHigh(double normalizedHeight)
{
    return 1.3000001 * normalizedHeight;
}

} // namespace

// Sets width only together with onePeak, so a reader must test onePeak first, as fitPeakWidth
// does. Both height limits are strict: at a normalized height of 100, an event qualifies between
// about 75 and 130.
PeakWidthSample peakWidthSample(const ZQBandEvent& ev, double normalizedHeight)
{
    PeakWidthSample s;
    s.start = ev.getStartScan();
    s.end = ev.getEndScan();
    s.maxHeight = ev.getMaxHeight();
    // The height test first: counting peaks walks the samples, and most events fail on height.
    const bool normal =
        s.maxHeight > widthModelLow(normalizedHeight) && s.maxHeight < widthModelHigh(normalizedHeight);
    s.onePeak = normal && ev.getNumPeaks() == 1;
    if (s.onePeak)
        s.width = ev.getWidthAtHalfHeight();
    return s;
}

int modelingPeakWidth(std::span<const std::vector<ZQBandEvent>> channels, int signalStart,
                      double normalizedHeight, std::span<double> widths, double scale, const double* prior)
{
    std::vector<std::vector<PeakWidthSample>> samples(channels.size());
    for (std::size_t c = 0; c < channels.size(); ++c) {
        samples[c].reserve(channels[c].size());
        for (const ZQBandEvent& ev : channels[c])
            samples[c].push_back(peakWidthSample(ev, normalizedHeight));
    }
    return modelingPeakWidth(std::span<const std::vector<PeakWidthSample>>(samples), signalStart,
                             normalizedHeight, widths, scale, prior);
}

// The length of widths becomes n, one value per scan from signalStart on. If the fit fails, widths
// is left unwritten.
int modelingPeakWidth(std::span<const std::vector<PeakWidthSample>> channels, int signalStart,
                      double normalizedHeight, std::span<double> widths, double scale, const double* prior)
{
    PeakWidthModel model;
    if (!fitPeakWidth(channels, signalStart, normalizedHeight, static_cast<int>(widths.size()), scale, prior,
                      model))
        return 0;
    model.evaluate(widths);
    return 1;
}

// Pools the usable samples of all channels into one quadratic. The events of a channel must be in
// scan order, because isolation is judged against the entries just before and after. The model is
// assigned only on success.
int fitPeakWidth(std::span<const std::vector<PeakWidthSample>> channels, int signalStart,
                 double normalizedHeight, int n, double scale, const double* prior, PeakWidthModel& model)
{
    if (n < 2)
        return 0;
    const double hLo = widthModelLow(normalizedHeight);
    const double hHi = widthModelHigh(normalizedHeight);
    const float above = 1.800001f;
    const float below = 0.700001f;
    LegendreRidge fit(2);
    for (const std::vector<PeakWidthSample>& events : channels) {
        int used = 0;
        // The first and last events have a neighbour on one side only. Starting at -6 and assuming
        // a next start of end + 6 gives a distance of 6 there, which just passes the test for more
        // than 5 (for a first event at scan 0 or later).
        int previousEnd = -6;
        for (std::size_t e = 0; e < events.size(); ++e) {
            const PeakWidthSample& ev = events[e];
            const int nextStart = e + 1 < events.size() ? events[e + 1].start : ev.end + 6;
            const bool isolated = ev.start - previousEnd > 5 && nextStart - ev.end > 5;
            // Updated before the filters, so an event that is rejected itself still counts as a
            // neighbour of the next one.
            previousEnd = ev.end;
            if (!ev.onePeak || !(ev.maxHeight > hLo && ev.maxHeight < hHi) || !isolated)
                continue;
            const double w = ev.width;
            // The rounded middle of the event, counted from signalStart: scans 100 to 105 give
            // 103, and with signalStart 20 the index is 83. The clamp keeps it valid for prior and
            // within [-1, 1] after mapping.
            const int i =
                std::clamp(static_cast<int>((ev.start + ev.end) * 0.5 + 0.5) - signalStart, 0, n - 1);
            // A prior must hold n values. For a prior width of 5, samples from about 3.5 to 9 are
            // kept. The comparison runs in float, so moving it to double could change which
            // borderline samples pass.
            if (prior) {
                const float p = static_cast<float>(prior[i]);
                const float wf = static_cast<float>(w);
                if (wf > above * p || wf < below * p)
                    continue;
            }
            fit.add(2.0 * i / (n - 1) - 1.0, w);
            ++used;
        }
        // One channel with fewer than three usable samples fails the whole fit, however many the
        // others gave.
        if (used < 3)
            return 0;
    }
    double coef[3];
    if (!fit.solve(coef))
        return 0;
    model.coef = {coef[0], coef[1], coef[2]};
    model.n = n;
    model.scale = scale;
    return 1;
}

// An index past the end is held at n - 1, but a negative one is not held, so callers clamp it
// first. n must be at least 2, which a successful fit guarantees.
double PeakWidthModel::at(int i) const
{
    // The closed forms LegPolColumns evaluates, and the sum in evaluate's order.
    const double t = 2.0 * std::min(i, n - 1) / (n - 1) - 1.0;
    double s = 0.0;
    s += coef[0] * closedLegPol(0, t);
    s += coef[1] * closedLegPol(1, t);
    s += coef[2] * closedLegPol(2, t);
    return scale * s;
}

void PeakWidthModel::evaluate(std::span<double> widths) const
{
    const int total = std::min(n, static_cast<int>(widths.size()));
    // The polynomials a block of scans at a time, one degree after the other (the same values as
    // point by point); each sum keeps its order.
    constexpr int kBlock = 256;
    std::array<double, kBlock> t{};
    std::array<double, 3 * kBlock> p{};
    for (int from = 0; from < total; from += kBlock) {
        const int count = std::min(kBlock, total - from);
        for (int j = 0; j < count; ++j)
            t[static_cast<std::size_t>(j)] = 2.0 * (from + j) / (n - 1) - 1.0;
        LegPolColumns(2, t.data(), count, p.data());
        // The columns lie count apart, not kBlock apart, so the offsets shrink with the last
        // block: n = 600 runs as 256, 256 and 88.
        const double* p0 = p.data();
        const double* p1 = p0 + count;
        const double* p2 = p1 + count;
        for (int j = 0; j < count; ++j) {
            double s = 0.0;
            s += coef[0] * p0[j];
            s += coef[1] * p1[j];
            s += coef[2] * p2[j];
            widths[static_cast<std::size_t>(from + j)] = scale * s;
        }
    }
}

// A confidence of exactly 1.0 marks a seed. The seeds give the reference mean and spreads, which
// must be summed before the next loop overwrites confidences. Without seeds, all confidences stay
// as they were.
void assignBaseQuality(ZQBaseList& list)
{
    double sumH = 0.0;
    int c = 0;
    for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight())
        if (b->getConfidence() == 1.0) {
            sumH += b->getHeight(0);
            ++c;
        }
    if (c == 0)
        return;
    const double mu = sumH / c;
    double Sh = 0.0, Sa = 0.0, Ss = 0.0;
    for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight())
        if (b->getConfidence() == 1.0) {
            Sh += (b->getHeight(0) - mu) * (b->getHeight(0) - mu);
            Sa += b->getPkAsymmetryIndex(0) * b->getPkAsymmetryIndex(0);
            Ss += b->getSpcAsymmetryIndex() * b->getSpcAsymmetryIndex();
        }
    // One seed has no spread: any deviation from it then counts as none at all would.
    const double dof = c > 1 ? c - 1 : 0;
    // Null bases (code 4) get a flat 0.25 and seeds keep 1.0; the rest are scored by how far they
    // stray from the seeds.
    for (ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight()) {
        if (b->getTraceCode(0) == 4) {
            b->setConfidence(0.25);
        } else if (b->getConfidence() < 1.0) {
            const double dh = b->getHeight(0) - mu;
            const double a = b->getPkAsymmetryIndex(0);
            const double s = b->getSpcAsymmetryIndex();
            // The seeds' variance is widened so that only large deviations cost much: with a
            // height variance of 1 the spread is 20, and a squared deviation of 20 gives
            // exp(-0.5), about 0.61. Asymmetries are measured from zero, not from a mean.
            const double spreadH = dof > 0 ? Sh / dof * 20.00000001 : 0.0;
            const double spreadA = dof > 0 ? Sa / dof * 40.00000001 : 0.0;
            const double spreadS = dof > 0 ? Ss / dof * 20.00000001 : 0.0;
            b->setConfidence(gauss(dh * dh, spreadH) * gauss(a * a, spreadA) * gauss(s * s, spreadS));
        }
        if (b->getNumPeaks() > 1)
            b->setConfidence(b->getConfidence() * b->getProbability(0));
    }
    const int N = list.getNumBases();
    double coef[4];
    // From here on seeds can lose confidence too, as each base is multiplied by its fit to the
    // trend. A failed fit skips its factor.
    if (list.polynomialFitPeakWidth(2, coef)) {
        std::vector<double> r;
        double S = 0.0;
        for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight()) {
            r.push_back(synthesize(coef, 2, b->getLocatn(0), 0.0) - b->getSigma(0));
            S += r.back() * r.back();
        }
        std::size_t i = 0;
        // r was filled in list order, so i must advance with b. A residual of typical size (r
        // squared equal to S / N) costs only a factor of exp(-0.05), about 0.95; a perfect fit has
        // zero spread and costs nothing.
        for (ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight(), ++i)
            b->setConfidence(b->getConfidence() * gauss(r[i] * r[i], S / N * 10.00000001));
    }
    if (list.polynomialFitInterval(3, coef)) {
        std::vector<double> r;
        double S = 0.0;
        for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight()) {
            r.push_back(synthesize(coef, 3, b->getLocatn(0), 0.0) - b->getAveInterval());
            S += r.back() * r.back();
        }
        std::size_t i = 0;
        for (ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight(), ++i)
            b->setConfidence(b->getConfidence() * gauss(r[i] * r[i], S / N * 10.00000001));
    }
}

// Walks left from scan - 1, skips quiet scans, then counts the peaks of the next signal stretch in
// all channels. pos returns where the walk stopped. If nothing positive lies above lo, the count
// is 0.
int getNumPeaksInAnIterval(const traceanl::ZQCap& cap, int scan, int& pos, int lo, double minHeight)
{
    const int numTraces = cap.getNumTraces();
    const int numData = cap.getNumData();
    // Scans outside the samples read as quiet, so no walk leaves them.
    auto value = [&](int c, int i) { return i >= 0 && i < numData ? cap(c, i) : 0.0; };
    auto anyPositive = [&](int i) {
        for (int c = 0; c < numTraces; ++c)
            if (value(c, i) > 0)
                return true;
        return false;
    };
    pos = scan - 1;
    while (pos > lo && !anyPositive(pos))
        --pos;
    int count = 0;
    // A peak must exceed both neighbours strictly, so a flat top is not counted, while tops of two
    // channels at the same scan count twice.
    while (pos > lo + 1 && anyPositive(pos)) {
        for (int c = 0; c < numTraces; ++c) {
            const double v = value(c, pos);
            if (v > minHeight && v > value(c, pos - 1) && v > value(c, pos + 1))
                ++count;
        }
        --pos;
    }
    return count;
}

} // namespace seqfit
