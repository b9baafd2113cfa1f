// BaseListTest.cpp -- called bases and the base list: making and ordering bases, fits, predictions, quality and the report.
#include <seqfit/ZQBaseList.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <utility>
#include <vector>

using seqfit::ZQBase;
using seqfit::ZQBaseList;
using seqfit::ZQPeakSequen;

namespace {

// The scan range is the location cut to a whole number, 3 scans either way, so 110.5 covers 107 to
// 113. Tests that look peaks up by their start rely on this.
ZQPeakSequen peak(int code, double location, double height = 100, double sigma = 2)
{
    ZQPeakSequen p;
    p.setTraceCode(code);
    p.setLocatn(location);
    p.setStartPnt(static_cast<int>(location) - 3);
    p.setEndPnt(static_cast<int>(location) + 3);
    p.setHeight(height);
    p.setSigma(sigma);
    p.setVariance(0.05);
    return p;
}

// Inserts a base of one candidate with probability 1. `end` picks where the search for its place
// begins: -1 at the last base, 1 at the first. Both spans point at objects that need only outlive
// the call.
ZQBase* add(ZQBaseList& list, const ZQPeakSequen& p, double confidence = 1.0, int end = -1)
{
    const double one = 1.0;
    return list.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), end,
                       confidence);
}

// n one-candidate bases spaced `step` scans apart from scan 100, colours cycling 0..3.
void fill(ZQBaseList& list, int n, double step, double confidence = 1.0)
{
    for (int i = 0; i < n; ++i)
        add(list, peak(i % 4, 100 + i * step), confidence);
    // Taken once after the last insertion, so tests that read getNumBasesOfColor start from known
    // counts: six bases give 2, 2, 1, 1.
    list.countNumBasesOfEachColor();
}

// Follows the right links from the left end and reads candidate 0 of each base, so one comparison
// covers both order and positions. An empty list gives an empty vector.
std::vector<double> locations(const ZQBaseList& list)
{
    std::vector<double> v;
    for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight())
        v.push_back(b->getLocatn(0));
    return v;
}

