// ZQBaseList.cpp -- the called bases in location order: insertion, swaps, splits, trends, prediction, quality.
#include <callplug/adapter/ZQBase.h>

#include <math/ZQXY.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

namespace callplug {

// Made and destroyed where the fit table's type is complete.
ZQBaseList::ZQBaseList() = default;
ZQBaseList::~ZQBaseList() = default;

namespace {

// Keeps the peaks of probability 0.05 or more, most probable first.
void fillBase(ZQBase& b, int n, const ZQPeakSequen* p, const double* probs)
{
    // A lone peak below 0.05 still makes a base, but one without peaks, which the list code has to
    // allow for.
    if (n == 1) {
        // Nearly every base comes with one peak: nothing to order.
        b.creatNew(probs[0] >= 0.05 ? 1 : 0, p, probs);
        return;
    }
    std::vector<int> order(static_cast<std::size_t>(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    // Stable, so peaks of equal probability keep the order in which they were passed.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return probs[a] > probs[b]; });
    std::vector<ZQPeakSequen> taken;
    std::vector<double> takenProbs;
    for (int i : order) {
        // The order is descending, so the first peak below the limit ends the search.
        // Probabilities 0.3, 0.04 and 0.66 are kept as 0.66 and 0.3, without scaling them back to
        // a sum of 1.
        if (!(probs[i] >= 0.05))
            break;
        taken.push_back(p[i]);
        takenProbs.push_back(probs[i]);
    }
    b.creatNew(static_cast<int>(taken.size()), taken.data(), takenProbs.data());
}

} // namespace

// The result belongs to the caller and is neither linked nor counted in this list.
ZQBase* ZQBaseList::creatNewBase(int n, const ZQPeakSequen* p, const double* probs) const
{
    auto b = std::make_unique<ZQBase>();
    fillBase(*b, n, p, probs);
    return b.release();
}

// The links are plain pointers to the elements of bases, so that container must not move its
// elements as it grows.
ZQBase& ZQBaseList::makeBase()
{
    return bases.emplace_back(&arena);
}

// Splices b in behind at, or at the front when at is null. numBases is left to the callers.
void ZQBaseList::linkAfter(ZQBase* at, ZQBase* b)
{
    b->left = at;
    // Read before at->right is overwritten below, or the rest of the chain would be lost.
    b->right = at ? at->right : first;
    if (b->right)
        b->right->left = b;
    else
        last = b;
    if (at)
        at->right = b;
    else
        first = b;
}

void ZQBaseList::linkBefore(ZQBase* at, ZQBase* b)
{
    // A null at means the end of the list. For the first base at->left is null, which linkAfter
    // takes as the front.
    linkAfter(at ? at->left : last, b);
}

// Builds a base and links it at its place by location, walking from near. A good near only
// shortens the walk, except that a base without peaks, on either side, has no location to compare
// and goes directly behind near.
ZQBase* ZQBaseList::insert(int n, const ZQPeakSequen* p, const double* probs, ZQBase* near, double conf)
{
    ZQBase* b = &makeBase();
    fillBase(*b, n, p, probs);
    b->confidence = conf;
    if (!first) {
        first = last = b;
    } else {
        if (!near)
            near = first;
        if (b->numPeaks == 0 || near->numPeaks == 0) {
            linkAfter(near, b);
        } else {
            const double k = b->getLocatn(0);
            // Multiplying by dir lets one comparison serve both directions. With near at 50 and a
            // new base at 70, the walk passes 60 and 70, stops at 80 and links in front of it.
            // Bases without peaks are stepped over.
            const int dir = near->getLocatn(0) <= k ? 1 : -1;
            ZQBase* v = near->pnterToNext(dir);
            while (v && (v->numPeaks == 0 || v->getLocatn(0) * dir <= k * dir))
                v = v->pnterToNext(dir);
            if (dir == 1) {
                if (v)
                    linkBefore(v, b);
                else
                    linkAfter(last, b);
            } else {
                if (v)
                    linkAfter(v, b);
                else
                    linkAfter(nullptr, b);
            }
        }
    }
    ++numBases;
    return b;
}

ZQBase* ZQBaseList::insert(int n, const ZQPeakSequen* p, const double* probs, int dir, double conf)
{
    return insert(n, p, probs, dir == 1 ? first : last, conf);
}

// Exchanges the places of two bases by relinking them, so pointers to either base stay good.
void ZQBaseList::swap(ZQBase* a, ZQBase* b)
{
    if (!a || !b || a == b)
        return;
    // Puts neighbours in left to right order, so that only one adjacent case is left to handle.
    if (b->right == a)
        std::swap(a, b);
    // Neighbours need their own relinking: the general exchange below would copy b->left, which is
    // a itself, into a->left and tie a to itself.
    if (a->right == b) {
        ZQBase* L = a->left;
        ZQBase* R = b->right;
        (L ? L->right : first) = b;
        b->left = L;
        b->right = a;
        a->left = b;
        a->right = R;
        (R ? R->left : last) = a;
        return;
    }
    ZQBase* aL = a->left;
    ZQBase* aR = a->right;
    ZQBase* bL = b->left;
    ZQBase* bR = b->right;
    a->left = bL;
    a->right = bR;
    b->left = aL;
    b->right = aR;
    (aL ? aL->right : first) = b;
    (aR ? aR->left : last) = b;
    (bL ? bL->right : first) = a;
    (bR ? bR->left : last) = a;
}

// Divides a base with one peak into two and restores the location order around them. numBases
// grows by one only when the division succeeds.
bool ZQBaseList::split(ZQBase* b)
{
    if (!b || b->numPeaks != 1)
        return false;
    const std::unique_ptr<ZQBase> half(b->split());
    if (!half)
        return false;
    // The half comes back as a separate heap object, so its content is copied into an element of
    // bases and the temporary is freed on return.
    ZQBase* nb = &makeBase();
    nb->creatNew(half->numPeaks, half->peakAt, half->probabilityAt);
    nb->confidence = half->confidence;
    linkAfter(b, nb);
    auto loc = [](const ZQBase* x) { return x->getLocatn(0); };
    // Either half may now lie beyond a neighbour or beyond the other half, so each is moved
    // outward and then back in as needed. A neighbour without peaks ends a move, since it has no
    // location.
    while (b->left && b->left->numPeaks > 0 && loc(b->left) > loc(b))
        swap(b->left, b);
    while (nb->right && nb->right->numPeaks > 0 && loc(nb->right) < loc(nb))
        swap(nb, nb->right);
    while (nb->left && nb->left->numPeaks > 0 && loc(nb->left) > loc(nb))
        swap(nb->left, nb);
    while (b->right && b->right->numPeaks > 0 && loc(b->right) < loc(b))
        swap(b, b->right);
    ++numBases;
    return true;
}

// Only unlinks the base. Its element stays in bases and keeps its own left and right, so a pointer
// to it does not dangle.
void ZQBaseList::remove(ZQBase* b)
{
    if (!b)
        return;
    (b->left ? b->left->right : first) = b->right;
    (b->right ? b->right->left : last) = b->left;
    // A good-range end that is removed becomes null rather than moving to a neighbour;
    // assignOverallQuality sets it again.
    if (firstGoodBase == b)
        firstGoodBase = nullptr;
    if (lastGoodBase == b)
        lastGoodBase = nullptr;
    --numBases;
}

ZQBase* ZQBaseList::firstBasePnter(int dir) const
{
    return dir == 1 ? first : dir == -1 ? last : nullptr;
}

// Counts the unbroken run of bases around b, itself included, that have the same trace codes in
// the same order. Codes 1, 1, 1, 2 give 3 for any of the first three.
int ZQBaseList::getNumBasesContiguous(const ZQBase* b) const
{
    if (!b)
        return 0;
    auto same = [&](const ZQBase* x) {
        if (x->numPeaks != b->numPeaks)
            return false;
        for (int j = 0; j < x->numPeaks; ++j)
            if (x->getTraceCode(j) != b->getTraceCode(j))
                return false;
        return true;
    };
    int run = 1;
    for (const ZQBase* x = b->left; x && same(x); x = x->left)
        ++run;
    for (const ZQBase* x = b->right; x && same(x); x = x->right)
        ++run;
    return run;
}

// Returns the base on the right side of the first gap of at least minGap, which can be passed in
// again to find the next one. lo and hi are written only on success, and pairs with a peakless
// base are passed over.
ZQBase* ZQBaseList::findNextGap(ZQBase* b, double minGap, double& lo, double& hi) const
{
    for (ZQBase* v = b; v && v->right; v = v->right) {
        ZQBase* w = v->right;
        if (v->numPeaks > 0 && w->numPeaks > 0 && w->getLocatn(0) - v->getLocatn(0) >= minGap) {
            lo = v->getLocatn(0);
            hi = w->getLocatn(0);
            return w;
        }
    }
    return nullptr;
}

namespace {

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

void fitPoints(ZQXY& points, const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<int>& repeats, int order, double* coeffs)
{
    const int n = static_cast<int>(x.size());
    for (int i = 0; i < n; ++i) {
        points.x(i) = x[static_cast<std::size_t>(i)];
        points.y(i) = y[static_cast<std::size_t>(i)];
    }
    // The trends read only the coefficients: the residual pass is left out.
    points.polynomialFit(order, coeffs, repeats, false);
}

} // namespace

// Collects one point per suitable base in fitScratch and hands them to fitCollected. Although
// const, it changes scratch data shared by all the trend fits, so two fits on one list must not
// run at the same time.
template <class Value>
bool ZQBaseList::weightedFit(FitKind kind, int order, double* coeffs, bool dyeOnly, Value value) const
{
    // Truncated to a whole number: confidence 1.0 weighs 5, 0.7 weighs 2 (from 2.45) and 0.4
    // weighs 0.
    auto weight = [](const ZQBase* b) { return static_cast<int>(5 * b->confidence * b->confidence); };
    int total = 0;
    FitMemo& in = fitScratch;
    // Room for every base up front, cut to the bases taken after: the walk then only stores.
    const auto room = static_cast<std::size_t>(std::max(numBases, 0));
    in.x.resize(room);
    in.y.resize(room);
    in.repeats.resize(room);
    double* xs = in.x.data();
    double* ys = in.y.data();
    int* repeats = in.repeats.data();
    std::size_t taken = 0;
    // Each base once with its weight as a repeat count: the same sums as a table holding it that
    // many times, without the copies.
    for (const ZQBase* b = first; b && taken < room; b = b->right)
        if (b->numPeaks > 0 && (!dyeOnly || b->getTraceCode(0) < 4)) {
            const int w = weight(b);
            total += w;
            xs[taken] = b->getLocatn(0);
            ys[taken] = value(b);
            repeats[taken] = w;
            ++taken;
        }
    in.x.resize(taken);
    in.y.resize(taken);
    in.repeats.resize(taken);
    // A polynomial of this order has order + 1 coefficients. With less total weight than that
    // there is no fit, and coeffs is left untouched.
    if (total < order + 1)
        return false;
    fitCollected(kind, order, coeffs);
    return true;
}

// Returns the remembered coefficients when the points are the same as last time for this kind and
// order, and fits anew otherwise.
void ZQBaseList::fitCollected(FitKind kind, int order, double* coeffs) const
{
    const FitMemo& in = fitScratch;
    // Orders beyond the last slot all share it, which is why memo.order is compared below.
    const int slot = kind * fitOrderSlots + std::clamp(order, 0, fitOrderSlots - 1);
    FitMemo& memo = fitMemo[static_cast<std::size_t>(slot)];
    const auto terms = static_cast<std::size_t>(order) + 1;
    if (const int n = static_cast<int>(in.x.size()); n > fitTableSize) {
        // Grows by half more than needed, 300 for 200 points, so that a slowly growing list does
        // not rebuild the table at every fit.
        fitTableSize = n + n / 2;
        fitTable = std::make_unique<ZQXY>(fitTableSize);
    }
    if (memo.order == order && sameBits(memo.repeats, in.repeats) && sameBits(memo.x, in.x) &&
        sameBits(memo.y, in.y)) {
        std::copy_n(memo.coeffs.begin(), terms, coeffs);
#ifndef NDEBUG
        // Debug builds fit again and stop if the remembered coefficients differ in a single bit.
        std::vector<double> fresh(terms);
        fitPoints(*fitTable, in.x, in.y, in.repeats, order, fresh.data());
        if (!sameBits(fresh, memo.coeffs))
            std::abort();
#endif
        return;
    }
    fitPoints(*fitTable, in.x, in.y, in.repeats, order, coeffs);
    // Hands the points over without copying, and the old buffers become the next scratch. From
    // here on in refers to the old memo's data, and order and coeffs must be set after the swap to
    // land in the memo.
    std::swap(memo, fitScratch);
    memo.order = order;
    memo.coeffs.assign(coeffs, coeffs + terms);
}

bool ZQBaseList::polynomialFitPeakWidth(int order, double* coeffs) const
{
    return weightedFit(widthFit, order, coeffs, true, [](const ZQBase* b) { return b->getSigma(0); });
}

bool ZQBaseList::polynomialFitInterval(int order, double* coeffs) const
{
    // Spacing needs only locations, so bases with a trace code of 4 or more take part here, unlike
    // in the width and area trends.
    return weightedFit(intervalFit, order, coeffs, false,
                       [](const ZQBase* b) { return b->getAveInterval(); });
}

bool ZQBaseList::polynomialFitArea(int order, double* coeffs) const
{
    return weightedFit(areaFit, order, coeffs, true, [](const ZQBase* b) { return b->getArea(0); });
}

// Fits a line through base locations against their index, over up to 4 * n bases from one end of
// the list. The slope is the predicted spacing. With fewer than 15 bases the earlier prediction
// stays.
bool ZQBaseList::updatePredictn(int n, int dir)
{
    if (numBases < 15)
        return false;
    const int m = std::min(4 * n, numBases);
    ZQXY points(m);
    const ZQBase* b = dir == -1 ? first : last;
    for (int k = 0; k < m && b; ++k, b = b->pnterToNext(-(dir == -1 ? -1 : 1))) {
        // The index rises with location from either end: starting at the last base, locations 500,
        // 490 and 480 get 0, -1 and -2, which gives a slope of 10.
        points.x(k) = static_cast<double>(-(dir == -1 ? -1 : 1) * k);
        points.y(k) = b->numPeaks > 0 ? b->getLocatn(0) : 0.0;
    }
    double coeffs[2] = {0, 0};
    const double error = points.polynomialFit(1, coeffs, m);
    // Keeps the predicted spacing at 2 scans or more, even for a flat or falling line.
    predBaseInterval.prediction = std::max(coeffs[1], 2.0);
    predBaseInterval.error = error;
    predBaseInterval.numObservations = m;
    return true;
}

// Finds the longest stretch of bases whose mean quality reaches threshold and rates the list by
// its length against n. A stretch of 3 with n = 5 gives 0.6; n or more gives 1.
double ZQBaseList::assignOverallQuality(int n, double threshold)
{
    if (numBases == 0) {
        overallQuality = 0.0;
        return 0.0;
    }
    std::vector<double> q;
    std::vector<ZQBase*> bases;
    for (ZQBase* b = first; b; b = b->right) {
        // Maps confidence 0 to 0.5 and 1 to 1.0.
        q.push_back(b->confidence * 0.5 + 0.5);
        bases.push_back(b);
    }
    const int N = static_cast<int>(q.size());
    // A stretch may begin only where quality rises to the threshold and end only where it falls
    // below, but it may bridge weak bases. With threshold 0.8 and qualities 1.0, 0.5, 1.0, 0.5,
    // the first three are taken, as their mean is about 0.83.
    auto isStart = [&](int i) { return q[i] >= threshold && (i == 0 || q[i - 1] < threshold); };
    auto isEnd = [&](int j) { return q[j] >= threshold && (j == N - 1 || q[j + 1] < threshold); };
    // If no stretch qualifies, best stays 0 and the good range is the whole list, with quality 0.
    int best = 0, lo = 0, hi = N - 1;
    for (int i = 0; i < N && N - i >= best + 1; ++i) {
        if (!isStart(i))
            continue;
        // Each window's sum runs from its own start: a running total from the first base would round
        // differently and can move a window whose mean is exactly the threshold across it.
        double sum = 0.0;
        // Windows no longer than best cannot win, so their qualities are summed without testing.
        for (int j = i; j < i + best; ++j)
            sum += q[j];
        for (int j = i + best; j < N; ++j) {
            sum += q[j];
            if (isEnd(j) && sum / (j - i + 1) >= threshold && j - i + 1 > best) {
                best = j - i + 1;
                lo = i;
                hi = j;
            }
        }
    }
    firstGoodIndex = lo;
    lastGoodIndex = hi;
    firstGoodBase = bases[static_cast<std::size_t>(lo)];
    lastGoodBase = bases[static_cast<std::size_t>(hi)];
    overallQuality = best >= n ? 1.0 : static_cast<double>(best) / n;
    return overallQuality;
}

// Settles bases with two peaks that stand between two single-peak bases. A peak is a candidate for
// removal only if it repeats a neighbour's trace code.
void ZQBaseList::resolveAmbiguity()
{
    for (ZQBase* B = first; B; B = B->right) {
        ZQBase* P = B->left;
        ZQBase* N = B->right;
        if (B->numPeaks != 2 || !P || !N || P->numPeaks != 1 || N->numPeaks != 1)
            continue;
        const int cP = P->getTraceCode(0), cN = N->getTraceCode(0);
        const int c0 = B->getTraceCode(0), c1 = B->getTraceCode(1);
        const double h0 = B->getHeight(0), h1 = B->getHeight(1), hP = P->getHeight(0), hN = N->getHeight(0);
        const double A0 = B->getArea(0), A1 = B->getArea(1);
        bool drop0 = false, drop1 = false;
        if (c0 == cP || c0 == cN) {
            // First ground: the repeated peak has less than half the other's area.
            if (2.00000001 * A0 < A1)
                drop0 = true;
            // Second ground: the other peak is new to both neighbours and at least as high, while
            // the neighbour with the repeated code is at least twice as high. With h0 40, h1 45
            // and hP 100, peak 0 goes.
            if (c1 != cP && c1 != cN && 1.000000001 * h1 > h0) {
                if (c0 == cP && 0.50000001 * hP > h0)
                    drop0 = true;
                if (c0 == cN && 0.50000001 * hN > h0)
                    drop0 = true;
            }
        }
        if (c1 == cP || c1 == cN) {
            if (2.00000001 * A1 < A0)
                drop1 = true;
            if (c0 != cP && c0 != cN && 1.000000001 * h0 > h1) {
                if (c1 == cP && 0.50000001 * hP > h1)
                    drop1 = true;
                if (c1 == cN && 0.50000001 * hN > h1)
                    drop1 = true;
            }
        }
        if (drop0)
            B->removeAmbiguityPeak(0);
        // removeAmbiguityPeak ignores a base with fewer than two peaks, so the base cannot lose
        // its last one here.
        if (drop1)
            B->removeAmbiguityPeak(1);
    }
}

// Starts the walk that nextDistinctBase continues. Neighbours sharing one peak are all skipped,
// not just the second of them.
ZQBase* ZQBaseList::firstDistinctBase() const
{
    for (ZQBase* b = first; b; b = b->right)
        if (!b->sharesPeakWithNeighbour())
            return b;
    return nullptr;
}

void ZQBaseList::setSpanLimits()
{
    if (!first || !last || first->numPeaks == 0 || last->numPeaks == 0)
        return;
    // The limits are widened a little because assignSpanConfidence compares strictly; without this
    // the end bases themselves would fall outside.
    spanLo = first->getLocatn(0) - 1e-5;
    spanHi = last->getLocatn(0) + 1e-5;
}

// Uses the limits as last stored by setSpanLimits, so a base added later beyond them gets
// confidence 0, as does a base without peaks.
void ZQBaseList::assignSpanConfidence()
{
    for (ZQBase* b = first; b; b = b->right)
        b->confidence = b->numPeaks > 0 && spanLo < b->getLocatn(0) && b->getLocatn(0) < spanHi ? 1.0 : 0.0;
}

void ZQBaseList::splitTwoPeakBase(ZQBase* b)
{
    if (!b || b->numPeaks != 2)
        return;
    // Copied first, because creatNew clears the arrays that peakAt points into.
    const ZQPeakSequen second = b->peakAt[1];
    const double one = 1.0;
    b->creatNew(1, b->peakAt, &one);
    // The search starts at the first base, so the second peak gets its place by location and need
    // not end up beside b.
    insert(1, &second, &one, first, b->confidence);
}

} // namespace callplug
