// BaseListTest.cpp -- called bases: letters, candidate peaks, ordering, splitting, prediction and quality.
#include <callplug/adapter/ZQBase.h>
#include <math/ZQXY.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using callplug::ZQBase;
using callplug::ZQBaseList;
using callplug::ZQPeakSequen;

namespace {

// Unlike a called base, a peak carries no confidence; that is given at insertion. The extent is 3
// scans either side of the truncated location.
ZQPeakSequen peak(int code, double location, double height = 10, double sigma = 2)
{
    ZQPeakSequen p;
    p.setTraceCode(code);
    p.setLocatn(location);
    p.setHeight(height);
    p.setSigma(sigma);
    p.setStartPnt(static_cast<int>(location) - 3);
    p.setEndPnt(static_cast<int>(location) + 3);
    return p;
}

// A list of single-peak bases at the given locations, each of confidence conf.
void fill(ZQBaseList& list, const std::vector<double>& locations, double conf = 1.0, int code = 0)
{
    // Locations may come in any order, since insert() places each base by location.
    const double one = 1.0;
    for (double l : locations) {
        const ZQPeakSequen p = peak(code, l);
        list.insert(1, &p, &one, 1, conf);
    }
}

// Follows the links rather than sorting, so a wrong order in the list shows up in the result.
std::vector<double> locations(const ZQBaseList& list)
{
    std::vector<double> v;
    for (const ZQBase* b = list.firstBasePnter(1); b; b = b->pnterToNext(1))
        v.push_back(b->getLocatn(0));
    return v;
}

TEST(ZQBase, LettersOfOneToFourPeaks)
{
    // Codes index into "ACGT", and the letter depends on the set of dyes, not their order: {0, 2}
    // and {2, 0} both give R. A repeated dye, a null code 4 even beside a real dye, and a base
    // without peaks all give N.
    struct Case {
        std::vector<int> codes;
        char letter;
    };
    const Case cases[] = {
        {{0}, 'A'},          {{0, 2}, 'R'}, {{2, 0}, 'R'}, {{0, 2, 3}, 'D'}, {{0, 0}, 'N'},
        {{0, 1, 2, 3}, 'N'}, {{4}, 'N'},    {{}, 'N'},     {{1, 3, 0}, 'H'}, {{4, 0}, 'N'},
    };
    ZQBaseList list;
    for (const Case& c : cases) {
        std::vector<ZQPeakSequen> peaks;
        std::vector<double> probs;
        for (int code : c.codes) {
            peaks.push_back(peak(code, 10));
            probs.push_back(1.0 / c.codes.size());
        }
        ZQBase b;
        // The empty case passes a count of 0, so the pointers from data() must not be read then.
        b.creatNew(static_cast<int>(peaks.size()), peaks.data(), probs.data());
        EXPECT_EQ(b.getNucleotideCode("ACGT"), c.letter) << c.codes.size();
    }
}

TEST(ZQBase, NewBasesKeepTheProbablePeaks)
{
    ZQBaseList list;
    const ZQPeakSequen two[] = {peak(0, 10), peak(2, 11)};
    const double even[] = {0.5, 0.5};
    // The caller owns the base that creatNewBase() returns, as it is not linked into the list;
    // hence the unique_ptr.
    std::unique_ptr<ZQBase> b(list.creatNewBase(2, two, even));
    ASSERT_EQ(b->getNumPeaks(), 2);
    EXPECT_EQ(b->getTraceCode(0), 0);
    // -1 marks a confidence not yet assigned.
    EXPECT_EQ(b->getConfidence(), -1.0);

    // The peak of probability 0.04 is dropped and the other moves to index 0. Its probability
    // stays 0.9; creation does not rescale what is left.
    const double skewed[] = {0.04, 0.9};
    std::unique_ptr<ZQBase> one(list.creatNewBase(2, two, skewed));
    ASSERT_EQ(one->getNumPeaks(), 1);
    EXPECT_EQ(one->getTraceCode(0), 2);
    EXPECT_EQ(one->getProbability(0), 0.9);

    const double low = 0.01;
    // When no peak is probable enough the result is still a base, with zero peaks, not a null
    // pointer.
    std::unique_ptr<ZQBase> none(list.creatNewBase(1, two, &low));
    EXPECT_EQ(none->getNumPeaks(), 0);

    const double split[] = {0.6, 0.3};
    std::unique_ptr<ZQBase> amb(list.creatNewBase(2, two, split));
    // Removal, unlike creation, rescales: the remaining 0.3 becomes 1.
    amb->removeAmbiguityPeak(0);
    ASSERT_EQ(amb->getNumPeaks(), 1);
    EXPECT_EQ(amb->getTraceCode(0), 2);
    EXPECT_DOUBLE_EQ(amb->getProbability(0), 1.0);
    amb->removeAmbiguityPeak(0); // one peak: nothing
    EXPECT_EQ(amb->getNumPeaks(), 1);
    // A base without neighbours has no interval to average, and 0 is returned.
    EXPECT_EQ(amb->getAveInterval(), 0.0);
}

TEST(ZQBaseList, InsertKeepsLocationOrderAndSwapsAnyTwoBases)
{
    ZQBaseList list;
    fill(list, {20, 10, 30, 25, 5});
    EXPECT_EQ(locations(list), (std::vector<double>{5, 10, 20, 25, 30}));
    const double one = 1.0;
    const ZQPeakSequen p = peak(1, 22);
    list.insert(1, &p, &one, list.firstBasePnter(-1), 0.5); // searching leftwards from the last
    EXPECT_EQ(locations(list), (std::vector<double>{5, 10, 20, 22, 25, 30}));

    ZQBase* first = list.firstBasePnter(1);
    ZQBase* last = list.firstBasePnter(-1);
    // swap() exchanges places in the chain and leaves the locations alone, so the list is out of
    // location order until the second swap. The pointers stay with their bases: first is still the
    // base at 5, now at the right end.
    list.swap(first, last);
    EXPECT_EQ(locations(list), (std::vector<double>{30, 10, 20, 22, 25, 5}));
    list.swap(first, last);
    list.swap(first->pnterToNext(1), first); // adjacent, either order
    EXPECT_EQ(locations(list), (std::vector<double>{10, 5, 20, 22, 25, 30}));
    // first now stands second, after the base at 10, so swapping it with its left neighbour
    // restores the order.
    list.swap(first, first->pnterToNext(-1));
    EXPECT_EQ(list.firstBasePnter(1)->getLocatn(0), 5);

    list.remove(list.firstBasePnter(-1));
    EXPECT_EQ(list.getNumBases(), 5);
    EXPECT_EQ(list.firstBasePnter(-1)->getLocatn(0), 25);
    double lo = 0, hi = 0;
    // The list is now 5, 10, 20, 22, 25. The step from 5 to 10 is below 6, so the first gap is 10
    // to 20: the base on its right is returned and lo receives its left edge.
    EXPECT_EQ(list.findNextGap(list.firstBasePnter(1), 6, lo, hi)->getLocatn(0), 20);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(list.findNextGap(list.firstBasePnter(1), 60, lo, hi), nullptr);
    // A failed search leaves lo at its earlier value, so callers must test the returned pointer
    // first.
    EXPECT_EQ(lo, 10);
}

TEST(ZQBaseList, SplitsKeepTheOrder)
{
    ZQBaseList list;
    fill(list, {10, 20, 30});
    ZQBase* middle = list.firstBasePnter(1)->pnterToNext(1);
    // A single peak at 20 becomes two bases half a scan to either side, which keeps them between
    // 10 and 30.
    ASSERT_TRUE(list.split(middle));
    EXPECT_EQ(locations(list), (std::vector<double>{10, 19.5, 20.5, 30}));

    const ZQPeakSequen two[] = {peak(0, 40), peak(3, 41)};
    const double probs[] = {0.7, 0.3};
    ZQBase* amb = list.insert(2, two, probs, 1, 0.8);
    // split() refuses a base with two peaks and leaves it unchanged; splitTwoPeakBase() handles
    // that kind.
    EXPECT_FALSE(list.split(amb));
    list.splitTwoPeakBase(amb);
    EXPECT_EQ(amb->getNumPeaks(), 1); // keeps its first peak, now certain
    EXPECT_EQ(amb->getTraceCode(0), 0);
    EXPECT_EQ(amb->getLocatn(0), 40);
    EXPECT_EQ(amb->getProbability(0), 1.0);
    // Three bases, one more from each split and the inserted one make six. The new last base takes
    // the second peak and inherits the confidence 0.8.
    EXPECT_EQ(list.getNumBases(), 6);
    EXPECT_EQ(list.firstBasePnter(-1)->getTraceCode(0), 3);
    EXPECT_EQ(list.firstBasePnter(-1)->getConfidence(), 0.8);
}

TEST(ZQBaseList, PredictionNeedsFifteenBases)
{
    ZQBaseList list;
    std::vector<double> at;
    for (int i = 0; i < 14; ++i)
        at.push_back(100 + 1.5 * i);
    fill(list, at);
    // Fourteen bases are one short: the call fails and the stored prediction keeps zero
    // observations.
    EXPECT_FALSE(list.updatePredictn(10, 1));
    EXPECT_EQ(list.getPredBaseInterval().numObservations, 0);
    fill(list, {100 + 1.5 * 14});
    ASSERT_TRUE(list.updatePredictn(10, 1));
    EXPECT_EQ(list.getPredBaseInterval().prediction, 2.0); // 1.5, raised to 2
    EXPECT_EQ(list.getPredBaseInterval().numObservations, 15);

    ZQBaseList wide;
    at.clear();
    for (int i = 0; i < 50; ++i)
        at.push_back(100 + 12.0 * i);
    fill(wide, at);
    ASSERT_TRUE(wide.updatePredictn(10, -1));
    EXPECT_NEAR(wide.getPredBaseInterval().prediction, 12.0, 1e-9);
    // Of the 50 bases only 40 are used, so the number of observations is capped.
    EXPECT_EQ(wide.getPredBaseInterval().numObservations, 40);
}

TEST(ZQBaseList, OverallQuality)
{
    struct Run {
        int count;
        double q;
    };
    struct Case {
        const char* name;
        std::vector<Run> runs;
        int lo, hi;
        double quality;
    };
    // The quality is the length of the good window over 1000, at most 1. In the first case the
    // mean over all 430 bases is 418.4 / 430 = 0.973, above 0.96, so the weak stretch is bridged.
    // In the second, joining would give 146.5 / 200 = 0.73, so only the first 100 count. With
    // nothing good the quality is 0 but the indices still span the whole list.
    const Case cases[] = {
        {"weak stretch inside a good read", {{120, 0.97}, {10, 0.5}, {300, 0.99}}, 0, 429, 0.43},
        {"a gap too deep to join", {{100, 0.97}, {50, 0.0}, {50, 0.99}}, 0, 99, 0.1},
        {"nothing good", {{30, 0.9}}, 0, 29, 0.0},
        {"a long good read", {{1200, 0.99}}, 0, 1199, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQBaseList list;
        double at = 100;
        const double one = 1.0;
        for (const Run& r : c.runs)
            for (int i = 0; i < r.count; ++i) {
                const ZQPeakSequen p = peak(0, at += 10);
                // Inverts the reported scale: q = 0.97 needs confidence 0.94, and q = 0 needs -1.
                list.insert(1, &p, &one, -1, (r.q - 0.5) / 0.5); // reported as confidence / 2 + 1/2
            }
        EXPECT_DOUBLE_EQ(list.assignOverallQuality(1000, 0.96), c.quality);
        EXPECT_EQ(list.getFirstGoodIndex(), c.lo);
        EXPECT_EQ(list.getLastGoodIndex(), c.hi);
    }
    ZQBaseList empty;
    EXPECT_EQ(empty.assignOverallQuality(1000, 0.96), 0.0);

    // Two bases of confidence 0.92 after a weak one: their mean is the threshold itself, so they
    // form the window (a sum carried over from the weak base rounds to just below 0.96).
    ZQBaseList edge;
    double at = 100;
    const double one = 1.0;
    for (double conf : {0.1, 0.92, 0.92}) {
        const ZQPeakSequen p = peak(0, at += 10);
        edge.insert(1, &p, &one, -1, conf);
    }
    // With a full length of 2 the two-base window gives 2 / 2 = 1.
    EXPECT_EQ(edge.assignOverallQuality(2, 0.96), 1.0);
    EXPECT_EQ(edge.getFirstGoodIndex(), 1);
    EXPECT_EQ(edge.getLastGoodIndex(), 2);
}

TEST(ZQBaseList, AmbiguityResolutionAndTrends)
{
    ZQBaseList list;
    const double one = 1.0;
    // The two-peak base will sit at 20, midway between dye 0 at 10 and dye 1 at 30, so both
    // neighbours exist and the spacing is even.
    const ZQPeakSequen p = peak(0, 10, 20), n = peak(1, 30, 20);
    const ZQPeakSequen two[] = {peak(0, 20, 3),
                                peak(2, 20, 12)}; // peak 0 repeats the left neighbour's dye, weakly
    const double probs[] = {0.5, 0.5};
    list.insert(1, &p, &one, 1, 1.0);
    ZQBase* b = list.insert(2, two, probs, 1, 1.0);
    list.insert(1, &n, &one, 1, 1.0);
    ZQBaseList edge;
    ZQBase* lone = edge.insert(2, two, probs, 1, 1.0);
    edge.resolveAmbiguity();
    EXPECT_EQ(lone->getNumPeaks(), 2); // at the end of a list: left alone
    list.resolveAmbiguity();
    ASSERT_EQ(b->getNumPeaks(), 1);
    EXPECT_EQ(b->getTraceCode(0), 2);
    EXPECT_EQ(list.getNumBasesContiguous(b), 1);
    // The mean of the steps 10 to 20 and 20 to 30; as they are equal, the spacing asymmetry is 0.
    EXPECT_DOUBLE_EQ(b->getAveInterval(), 10.0);
    EXPECT_EQ(b->getSpcAsymmetryIndex(), 0.0);

    double coeffs[2] = {0, 0};
    EXPECT_TRUE(list.polynomialFitInterval(1, coeffs));
    ZQBaseList doubtful;
    fill(doubtful, {10, 20, 30}, 0.4); // weight trunc(5 x 0.16) = 0
    // With every weight 0 the fit has no points and reports failure.
    EXPECT_FALSE(doubtful.polynomialFitPeakWidth(1, coeffs));

    // A base's weight, trunc(5 x confidence^2), counts it that many times: the fit is the plain
    // fit of a table that holds it so often.
    ZQBaseList weighted;
    // The weights come to 5, 3, 1, 2, 5, 4, 0 and 1, or 21 rows. The base of confidence 0.4 drops
    // out altogether. The table's 40 rows would hold all eight bases at the full weight of 5.
    const double confs[] = {1.0, 0.8, 0.5, 0.7, 1.0, 0.9, 0.4, 0.6};
    const double widths[] = {2.0, 2.3, 1.9, 2.6, 2.8, 2.4, 3.5, 3.1};
    ZQXY table(40);
    int rows = 0;
    for (int k = 0; k < 8; ++k) {
        const ZQPeakSequen q = peak(k % 4, 12.0 * k + 0.5 * k * k, 10, widths[k]);
        weighted.insert(1, &q, &one, 1, confs[k]);
        for (int w = static_cast<int>(5 * confs[k] * confs[k]); w > 0; --w, ++rows) {
            table.x(rows) = q.getLocatn();
            table.y(rows) = widths[k];
        }
    }
    double byWeight[3], byTable[3];
    ASSERT_TRUE(weighted.polynomialFitPeakWidth(2, byWeight));
    table.polynomialFit(2, byTable, rows);
    // Exact equality, without a tolerance: the weighted fit has to add up the same terms in the
    // same order as the table, so regrouping its sums can fail this test.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(byWeight[k], byTable[k]) << k;

    // Fits of one kind alternate orders and see the list change in between; each answer must be
    // the fit of the list as it is then, never one kept from another order or an older list, nor
    // one that reads points a longer list left behind.
    ZQBaseList trend;
    std::vector<std::pair<double, double>> points; // location, width
    // Keeps points parallel to the list. Bases must be added in rising location, since insert()
    // orders by location while points only appends.
    auto add = [&](double at, double width) {
        const ZQPeakSequen q = peak(0, at, 10, width);
        trend.insert(1, &q, &one, 1, 1.0);
        points.emplace_back(at, width);
    };
    // The widths 2.0, 2.1, 2.4, 2.0, 2.4, 3.0 follow neither a line nor a parabola, so orders 1
    // and 2 give different coefficients and a mixed-up answer shows.
    for (int k = 0; k < 6; ++k)
        add(10.0 * k + 0.3 * k * k, 2.0 + 0.1 * k * (k % 3));
    struct Step {
        int order;
        double addAt, addWidth; // a base added before the fit when addAt > 0
        bool dropFirst = false; // the first base removed before the fit
    };
    // The first three fits change only the order, then bases at 75 and 90 bring the list to eight.
    // The two removals shrink it to seven and six, where rows of the longer list could linger. The
    // last step repeats the same fit on an unchanged list.
    const Step steps[] = {{2, 0, 0}, {1, 0, 0},       {2, 0, 0}, {2, 75, 3.4},    {1, 0, 0}, {1, 90, 1.7},
                          {2, 0, 0}, {2, 0, 0, true}, {1, 0, 0}, {2, 0, 0, true}, {2, 0, 0}};
    for (const Step& st : steps) {
        if (st.addAt > 0)
            add(st.addAt, st.addWidth);
        if (st.dropFirst) {
            trend.remove(trend.firstBasePnter(1));
            points.erase(points.begin());
        }
        // A new table for each step, sized to exactly five rows a base, so the reference itself
        // cannot carry anything over.
        ZQXY plain(static_cast<int>(points.size()) * 5);
        int n = 0;
        for (const auto& [at, width] : points)
            for (int w = 0; w < 5; ++w, ++n) { // confidence 1 weighs 5
                plain.x(n) = at;
                plain.y(n) = width;
            }
        double got[3] = {0, 0, 0}, want[3] = {0, 0, 0};
        ASSERT_TRUE(trend.polynomialFitPeakWidth(st.order, got));
        plain.polynomialFit(st.order, want, n);
        for (int k = 0; k <= st.order; ++k)
            EXPECT_EQ(got[k], want[k]) << "order " << st.order << " bases " << points.size() << " k " << k;
    }

    list.setSpanLimits();
    list.assignSpanConfidence();
    EXPECT_EQ(list.firstBasePnter(1)->getConfidence(), 1.0);
    // The low limit lies 1e-5 below the first base's location, so that base falls strictly inside
    // the span.
    EXPECT_DOUBLE_EQ(list.getSpanLo(), 10 - 1e-5);
}

} // namespace