// The order of the candidates must not matter (A+G and G+A are both R). A repeated colour gives N
// even where the distinct colours have a letter of their own, and so does code 4, which lies past
// the four letters.
TEST(BaseList, NucleotideCodes)
{
    // Base order "CTGA": trace code 0 is C, 1 T, 2 G, 3 A.
    struct Case {
        const char* name;
        std::vector<int> codes;
        char code;
    };
    const Case cases[] = {
        {"A", {3}, 'A'},           {"A+G", {3, 2}, 'R'},        {"G+A", {2, 3}, 'R'},
        {"A+A", {3, 3}, 'N'},      {"A+G+T", {3, 2, 1}, 'D'},   {"C+T+A", {0, 1, 3}, 'H'},
        {"A+A+T", {3, 3, 1}, 'N'}, {"four", {0, 1, 2, 3}, 'N'}, {"null", {4}, 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZQPeakSequen> peaks;
        std::vector<double> probs;
        for (std::size_t i = 0; i < c.codes.size(); ++i) {
            peaks.push_back(peak(c.codes[i], 100));
            // Gives 0.5, 0.4, 0.3, 0.2: falling, so the candidates keep their order, and high
            // enough that none is dropped.
            probs.push_back(0.5 - 0.1 * static_cast<double>(i));
        }
        ZQBase b;
        b.creatNew(peaks, probs);
        EXPECT_EQ(b.getNucleotideCode("CTGA"), c.code);
    }
}

TEST(BaseList, MakingABaseOrdersAndDropsCandidates)
{
    // Each peak's index equals its trace code, so the codes read back show which input ended up
    // where.
    const std::vector<ZQPeakSequen> peaks = {peak(0, 10), peak(1, 11), peak(2, 12), peak(3, 13)};
    ZQBase b;
    // 0.6 moves to the front, the two 0.3 follow in input order, and 0.04 falls below the bar of
    // 0.05.
    b.creatNew(peaks, std::vector<double>{0.3, 0.6, 0.3, 0.04});
    ASSERT_EQ(b.getNumPeaks(), 3);
    EXPECT_EQ(b.getTraceCode(0), 1);
    EXPECT_EQ(b.getTraceCode(1), 0); // equal probabilities: the earlier first
    EXPECT_EQ(b.getTraceCode(2), 2);
    EXPECT_EQ(b.getConfidence(), -1.0);
    // Past the last candidate the code reads 0, which is also a real colour. Only the null peak
    // pointer tells the two apart.
    EXPECT_EQ(b.getTraceCode(3), 0);
    EXPECT_EQ(b.getPeakPnter(3), nullptr);
    EXPECT_EQ(b.isAmbiguious(), 1);

    // A lone candidate takes the same bar, and a base made again forgets its earlier candidates.
    const std::pair<double, int> lone[] = {{0.05, 1}, {0.04, 0}, {std::nan(""), 0}};
    // The bar is inclusive: 0.05 stays, 0.04 goes. NaN fails every ordered comparison, so it must
    // end up among the dropped.
    for (const auto& [prob, kept] : lone) {
        SCOPED_TRACE(prob);
        ZQBase one;
        // Leaves three candidates behind first, so anything the second call fails to clear would
        // show in the count or at index 1.
        one.creatNew(peaks, std::vector<double>{0.3, 0.6, 0.3, 0.04});
        one.creatNew(std::span(peaks).first(1), std::vector<double>{prob});
        ASSERT_EQ(one.getNumPeaks(), kept);
        EXPECT_EQ(one.getProbability(0), kept ? prob : 0.0);
        EXPECT_EQ(one.getPeakPnter(1), nullptr);
    }

    // Takes out one of the 0.3 candidates. The 0.6 and 0.3 left are rescaled by their sum 0.9, to
    // about 0.667 and 0.333.
    b.removeAmbiguityPeak(1);
    ASSERT_EQ(b.getNumPeaks(), 2);
    EXPECT_NEAR(b.getProbability(0) + b.getProbability(1), 1.0, 1e-15);
    EXPECT_NEAR(b.getProbability(0), 0.6 / 0.9, 1e-15);
    // An index past the candidates changes nothing.
    b.removeAmbiguityPeak(5);
    EXPECT_EQ(b.getNumPeaks(), 2);

    ZQBaseList list;
    // All four probabilities are under the bar, so no candidate is left: insert returns null and
    // the list stays empty. Callers must check the pointer.
    EXPECT_EQ(list.insert(peaks, std::vector<double>{0.01, 0.02, 0.0, 0.04}, 1, 0.5), nullptr);
    EXPECT_EQ(list.getNumBases(), 0);
}

TEST(BaseList, InsertionKeepsCorrectedOrder)
{
    ZQBaseList list;
    add(list, peak(0, 100));
    add(list, peak(1, 120));
    // Out of order on purpose: the search from the left passes 100 and stops before 120.
    add(list, peak(2, 110), 1.0, 1);
    ZQBase* twin = add(list, peak(3, 100), 0.7, -1); // equal key, the walk from the last runs left
    EXPECT_EQ(locations(list), (std::vector<double>{100, 100, 110, 120}));
    EXPECT_EQ(list.getPntLeft(), twin); // before the base with the equal key

    ZQBaseList right;
    ZQBase* first = add(right, peak(0, 100));
    // The search passes an equal key whichever way it runs, so from the left the new base lands
    // after its twin, and from the right before it.
    ZQBase* second = add(right, peak(1, 100), 1.0, 1); // walk runs right from the first
    EXPECT_EQ(first->pnterToRight(), second);
    EXPECT_EQ(right.getPntRight(), second);
    EXPECT_EQ(right.checkConsistenceInNumBases(), 1);

    ZQBaseList one;
    add(one, peak(0, 5));
    // Taking the only base must clear both end pointers, not just the left one.
    one.removeFirstBase(1);
    EXPECT_EQ(one.getNumBases(), 0);
    EXPECT_EQ(one.getPntLeft(), nullptr);
    EXPECT_EQ(one.getPntRight(), nullptr);
    // Asking for more bases than the list holds, here from an empty list, must do no harm.
    one.removeFirstBase(7);
}

TEST(BaseList, RemovingSplittingSwapping)
{
    ZQBaseList list;
    fill(list, 6, 10); // 100 .. 150, colours 0 1 2 3 0 1
    ZQBase* b2 = list.getPntLeft()->pnterToRight()->pnterToRight();
    ZQBase* b3 = b2->pnterToRight();
    // The two are neighbours and given right one first, so each is the other's link; a plain
    // exchange of links would leave them pointing at themselves.
    list.swap(b3, b2);
    EXPECT_EQ(locations(list), (std::vector<double>{100, 110, 130, 120, 140, 150}));
    // Swapping the outermost bases must also move the list's own end pointers.
    list.swap(list.getPntLeft(), list.getPntRight());
    EXPECT_EQ(locations(list), (std::vector<double>{150, 110, 130, 120, 140, 100}));
    // Undoes both swaps, so the removals below start from 100 to 150 in order again.
    list.swap(list.getPntLeft(), list.getPntRight());
    list.swap(b2, b3);
    EXPECT_EQ(list.checkConsistenceInNumBases(), 1);

    // Bases 110 (code 1, start 107) and 150 (code 1, start 147): remove the one starting at 147.
    int removed = -1;
    // Colour alone does not decide: the base at 110 also has code 1 but starts at 107, so it
    // stays.
    ZQBase* next = list.removePeaks(1, 147, 0, removed, -1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(next, list.getPntRight()); // no base right of it: the last
    EXPECT_EQ(list.getNumBases(), 5);
    EXPECT_EQ(list.getNumBasesOfColor(1), 2); // removePeaks leaves the counts alone

    // Unlike removePeaks, remove keeps the colour counts in step: colour 0 stood at 100 and 140,
    // and drops from 2 to 1.
    list.remove(list.getPntLeft());
    EXPECT_EQ(list.getNumBasesOfColor(0), 1);
    EXPECT_EQ(list.getNumBases(), 4);
    ZQBase stranger;
    // A base that is not in the list must be neither unlinked nor deleted; this one lives on the
    // stack.
    list.remove(&stranger);
    EXPECT_EQ(list.getNumBases(), 4);

    // The base at 120 (sigma 2, scans 117..123) splits into 119.5 and 121.5 (one scan apart).
    ZQBase* wide = list.getPntLeft()->pnterToRight();
    ASSERT_EQ(wide->getLocatn(0), 120);
    ASSERT_EQ(list.split(wide), 1);
    // The base at 120 becomes two, half a scan to either side of it, and the new one is linked in
    // place.
    EXPECT_EQ(locations(list), (std::vector<double>{110, 119.5, 120.5, 130, 140}));
    EXPECT_EQ(list.getNumBases(), 5);
    // Both halves keep the colour and split updates the count, so colour 2 goes from 1 to 2.
    EXPECT_EQ(list.getNumBasesOfColor(2), 2);
    EXPECT_EQ(list.checkConsistenceInNumBases(), 1);
}

TEST(BaseList, IntervalsGapsAndColours)
{
    ZQBaseList list;
    for (double x : {100.0, 110.0, 121.0, 160.0})
        add(list, peak(0, x));
    // The intervals are 10, 11 and 39, mean 60 / 3 = 20. With a limit of 15 the 39 is left out and
    // the mean is 10.5; a limit of 5 leaves none, which gives 0.
    EXPECT_DOUBLE_EQ(list.getAverageInterval(), 20.0);
    EXPECT_DOUBLE_EQ(list.getCorrectedInterval(15), 10.5);
    EXPECT_EQ(list.getCorrectedInterval(5), 0.0);
    double before = 0, after = 0;
    ZQBase* gap = list.findNextGap(list.getPntLeft(), 30, before, after);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(before, 121);
    EXPECT_EQ(after, 160);
    // Going on from the returned base does not find the same gap again, so a loop over the gaps
    // ends.
    EXPECT_EQ(list.findNextGap(gap, 30, before, after), nullptr);
    EXPECT_EQ(list.getNumBasesContiguous(list.getPntLeft()), 4);
    EXPECT_DOUBLE_EQ(list.getPntLeft()->pnterToRight()->getAveInterval(), 10.5);
    // The spacings on either side are 10 and 11: their difference over the larger one.
    EXPECT_NEAR(list.getPntLeft()->pnterToRight()->getSpcAsymmetryIndex(), 1.0 / 11, 1e-15);

    ZQBaseList colours;
    // Colours 1 and 2 tie at 9 bases; the lower code wins.
    const int counts[] = {5, 9, 9, 2};
    int x = 0;
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < counts[t]; ++i)
            add(colours, peak(t, 100 + 10 * x++));
    EXPECT_EQ(colours.getMostPopularColor(), 1);
}

TEST(BaseList, FitWeightsComeFromConfidence)
{
    double coef[5] = {};
    ZQBaseList sure;
    add(sure, peak(0, 100, 50, 3), 1.0);
    // A cubic has four coefficients, so the four points of this one sure base just suffice. Order
    // 4 needs five and is refused.
    EXPECT_EQ(sure.polynomialFitPeakWidth(3, coef), 1); // 4 points
    EXPECT_EQ(sure.polynomialFitPeakWidth(4, coef), 0);
    EXPECT_EQ(sure.polynomialFitPeakWidth(0, coef), 1);
    EXPECT_DOUBLE_EQ(coef[0], 3.0);

    ZQBaseList unsure;
    add(unsure, peak(0, 100), 0.19);
    add(unsure, peak(4, 110), 1.0); // a null base: no width, no area
    // A confidence of 0.19 gives no points and the null base is skipped, so not even a constant
    // can be fitted. The interval fit still takes both bases: 110 - 100 = 10.
    EXPECT_EQ(unsure.polynomialFitPeakWidth(0, coef), 0);
    EXPECT_EQ(unsure.polynomialFitArea(0, coef), 0);
    EXPECT_EQ(unsure.polynomialFitInterval(0, coef), 1);
    EXPECT_DOUBLE_EQ(coef[0], 10.0);
}

TEST(BaseList, IntervalPredictionFromTheEnd)
{
    ZQBaseList few;
    fill(few, 14, 12);
    // 14 bases are too few for a trend. The interval then reads 1e100, so a caller must look at
    // the return value before using it.
    EXPECT_EQ(few.updatePredictn(10, 1, 1), 0);
    EXPECT_EQ(few.getPredBaseInterval(), 1e100);

    for (double step : {12.0, 1.5}) {
        SCOPED_TRACE(step);
        ZQBaseList list;
        fill(list, 40, step);
        EXPECT_EQ(list.updatePredictn(10, 1, 1), 1);
        // The predicted interval has a floor of 2 scans: a true step of 1.5 comes back as 2.0,
        // while 12 passes unchanged.
        EXPECT_NEAR(list.getPredBaseInterval(), step < 2 ? 2.0 : step, 1e-9);
        EXPECT_EQ(list.getPredBaseIntervalRecord().getNumObservatns(), 40);
        EXPECT_EQ(list.updatePredictn(10, 1, -1), 1);
        EXPECT_NEAR(list.getPredBaseInterval(), step < 2 ? 2.0 : step, 1e-9);
    }

    // Width and height without an interval line; a shift without one changes nothing.
    ZQBaseList list;
    fill(list, 40, 12);
    // The second argument adds up flags: 1 interval, 2 shift, 4 width, 8 height. The shift needs
    // the interval, so 4 + 2 fails where 4 + 8 succeeds.
    EXPECT_EQ(list.updatePredictn(10, 4 + 2, 1), 0);
    EXPECT_EQ(list.getPredMobShift(2), 0.0);
    EXPECT_EQ(list.updatePredictn(10, 4 + 8, 1), 1);
    // The predicted width is twice the sigma of 2 that peak() sets.
    EXPECT_NEAR(list.getPredPkWidth(2), 4.0, 1e-9);
    EXPECT_NEAR(list.getPredPkHeight(2), 100.0, 1e-9);
    // Shifts of a list without any: near 0.
    EXPECT_EQ(list.updatePredictn(10, 3, 1), 1);
    EXPECT_NEAR(list.getPredMobShift(1), 0.0, 1e-6);
}

TEST(BaseList, RegisteringPeaksFillsTheGapWithNullBases)
{
    ZQBaseList list;
    fill(list, 15, 10); // 100 .. 240
    // This has to come first: registerPeaks measures the gap after the last base in predicted
    // intervals.
    ASSERT_EQ(list.updatePredictn(10, 1, 1), 1);
    ASSERT_NEAR(list.getPredBaseInterval(), 10.0, 1e-9);
    std::vector<ZQPeakSequen> peaks = {peak(1, 280), peak(2, 270)}; // out of order; 270 is 3 intervals on
    // The peaks are put in order first. From 240 to 270 is 30 scans, three intervals, so two null
    // bases go in at 250 and 260; 280 follows one interval on and needs none. 15 + 2 + 2 = 19.
    list.registerPeaks(peaks, 1);
    EXPECT_EQ(list.getNumBases(), 19);
    const std::vector<double> loc = locations(list);
    EXPECT_NEAR(loc[15], 250, 1e-9);
    EXPECT_NEAR(loc[16], 260, 1e-9);
    EXPECT_EQ(loc[17], 270);
    EXPECT_EQ(loc[18], 280);
    const ZQBase* placeholder = list.getPntRight()->pnterToLeft()->pnterToLeft()->pnterToLeft();
    EXPECT_EQ(placeholder->getTraceCode(0), 4);
    EXPECT_EQ(placeholder->getConfidence(), 0.0);
}

TEST(BaseList, AmbiguityAtTheEndsStays)
{
    ZQBaseList list;
    const std::vector<ZQPeakSequen> two = {peak(0, 100), peak(1, 100.5)};
    const std::vector<double> probs = {0.6, 0.4};
    // This base has no left neighbour to compare colours with, so both candidates survive.
    list.insert(two, probs, 1, 1.0);
    add(list, peak(0, 110));
    list.resolveAmbiguity();
    EXPECT_EQ(list.getPntLeft()->getNumPeaks(), 2);

    // In the middle: candidate 0 has the neighbours' colour and less than half the area.
    ZQBaseList mid;
    add(mid, peak(0, 90));
    // Equal sigmas make the areas go as the heights, 40 to 100, under one half. Candidate 0 goes
    // although its probability of 0.6 is the higher, and the other's 0.4 is rescaled to 1.
    const std::vector<ZQPeakSequen> weak = {peak(0, 100, 40), peak(1, 100.5, 100)};
    mid.insert(weak, probs, -1, 1.0);
    add(mid, peak(0, 110));
    mid.resolveAmbiguity();
    const ZQBase* b = mid.getPntLeft()->pnterToRight();
    ASSERT_EQ(b->getNumPeaks(), 1);
    EXPECT_EQ(b->getTraceCode(0), 1);
    EXPECT_EQ(b->getProbability(0), 1.0);
}

TEST(BaseList, OverallQualityByThreshold)
{
    struct Case {
        const char* name;
        int numBases;
        double confidence;
        double quality;
        int first, last;
    };
    const Case cases[] = {
        {"1200 sure", 1200, 1.0, 1.0, 0, 1199},
        {"500 sure", 500, 1.0, 0.5, 0, 499},
        {"none at the rate", 300, 0.9, 0.0, 0, 299}, // rate 0.95 < 0.97
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQBaseList list;
        fill(list, c.numBases, 10, c.confidence);
        // The quality is the good stretch's length over 1000, capped at 1. When no base reaches
        // the rate the quality is 0, yet the first and last good base still span the whole list.
        EXPECT_EQ(list.assignOverallQuality(1000, 0.97), c.quality);
        EXPECT_EQ(list.getFirstGoodBase(), c.first);
        EXPECT_EQ(list.getLastGoodBase(), c.last);
    }

    // Two good runs around a short weak stretch whose mean stays above the rate: one stretch.
    ZQBaseList mixed;
    for (int i = 0; i < 100; ++i)
        add(mixed, peak(0, 100 + 10 * i), i == 50 ? 0.9 : 1.0);
    // The one weak base does not break the stretch: all 100 bases count, 100 / 1000 = 0.1.
    EXPECT_EQ(mixed.assignOverallQuality(1000, 0.97), 0.1);
    EXPECT_EQ(mixed.getLastGoodBase(), 99);

    ZQBaseList empty;
    EXPECT_EQ(empty.assignOverallQuality(1000, 0.97), 0.0);
}

TEST(BaseList, QualityByTrendAndShiftSmoothing)
{
    const std::vector<double> ones(10, 1.0);
    EXPECT_DOUBLE_EQ(ZQBaseList::evaluateQuality(0.0, ones), 1.0);
    const std::vector<double> v = {1.0, 0.5};
    // The terms add up to 0.1667 + 0.05 + 0.2083 = 0.425, which gives a quality of about 0.654.
    EXPECT_DOUBLE_EQ(ZQBaseList::evaluateQuality(0.5, v),
                     std::exp(-0.25 / 1.5 - 0.25 / 2 / 2.5 - 0.25 / 2 / 0.6));

    ZQBaseList list;
    fill(list, 8, 10); // colours 0 1 2 3 0 1 2 3
    int i = 0;
    for (ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight())
        b->setMobShift(i++ < 4 ? 0.0 : 1.0);
    // Smoothing must read the old shifts throughout. The last base gives 1 / 1.79, about 0.559;
    // had its partner's new value of 0.441 been used, it would be about 0.753.
    list.smoothMobShift();
    // Each colour has two bases four places apart: (own + 0.79 x other) / 1.79.
    EXPECT_NEAR(list.getPntLeft()->getMobShift(), 0.79 / 1.79, 1e-15);
    EXPECT_NEAR(list.getPntRight()->getMobShift(), 1.0 / 1.79, 1e-15);
}

TEST(BaseList, ConfidenceFromTrends)
{
    // 16 bases 10 scans apart, a null base after them: every fit is of order 0. Each colour's
    // sigmas (and so its areas) alternate 2, 3, 2, 3, so both colour residuals are +-1 error; the
    // location trend's error is 10 sqrt(24) (indices 0..16 about 8).
    ZQBaseList list;
    for (int i = 0; i < 16; ++i)
        add(list, peak(i % 4, 100 + 10 * i, 100, (i / 4) % 2 ? 3.0 : 2.0));
    // The null base gets no confidence of its own but still counts in the location trend, which is
    // why the indices run to 16.
    add(list, peak(4, 260));
    EXPECT_EQ(list.assignConfidence(), 1);
    // The first base lies 8 steps of 10 scans before the middle, so zL is about -1.63 and the
    // expected confidence about 0.058.
    const double zL = -80 / (10 * std::sqrt(24.0));
    EXPECT_NEAR(list.getPntLeft()->getConfidence(), std::exp(-zL * zL / 4 - 1.0 / 2 - 1.0 / 4 - 1 / 0.7),
                1e-9);
    EXPECT_EQ(list.getPntRight()->getConfidence(), 0.0);

    // A colour without bases has no trend to measure against, so the whole assignment fails with
    // 0.
    ZQBaseList missing; // no base of colour 3
    for (int i = 0; i < 6; ++i)
        add(missing, peak(i % 3, 100 + 10 * i));
    EXPECT_EQ(missing.assignConfidence(), 0);
}

TEST(BaseList, ReportLayout)
{
    testkit::TempRoot root;
    ZQBaseList list;
    add(list, peak(0, 100));
    const std::vector<ZQPeakSequen> two = {peak(1, 110), peak(2, 110.5)};
    list.insert(two, std::vector<double>{0.7, 0.3}, 1, 1.0);
    add(list, peak(3, 120));
    ASSERT_EQ(list.report(root / "baselist.TXT"), 1);
    EXPECT_EQ(testkit::readFile(root / "baselist.TXT"),
              testkit::readFile(std::filesystem::path(CORVEX_TEST_DATA) / "baselist-three.TXT"));

    // Ten bases end a line with the tenth's location and the count.
    ZQBaseList ten;
    for (int i = 0; i < 11; ++i)
        add(ten, peak(i % 5, 100 + 10 * i));
    // The eleventh base opens a second line, labelled with the count so far. A line short of ten
    // bases has neither location nor line end.
    ASSERT_EQ(ten.report(root / "ten.TXT"), 1);
    EXPECT_EQ(testkit::readFile(root / "ten.TXT"),
              "  0    C    T    G    A    _    C    T    G    A    _      190\n"
              " 10    C    ");

    // A trace code no letter stands for: nothing written, the old file stays.
    add(ten, peak(7, 300));
    // Aims at the good report written above: opening it for writing before the letters are checked
    // would already have emptied it.
    EXPECT_EQ(ten.report(root / "baselist.TXT"), 0);
    EXPECT_EQ(testkit::readFile(root / "baselist.TXT"),
              testkit::readFile(std::filesystem::path(CORVEX_TEST_DATA) / "baselist-three.TXT"));
}

} // namespace

