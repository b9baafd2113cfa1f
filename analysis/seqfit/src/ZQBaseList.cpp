// ZQBaseList.cpp -- the base list's links: making, inserting, removing, splitting and swapping bases, and its interval measures.
#include <seqfit/ZQBaseList.h>

#include <os/AtomicFile.h>

#include <cstdio>
#include <string>

namespace seqfit {

namespace {

// printf-style formatting of one number, whatever its width.
template <class T>
std::string format(const char* spec, T value)
{
    // The first call writes nothing and returns the length needed; the second fills a string of
    // that size. The extra byte passed on lets snprintf put its terminator where the string
    // already keeps one. A failed call (n < 0) gives an empty string.
    const int n = std::snprintf(nullptr, 0, spec, value);
    std::string s(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        std::snprintf(s.data(), s.size() + 1, spec, value);
    return s;
}

} // namespace

// Gives the base a walk in direction dir starts from: the left end for 1, the right end for -1. It
// is null for an empty list or another dir, so callers test it or make sure of both first.
ZQBase* ZQBaseList::firstBasePnter(int dir) const
{
    if (dir == 1)
        return pntLeft;
    if (dir == -1)
        return pntRight;
    return nullptr;
}

int ZQBaseList::getNumBasesOfColor(int traceCode) const
{
    return traceCode >= 0 && traceCode < 4 ? numBasesOfColor[static_cast<std::size_t>(traceCode)] : 0;
}

double ZQBaseList::getPredMobShift(int traceCode) const
{
    if (traceCode < 0 || traceCode > 3)
        return 0.0;
    // Without observations the shift reads as 0, so peakDist then works on plain locations.
    const ZQPredictn& p = predMobShift[static_cast<std::size_t>(traceCode)];
    return p.getNumObservatns() == 0 ? 0.0 : p.getPredictn();
}

double ZQBaseList::getPredPkWidth(int traceCode) const
{
    return traceCode >= 0 && traceCode < 4 ? predPkWidth[static_cast<std::size_t>(traceCode)].getPredictn()
                                           : 0.0;
}

double ZQBaseList::getPredPkHeight(int traceCode) const
{
    return traceCode >= 0 && traceCode < 4 ? predPkHeight[static_cast<std::size_t>(traceCode)].getPredictn()
                                           : 0.0;
}

// Returns null when creatNew leaves the base without peaks, so an empty base is not linked into
// the list.
std::unique_ptr<ZQBase> ZQBaseList::creatNewBase(std::span<const ZQPeakSequen> peaks,
                                                 std::span<const double> probs) const
{
    auto base = std::make_unique<ZQBase>();
    base->creatNew(peaks, probs);
    if (base->getNumPeaks() == 0)
        return nullptr;
    return base;
}

// Takes ownership and places the base by its key. near is just where the search starts, and the
// left end stands in when the list does not own it. The colour counts are not touched here;
// countNumBasesOfEachColor rebuilds them from the list.
ZQBase* ZQBaseList::link(std::unique_ptr<ZQBase> base, ZQBase* near)
{
    ZQBase* b = base.get();
    bases.emplace(b, std::move(base));
    ++numBases;
    if (!pntLeft) {
        pntLeft = pntRight = b;
        return b;
    }
    if (!owns(near))
        near = pntLeft;
    const double k = key(b);
    // With keys 10, 20, 30 and a new 25 started at 10, e is 1 and the walk halts at 30, so the new
    // base goes between 20 and 30. Equal keys are walked past: a new 20 lands right of the old one
    // when started from 10, but left of it when started from 30.
    const int e = key(near) <= k ? 1 : -1;
    ZQBase* stop = near->pnterToNext(e);
    while (stop && e * k >= e * key(stop))
        stop = stop->pnterToNext(e);
    // e = 1: before the stop (after the last when the walk passed the end); e = -1 mirrored.
    ZQBase* left = e == 1 ? (stop ? stop->pnterToLeft() : pntRight) : stop;
    ZQBase* right = e == 1 ? stop : (stop ? stop->pnterToRight() : pntLeft);
    b->setPnterToLeft(left);
    b->setPnterToRight(right);
    if (left)
        left->setPnterToRight(b);
    else
        pntLeft = b;
    if (right)
        right->setPnterToLeft(b);
    else
        pntRight = b;
    return b;
}

ZQBase* ZQBaseList::insert(std::span<const ZQPeakSequen> peaks, std::span<const double> probs, ZQBase* near,
                           double confidence)
{
    std::unique_ptr<ZQBase> base = creatNewBase(peaks, probs);
    if (!base)
        return nullptr;
    // Set before linking, because link takes the pointer over. A null return leaves the list as it
    // was.
    base->setConfidence(confidence);
    return link(std::move(base), near);
}

ZQBase* ZQBaseList::insert(std::span<const ZQPeakSequen> peaks, std::span<const double> probs, int end,
                           double confidence)
{
    // An end other than 1 starts from the right. Both ends are null in an empty list, which link
    // handles before it looks at near.
    return insert(peaks, probs, end == 1 ? pntLeft : pntRight, confidence);
}

// Only joins the neighbours to each other and moves the ends. The base stays owned and counted;
// destroy does the rest.
void ZQBaseList::unlink(ZQBase* b)
{
    ZQBase* left = b->pnterToLeft();
    ZQBase* right = b->pnterToRight();
    if (left)
        left->setPnterToRight(right);
    else
        pntLeft = right;
    if (right)
        right->setPnterToLeft(left);
    else
        pntRight = left;
    b->setPnterToLeft(nullptr);
    b->setPnterToRight(nullptr);
}

void ZQBaseList::destroy(ZQBase* b)
{
    // Comes first because it reads b's neighbours, and the erase at the end frees b along with its
    // map entry.
    unlink(b);
    --numBases;
    // The good region must never point at a freed base.
    if (pntFirstGood == b)
        pntFirstGood = nullptr;
    if (pntLastGood == b)
        pntLastGood = nullptr;
    bases.erase(b);
}

void ZQBaseList::remove(ZQBase* b)
{
    if (!owns(b))
        return;
    // The colour has to be read while b still exists. Codes outside 0 to 3 have no counter.
    const int code = b->getTraceCode(0);
    if (code >= 0 && code < 4)
        --numBasesOfColor[static_cast<std::size_t>(code)];
    destroy(b);
}

void ZQBaseList::removeFirstBase(int dir)
{
    ZQBase* b = firstBasePnter(dir);
    if (b)
        destroy(b);
}

// Takes the first candidate with this colour and start point out of each base that has one, and
// drops a base whose sole candidate it was. The return value is where a walk in direction dir can
// resume: the first surviving base at or after the affected stretch, or null if nothing matched or
// dir is neither 1 nor -1.
ZQBase* ZQBaseList::removePeaks(int traceCode, int startPnt, int, int& numRemoved, int dir)
{
    numRemoved = 0;
    ZQBase* leftMark = nullptr;
    ZQBase* rightMark = nullptr;
    for (ZQBase* b = pntLeft; b;) {
        // Fetched now because destroy may free b below.
        ZQBase* next = b->pnterToRight();
        int found = -1;
        for (int i = 0; i < b->getNumPeaks() && found < 0; ++i)
            if (b->getTraceCode(i) == traceCode && b->getStartPnt(i) == startPnt)
                found = i;
        if (found >= 0) {
            // The left mark is fixed at the first hit and the right mark moves with each hit. Both
            // end up on bases that were not removed, so they can be followed after the loop.
            if (numRemoved++ == 0)
                leftMark = b->pnterToLeft();
            rightMark = next;
            if (b->getNumPeaks() == 1) {
                destroy(b);
            } else {
                // Only candidates are taken out here; the others' probabilities no longer hold.
                std::vector<ZQPeakSequen> keep;
                // The survivors are copied out before slots are overwritten. With three candidates
                // and found = 1, the old 0 and 2 end up in slots 0 and 1.
                for (int i = 0; i < b->getNumPeaks(); ++i)
                    if (i != found)
                        keep.push_back(*b->getPeakPnter(i));
                for (std::size_t i = 0; i < keep.size(); ++i) {
                    b->setPeak(static_cast<int>(i), keep[i]);
                    // At -1.0 a second or later candidate also stays under the 0.05 limit in
                    // report, so it is not printed until it gets a new probability.
                    b->setProbability(static_cast<int>(i), -1.0);
                }
                b->setNumPeaks(b->getNumPeaks() - 1);
            }
        }
        b = next;
    }
    if (numRemoved == 0)
        return nullptr;
    if (dir == 1)
        return leftMark ? leftMark->pnterToRight() : pntLeft;
    if (dir == -1)
        return rightMark ? rightMark->pnterToLeft() : pntRight;
    return nullptr;
}

// Exchanges two places by relinking, not by copying contents, so pointers to either base, such as
// the good region's, stay valid and move with it.
void ZQBaseList::swap(ZQBase* p, ZQBase* q)
{
    if (p == q || !owns(p) || !owns(q))
        return;
    // Puts the left one of two neighbours in p, so one adjacent case is enough. The general branch
    // would link q to itself there, since pr is q.
    if (q->pnterToRight() == p)
        std::swap(p, q);
    ZQBase* pl = p->pnterToLeft();
    ZQBase* pr = p->pnterToRight();
    ZQBase* ql = q->pnterToLeft();
    ZQBase* qr = q->pnterToRight();
    if (pr == q) { // neighbours: pl p q qr becomes pl q p qr
        q->setPnterToLeft(pl);
        q->setPnterToRight(p);
        p->setPnterToLeft(q);
        p->setPnterToRight(qr);
        if (pl)
            pl->setPnterToRight(q);
        if (qr)
            qr->setPnterToLeft(p);
    } else {
        q->setPnterToLeft(pl);
        q->setPnterToRight(pr);
        p->setPnterToLeft(ql);
        p->setPnterToRight(qr);
        if (pl)
            pl->setPnterToRight(q);
        if (pr)
            pr->setPnterToLeft(q);
        if (ql)
            ql->setPnterToRight(p);
        if (qr)
            qr->setPnterToLeft(p);
    }
    // The else matters: without it the second test would see the pointer just changed and set it
    // back.
    if (pntLeft == p)
        pntLeft = q;
    else if (pntLeft == q)
        pntLeft = p;
    if (pntRight == p)
        pntRight = q;
    else if (pntRight == q)
        pntRight = p;
}

// Splits a base with fewer than two candidates and a colour below 4 into two, then moves both
// halves until locations ascend again. Returns 1 on success and 0 with the links unchanged.
int ZQBaseList::split(ZQBase* b)
{
    if (!owns(b) || b->getNumPeaks() >= 2 || b->getTraceCode(0) >= 4)
        return 0;
    std::unique_ptr<ZQBase> half = b->split();
    if (!half)
        return 0;
    ZQBase* n = half.get();
    // Registered before the moves, as swap does nothing for a base the list does not own and the
    // loops below would then not end.
    bases.emplace(n, std::move(half));
    ZQBase* right = b->pnterToRight();
    n->setPnterToLeft(b);
    n->setPnterToRight(right);
    b->setPnterToRight(n);
    if (right)
        right->setPnterToLeft(n);
    else
        pntRight = n;
    auto loc = [](const ZQBase* x) { return x->getLocatn(0); };
    // Four walks are needed because either half may have to pass bases on either side, or the
    // other half. The comparisons are strict, so equal locations stop a walk.
    while (b->pnterToLeft() && loc(b->pnterToLeft()) > loc(b))
        swap(b->pnterToLeft(), b);
    while (n->pnterToRight() && loc(n->pnterToRight()) < loc(n))
        swap(n, n->pnterToRight());
    while (n->pnterToLeft() && loc(n->pnterToLeft()) > loc(n))
        swap(n->pnterToLeft(), n);
    while (b->pnterToRight() && loc(b->pnterToRight()) < loc(b))
        swap(b, b->pnterToRight());
    ++numBases;
    const int code = b->getTraceCode(0);
    // Only the new half is added to the counts, under b's colour; b was there before. The test at
    // the top already ruled out codes of 4 and more.
    if (code >= 0)
        ++numBasesOfColor[static_cast<std::size_t>(code)];
    return 1;
}

// The steps add up to last minus first location: 10, 22, 30 gives 20 / 2 = 10. Fewer than two
// bases give 0.
double ZQBaseList::getAverageInterval() const
{
    if (numBases < 2)
        return 0.0;
    double sum = 0.0;
    for (const ZQBase* b = pntLeft; b && b->pnterToRight(); b = b->pnterToRight())
        sum += b->pnterToRight()->getLocatn(0) - b->getLocatn(0);
    return sum / (numBases - 1);
}

// Leaves out steps wider than maxInterval, so gaps do not stretch the mean: steps 10, 12 and 40
// with a limit of 20 give 11. Returns 0 if no step qualifies.
double ZQBaseList::getCorrectedInterval(double maxInterval) const
{
    double sum = 0.0;
    int n = 0;
    for (const ZQBase* b = pntLeft; b && b->pnterToRight(); b = b->pnterToRight()) {
        const double d = b->pnterToRight()->getLocatn(0) - b->getLocatn(0);
        if (d <= maxInterval) {
            sum += d;
            ++n;
        }
    }
    return n == 0 ? 0.0 : sum / n;
}

// The step right after from is tested first, and the base on the far side of the gap is returned,
// so passing that base back in continues the search. A from outside the list means the left end.
// Without a gap the two locations keep their old values.
ZQBase* ZQBaseList::findNextGap(const ZQBase* from, double minGap, double& locBefore, double& locAfter) const
{
    const ZQBase* b = owns(from) ? from : pntLeft;
    for (; b && b->pnterToRight(); b = b->pnterToRight()) {
        ZQBase* r = b->pnterToRight();
        if (r->getLocatn(0) - b->getLocatn(0) >= minGap) {
            locBefore = b->getLocatn(0);
            locAfter = r->getLocatn(0);
            return r;
        }
    }
    return nullptr;
}

// Length of the run around base whose members have the same candidate colours in the same order.
// In C C T C the first C gives 2, as the T ends the run.
int ZQBaseList::getNumBasesContiguous(const ZQBase* base) const
{
    if (!owns(base))
        return 0;
    auto same = [base](const ZQBase* o) {
        if (o->getNumPeaks() != base->getNumPeaks())
            return false;
        for (int i = 0; i < base->getNumPeaks(); ++i)
            if (o->getTraceCode(i) != base->getTraceCode(i))
                return false;
        return true;
    };
    int n = 1;
    for (const ZQBase* o = base->pnterToLeft(); o && same(o); o = o->pnterToLeft())
        ++n;
    for (const ZQBase* o = base->pnterToRight(); o && same(o); o = o->pnterToRight())
        ++n;
    return n;
}

void ZQBaseList::countNumBasesOfEachColor()
{
    numBasesOfColor = {};
    for (const ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        const int code = b->getTraceCode(0);
        if (code >= 0 && code < 4)
            ++numBasesOfColor[static_cast<std::size_t>(code)];
    }
}

int ZQBaseList::getMostPopularColor()
{
    // Recounts only when all four counts are zero; otherwise the stored ones are used. Ties go to
    // the lowest code: 5, 9, 9, 2 gives 1.
    if (numBasesOfColor[0] + numBasesOfColor[1] + numBasesOfColor[2] + numBasesOfColor[3] == 0)
        countNumBasesOfEachColor();
    int best = 0;
    for (int t = 1; t < 4; ++t)
        if (numBasesOfColor[static_cast<std::size_t>(t)] > numBasesOfColor[static_cast<std::size_t>(best)])
            best = t;
    return best;
}

int ZQBaseList::checkConsistenceInNumBases() const
{
    int n = 0;
    // The bound on n ends the walk even if the links form a loop; n then stands at numBases + 1
    // and the check returns 0.
    for (const ZQBase* b = pntLeft; b && n <= numBases; b = b->pnterToRight())
        ++n;
    return n == numBases;
}

int ZQBaseList::report(const std::filesystem::path& file) const
{
    static constexpr char letters[] = {'C', 'T', 'G', 'A', '_'};
    std::string text = format("%3d    ", 0);
    int count = 0;
    for (const ZQBase* b = pntLeft; b; b = b->pnterToRight()) {
        ++count;
        std::size_t written = 0;
        for (int i = 0; i < b->getNumPeaks(); ++i) {
            // The first candidate is printed whatever its probability; later ones need more than
            // 0.05. Each base is then padded to three characters so the columns line up.
            if (i > 0 && !(b->getProbability(i) > 0.05))
                continue;
            const int code = b->getTraceCode(i);
            // The text is built in full before the file is opened, so a bad code returns 0 without
            // touching it.
            if (code < 0 || code > 4)
                return 0;
            text += letters[code];
            ++written;
        }
        for (; written < 3; ++written)
            text += ' ';
        // Every tenth base closes its row with its location and opens the next row with the
        // running count.
        if (count % 10 == 0) {
            text += format("   %4.0f", b->getLocatn(0));
            text += format("\n%3d    ", count);
        } else {
            text += "  ";
        }
    }
    os::AtomicFile out(file);
    if (!out.write(text))
        return 0;
    return out.commit() ? 1 : 0;
}

} // namespace seqfit
