// CallBaseTest.cpp -- calling the bases of processed traces, and the repairs of the base list.
#include <seqfit/adapter/ZQCapSequen.h>

#include <math/LegPol.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cmath>
#include <span>
#include <vector>

using seqfit::ZQBase;
using seqfit::ZQPeakSequen;

namespace {

struct Traces {
    explicit Traces(int n) : data(4, std::vector<double>(static_cast<std::size_t>(n), 0.0)) { }
    // A one-peak band of height h centred on scan s.
    void bump(int c, int s, double h = 10)
    {
        const double v[] = {0.2 * h, 0.6 * h, h, 0.6 * h, 0.2 * h};
        for (int i = 0; i < 5; ++i)
            data[static_cast<std::size_t>(c)][static_cast<std::size_t>(s - 2 + i)] = v[i];
    }
    std::array<double*, 4> pointers()
    {
        return {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    }
    std::vector<std::vector<double>> data;
};

class Caller : public seqfit::ZQCapSequen {
public:
    Caller(Traces& t, std::array<double*, 4>& p)
        : seqfit::ZQCapSequen(4, static_cast<int>(t.data[0].size()), p.data(), 1.0)
    {
        normalizedHeight = 10.0;
    }
    // A spacing model of a constant interval and no shifts.
    void setModel(double interval)
    {
        mobilShift = std::make_unique<seqfit::ZQMobilShift>(0, numData - 1, 4, 3, 3);
        ZQdbVector v(0, 15);
        v = 0.0;
        v(0) = interval / LegPol(0, 0.0);
        mobilShift->registerResult(v);
    }
    using ZQCapSequen::checkTripplet;
    using ZQCapSequen::fillGaps;
    using ZQCapSequen::modelSpacingAndMobShift;
    using ZQCapSequen::removeNullBase;
    using ZQCapSequen::removeSplitBase;
    using ZQCapSequen::replaceNullBase;
    using ZQCapSequen::splitHighPeakBase;
    using ZQCapSequen::splitLargeBase;
    // A base of one candidate: trace code, location, height, sigma and its scan range.
    void add(int code, double loc, double height = 10, double sigma = 2, int halfWidth = 4)
    {
        ZQPeakSequen p;
        p.setTraceCode(code);
        p.setLocatn(loc);
        p.setHeight(height);
        p.setSigma(sigma);
        p.setStartPnt(static_cast<int>(loc) - halfWidth);
        p.setEndPnt(static_cast<int>(loc) + halfWidth);
        p.setVariance(0.05);
        const double one = 1.0;
        baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), -1, 1.0);
    }
    std::vector<std::pair<int, double>> bases() const
    {
        std::vector<std::pair<int, double>> v;
        for (const ZQBase* b = getFirstBase(); b; b = b->pnterToRight())
            v.emplace_back(b->getTraceCode(0), b->getLocatn(0));
        return v;
    }
};

// The colours of a read: a fixed pseudo-random run (repeats of one colour included).
std::vector<int> readColours(int n)
{
    std::vector<int> v;
    unsigned state = 12345;
    for (int i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        v.push_back(static_cast<int>((state >> 16) % 4));
    }
    return v;
}

TEST(CallBase, ACleanReadIsCalledBaseForBase)
{
    Traces t(1250);
    const std::vector<int> truth = readColours(121); // bands every 10 scans from 20 to 1220
    for (int i = 0; i < 121; ++i)
        t.bump(truth[static_cast<std::size_t>(i)], 20 + 10 * i);
    auto p = t.pointers();
    Caller c(t, p);
    ASSERT_EQ(c.modelSpacingAndMobShift(), 1);
    const double quality = c.callBase();
    EXPECT_GT(quality, 0.0);
    std::vector<int> called;
    for (const auto& [code, loc] : c.bases())
        called.push_back(code);
    EXPECT_EQ(called, truth);
    EXPECT_LE(c.getBaseNumOf1stGoodRegion(), c.getBaseNumOfLastGoodRegion());
    // The quality is the good region's length over 1000 bases.
    EXPECT_DOUBLE_EQ(quality, (c.getBaseNumOfLastGoodRegion() - c.getBaseNumOf1stGoodRegion() + 1) / 1000.0);
}

TEST(CallBase, TooFewBasesOrNoSignalCallNothing)
{
    struct Case {
        const char* name;
        int scans, bands;
        int called; // bases left in the list
    };
    const Case cases[] = {
        {"all zero", 400, 0, 0},
        {"ten scans", 10, 0, 0},
        // Seeded whole, too short for the trends the extension needs: no read.
        {"nine bands", 400, 9, 9},
    };
    for (const Case& k : cases) {
        Traces t(k.scans);
        for (int i = 0; i < k.bands; ++i)
            t.bump(i % 4, 40 + 12 * i);
        auto p = t.pointers();
        Caller c(t, p);
        EXPECT_EQ(c.callBase(), 0.0) << k.name;
        EXPECT_EQ(c.getNumBases(), k.called) << k.name;
    }
}

using Bases = std::vector<std::pair<int, double>>;

// Bases every 10 scans over [from, to] with colours cycling, skipping those within 10 scans of
// a hole.
void ladder(Caller& c, int from, int to, std::vector<double> holes = {})
{
    for (int s = from, i = 0; s <= to; s += 10, ++i) {
        bool skip = false;
        for (double h : holes)
            skip = skip || std::abs(s - h) < 10;
        if (!skip)
            c.add(i % 4, s);
    }
}