namespace {

TEST(BaseList, CandidatePeakMovesAndSplits)
{
    // Scans 0 to 19. Those not set below tie with each other, which the second peak relies on.
    traceanl::ZQTrace trace(20);
    trace[8] = 2;
    trace[9] = 1; // lower: the start goes to 9
    trace[12] = 0.5;
    trace[13] = 0.5; // a tie: the end goes to the farther scan, 12
    ZQPeakSequen p = peak(1, 12);
    p.setStartPnt(10);
    p.setEndPnt(14);
    // The shift is subtracted: 12 - 1.5 = 10.5. The ends would fall between two scans, at 8.5 and
    // 12.5, so each goes to the one with the lower signal.
    p.mobShiftCorrection(1.5, trace, 0);
    EXPECT_EQ(p.getLocatn(), 10.5);
    EXPECT_EQ(p.getStartPnt(), 9);
    EXPECT_EQ(p.getEndPnt(), 12);

    ZQPeakSequen back = peak(1, 3);
    back.setStartPnt(1);
    back.setEndPnt(18);
    back.mobShiftCorrection(-1.5, trace, 0); // k = -2: scans 3 or 2 (a tie), and 20 (off the trace) or 19
    EXPECT_EQ(back.getStartPnt(), 2);
    // Scan 20 is past the end of the trace, so 19 is taken without comparing signals.
    EXPECT_EQ(back.getEndPnt(), 19);
    EXPECT_EQ(back.getLocatn(), 4.5);

    ZQPeakSequen wide = peak(2, 12, 10, 2);
    wide.setStartPnt(10);
    wide.setEndPnt(14);
    wide.setQualityLevel(0.8);
    wide.setAsymmetryIndex(0.3);
    // split narrows this peak to the left half and returns a new one for the right half, which the
    // caller owns.
    std::unique_ptr<ZQPeakSequen> half(wide.split());
    ASSERT_TRUE(half);
    EXPECT_EQ(wide.getLocatn(), 11.5);
    EXPECT_EQ(half->getLocatn(), 12.5);
    EXPECT_EQ(half->getQualityLevel(), 0.8);
    // The quality level is copied to the new half, but the asymmetry of the whole says nothing
    // about the halves and is reset to 0 in both.
    EXPECT_EQ(half->getAsymmetryIndex(), 0.0);
    EXPECT_EQ(wide.getAsymmetryIndex(), 0.0);
    ZQPeakSequen narrow = peak(2, 12);
    narrow.setStartPnt(12);
    narrow.setEndPnt(13);
    // With only one scan between start and end there is nothing to divide, so the result is null.
    EXPECT_EQ(narrow.split(), nullptr);

    ZQPeakSequen plain;
    // The cast selects assignment from the base class, which carries only the common peak data
    // such as the location. Quality and asymmetry read -1 afterwards, not the 0.8 and 0 of the
    // source.
    plain = static_cast<const traceanl::ZQPeak&>(wide);
    EXPECT_EQ(plain.getQualityLevel(), -1.0);
    EXPECT_EQ(plain.getAsymmetryIndex(), -1.0);
    EXPECT_EQ(plain.getLocatn(), 11.5);
}

} // namespace