TEST(BaseRepairs, FewerThanTwoBasesPassEveryRepairUnchanged)
{
    for (int n : {0, 1}) {
        Traces t(200);
        t.bump(1, 100);
        auto p = t.pointers();
        Caller c(t, p);
        if (n)
            c.add(1, 100, 25, 6); // high and wide: a candidate for every split were it not alone
        const Bases before = c.bases();
        c.fillGaps();
        c.splitLargeBase();
        c.removeSplitBase();
        c.replaceNullBase();
        c.checkTripplet();
        c.removeNullBase();
        EXPECT_EQ(c.bases(), before) << n;
    }
}

TEST(BaseRepairs, NullBaseGoesOnlyBetweenColoursStandingClose)
{
    struct Case {
        const char* name;
        int prevCode, nextCode;
        double halfGap; // the neighbours stand at 300 -/+ halfGap
        bool removed;
    };
    const Case cases[] = {
        {"different colours 1.4 intervals apart", 0, 1, 7, true},
        {"one colour 1.4 intervals apart", 2, 2, 7, false},
        {"different colours 2 intervals apart", 0, 1, 10, false},
    };
    for (const Case& k : cases) {
        Traces t(600);
        auto p = t.pointers();
        Caller c(t, p);
        ladder(c, 20, 560, {300});
        c.add(k.prevCode, 300 - k.halfGap);
        c.add(4, 300);
        c.add(k.nextCode, 300 + k.halfGap);
        const std::size_t n = c.bases().size();
        c.removeNullBase();
        const Bases after = c.bases();
        EXPECT_EQ(after.size(), k.removed ? n - 1 : n) << k.name;
        bool nullLeft = false;
        for (const auto& [code, loc] : after)
            nullLeft = nullLeft || code == 4;
        EXPECT_EQ(nullLeft, !k.removed) << k.name;
    }
}

TEST(BaseRepairs, GapsAreFilledWiderLateThanEarly)
{
    // A band of channel 2 in a gap of the list: early in the run (before 50 intervals) a gap of
    // 1.4 intervals is filled, later only one of more than 1.5.
    struct Case {
        const char* name;
        int at;
        double halfGap;
        bool filled;
    };
    const Case cases[] = {
        {"early, 1.4 intervals", 200, 7, true},
        {"late, 1.4 intervals", 800, 7, false},
        {"late, 2 intervals", 800, 10, true},
    };
    for (const Case& k : cases) {
        Traces t(1300);
        t.bump(2, k.at);
        auto p = t.pointers();
        Caller c(t, p);
        ladder(c, 20, 1200, {static_cast<double>(k.at)});
        c.add(0, k.at - k.halfGap);
        c.add(1, k.at + k.halfGap);
        const std::size_t n = c.bases().size();
        c.fillGaps();
        const Bases after = c.bases();
        ASSERT_EQ(after.size(), k.filled ? n + 1 : n) << k.name;
        int found = 0;
        for (const auto& [code, loc] : after)
            found += code == 2 && std::abs(loc - k.at) < 0.5;
        EXPECT_EQ(found, k.filled ? 1 : 0) << k.name;
    }
}

TEST(BaseRepairs, OneOfThreeLikeBasesPackedForTwoGoes)
{
    // Three bases of colour 1 between one of colour 0 at 100 and one of colour 2 at `after`.
    struct Case {
        const char* name;
        double x1, x2, x3, after;
        double gone; // the location removed; 0: none
    };
    const Case cases[] = {
        {"middle one by default", 107, 111, 115, 125, 111},
        {"the last when it stands off", 112, 116, 123, 125, 123},
        {"room for three", 107, 111, 115, 140, 0},
    };
    for (const Case& k : cases) {
        Traces t(500);
        auto p = t.pointers();
        Caller c(t, p);
        ladder(c, 20, 90);
        c.add(0, 100);
        for (double x : {k.x1, k.x2, k.x3})
            c.add(1, x, 10, 2, 2);
        c.add(2, k.after);
        ladder(c, static_cast<int>(k.after) + 10, 450);
        const Bases before = c.bases();
        c.checkTripplet();
        Bases expected;
        for (const auto& b : before)
            if (b.second != k.gone)
                expected.push_back(b);
        EXPECT_EQ(c.bases(), expected) << k.name;
    }
}

TEST(BaseRepairs, OverHighBasesAreSplitUnlessANeighbourSharesTheColour)
{
    // A base of colour 1 at 100 (relative height h) between bases at 100 -/+ 10 of the given
    // colours and relative heights; interval 10 scans, so the neighbours stand 2 intervals apart.
    struct Case {
        const char* name;
        double h;
        int leftCode, rightCode; // -1: no neighbour
        double neighbourH;
        bool split;
    };
    const Case cases[] = {
        {"alone at 1.66", 1.66, -1, -1, 1.0, true},
        {"alone at 1.65", 1.65, -1, -1, 1.0, false},
        {"a neighbour of its colour", 2.5, 1, 0, 1.0, false},
        {"between high close neighbours at 1.8", 1.8, 0, 2, 1.0, false},
        {"between high close neighbours at 1.9000001", 1.9000001, 0, 2, 1.0, true},
        {"between low neighbours at 1.8", 1.8, 0, 2, 0.9, true},
    };
    for (const Case& k : cases) {
        Traces t(300);
        auto p = t.pointers();
        Caller c(t, p);
        c.setModel(10.0);
        if (k.leftCode >= 0)
            c.add(k.leftCode, 90, 10 * k.neighbourH);
        c.add(1, 100, 10 * k.h, 3);
        if (k.rightCode >= 0)
            c.add(k.rightCode, 110, 10 * k.neighbourH);
        const std::size_t n = c.bases().size();
        c.splitHighPeakBase();
        EXPECT_EQ(c.bases().size(), k.split ? n + 1 : n) << k.name;
    }
}

} // namespace
