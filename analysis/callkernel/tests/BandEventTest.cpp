// BandEventTest.cpp -- the band-event model and its list under both callers' rules: each rule moves
// only the answers it names, and the faults both now avoid.
#include <callkernel/BandEvent.h>
#include <callkernel/BandEventList.h>
#include <callkerneltest/MakeEvent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The fitted-peak interface the model writes, and nothing more.
class Peak {
public:
    void setStartPnt(int s) { start = s; }
    void setEndPnt(int e) { end = e; }
    void setTraceCode(int c) { chnl = c; }
    void setQualityLevel(double) { }
    void setAsymmetryIndex(double) { }
    void setVariance(double) { }
    void setHeight(double h) { height = h; }
    void setSigma(double s) { sigma = s; }
    void setBase(double) { }
    void setLocatn(double l) { locatn = l; }
    double getLocatn() const { return locatn; }
    double getHeight() const { return height; }
    double getSigma() const { return sigma; }
    int getChnl() const { return chnl; }

private:
    int start = 0, end = 0, chnl = -1;
    double height = 0.0, sigma = -1.0, locatn = 0.0;
};

constexpr callkernel::BandEventRules kNewer{true, true, true, true, true, true, true, true};
constexpr callkernel::BandEventRules kOlder{};

template <callkernel::BandEventRules rules>
class Event : public callkernel::BandEvent<Peak, Event<rules>, rules> { };

using Newer = Event<kNewer>;
using Older = Event<kOlder>;

// An event over v starting at scan start of channel chnl.
template <class E>
E make(const std::vector<double>& v, int start = 100, int chnl = 0)
{
    return callkerneltest::makeEvent<E>(v, start, chnl);
}

TEST(BandEventRules, EachRuleMovesItsOwnAnswers)
{
    // A range past the trace: zeros over it, or nothing changed.
    const std::vector<double> trace = {1, 2, 3};
    Newer n;
    Older o;
    n.set(2, 5, 1, trace);
    o.set(2, 5, 1, trace);
    EXPECT_EQ(n.getLength(), 4);
    EXPECT_EQ(n.getMaxHeight(), 0.0);
    EXPECT_EQ(o.getStartScan(), -1);

    // A one-sample event asked for its third peak.
    EXPECT_EQ(make<Newer>({7}).getPeakLocatn(2), 100);
    EXPECT_EQ(make<Older>({7}).getPeakLocatn(2), 99);

    // The only peak is the last sample, after a plateau at the top: the older search answers the
    // summit.
    EXPECT_EQ(make<Newer>({5, 5, 1, 2}).getFirstPeakLocatn(), 103);
    EXPECT_EQ(make<Older>({5, 5, 1, 2}).getFirstPeakLocatn(), 100);

    // No positive sample: asymmetry 0, or measured against the negative top.
    EXPECT_EQ(make<Newer>({-3, -1, -2, -5}).calAsymmetryIndex(0, 3), 0.0);
    EXPECT_GT(make<Older>({-3, -1, -2, -5}).calAsymmetryIndex(0, 3), 0.0);

    // A peakless event: the whole event's asymmetry, and separated though its summit is an end.
    EXPECT_GT(make<Newer>({5, 5, 1}).calAsymmetryIndex(0), 0.0);
    EXPECT_EQ(make<Older>({5, 5, 1}).calAsymmetryIndex(0), 0.0);
    EXPECT_TRUE(make<Newer>({5, 5, 1}).arePeaksWellSeprated(1.0));
    EXPECT_FALSE(make<Older>({5, 5, 1}).arePeaksWellSeprated(1.0));
    EXPECT_TRUE(make<Older>({1, 5, 5, 1}).arePeaksWellSeprated(1.0));
}

TEST(BandEventRules, WhereATailIsCutAndWhatItHolds)
{
    // Peaks at 102 and 106; asked at 105.5, both cut at the dip after the peak before (104), so
    // that peak stays in one part only. Only the newer tail knows its own height.
    Newer n = make<Newer>({0, 3, 8, 3, 1, 6, 9, 2}), nTail;
    Older o = make<Older>({0, 3, 8, 3, 1, 6, 9, 2}), oTail;
    ASSERT_TRUE(n.splitTail(105.5, nTail));
    ASSERT_TRUE(o.splitTail(105.5, oTail));
    EXPECT_EQ(n.getEndScan(), 104);
    EXPECT_EQ(n.getNumPeaks(), 1);
    EXPECT_EQ(nTail.getStartScan(), 104);
    EXPECT_EQ(nTail.getNumPeaks(), 1);
    EXPECT_EQ(nTail.getMaxHeight(), 9.0);
    EXPECT_EQ(o.getEndScan(), 104);
    EXPECT_EQ(oTail.getStartScan(), 104);
    EXPECT_EQ(oTail.getMaxHeight(), 0.0);
    EXPECT_EQ(oTail.getHeight(106), 9.0);

    // Peaks at 101, 104 and 107 and the window (103, 110): both hand out the last two; the newer
    // event ends before them, the older keeps them.
    Newer ne = make<Newer>({0, 9, 2, 1, 6, 2, 1, 7, 0});
    Older oe = make<Older>({0, 9, 2, 1, 6, 2, 1, 7, 0});
    std::vector<Peak> out;
    EXPECT_EQ(ne.extractPeaksFromOneEnd(103, 110, out), 2);
    EXPECT_EQ(oe.extractPeaksFromOneEnd(103, 110, out), 2);
    EXPECT_EQ(ne.getNumPeaks(), 1);
    EXPECT_EQ(oe.getNumPeaks(), 3);
}

TEST(BandEvent, PeaksOfNoHeightAndNoValue)
{
    // Both peaks at 0 over negative samples: the dip has no depth to be measured against.
    EXPECT_EQ(make<Newer>({-1, 0, -2, 0, -1}).getRelativeDepthOfDipAfterPeak(0), 1.0);
    EXPECT_EQ(make<Older>({-1, 0, -2, 0, -1}).getRelativeDepthOfDipAfterPeak(0), 1.0);
    // A peak of no value is never a good event, whatever the limits.
    const double nan = std::nan("");
    EXPECT_FALSE(make<Newer>({nan}).isGoodEvent(-1e9, 1e9, 1));
    EXPECT_FALSE(make<Older>({nan}).isGoodEvent(-1e9, 1e9, 1));
    EXPECT_TRUE(make<Older>({1, 5, 1}).isGoodEvent(-1e9, 1e9, 1));
}

constexpr callkernel::BandEventListRules kNewerList{true, true, true};
constexpr callkernel::BandEventListRules kOlderList{};

template <callkernel::BandEventListRules rules>
using EventList = callkernel::BandEventList<Newer, Peak, rules>;

template <class L>
void addBump(L& list, int at, double height, int chnl = 0)
{
    list.addEvent(make<Newer>({height / 2, height, height / 2}, at - 1, chnl));
}

TEST(BandEventListRules, EmptyBinTakesTheDonorsNearestPeak)
{
    // Bases expected at 10, 20 and 30 between 0 and 40 (bounds 15, 25, 40): bin 0 is empty and
    // bin 1 holds 22 and 16. The newer walk meets 22 first and then 16 nearer, so it moves nothing;
    // the older one gives 16 to bin 0.
    auto fill = [](auto& list) {
        addBump(list, 22, 6, 1);
        addBump(list, 16, 5, 0);
        addBump(list, 31, 7, 2);
    };
    EventList<kNewerList> newer;
    EventList<kOlderList> older;
    fill(newer);
    fill(older);
    std::vector<std::vector<Peak>> bins;
    std::vector<int> counts;
    newer.binPeaks(bins, counts, 3, 0, 40, 2, 10);
    EXPECT_EQ(counts, (std::vector<int>{0, 2, 1}));
    older.binPeaks(bins, counts, 3, 0, 40, 2, 10);
    EXPECT_EQ(counts, (std::vector<int>{1, 1, 1}));
    ASSERT_EQ(bins[0].size(), 1U);
    EXPECT_EQ(bins[0][0].getLocatn(), 16);
}

TEST(BandEventListRules, GroupsAndDividers)
{
    // A dominant band of channel 0 over two weaker peaks of channel 1.
    auto fill = [](auto& list) {
        list.addEvent(make<Newer>({1, 20, 25, 28, 30, 32, 30, 28, 25, 20, 1}, 10, 0));
        list.addEvent(make<Newer>({1, 5, 1, 7, 1}, 12, 1));
    };
    EventList<kNewerList> newer;
    EventList<kOlderList> older;
    fill(newer);
    fill(older);
    std::vector<std::vector<Peak>> groups;
    std::vector<int> counts;
    newer.groupPeaksByDominance(groups, counts, 1, 0.1, 1);
    EXPECT_EQ(counts, std::vector<int>{2});
    older.groupPeaksByDominance(groups, counts, 1, 0.1, 1);
    EXPECT_EQ(counts, std::vector<int>{3});

    // A divider whose height is reached only on a flat top has no peak to give: no success, and
    // the list as it was.
    EventList<kNewerList> flat;
    flat.addEvent(make<Newer>({0, 4, 0, 6, 6, 0, 4, 0}, 10));
    Peak out;
    EXPECT_FALSE(flat.extractDivider(5.0, 2.0, out));
    EXPECT_EQ(flat.getNumEvents(), 1);
    EXPECT_EQ(flat.getFirstPnter()->getLength(), 8);
}

} // namespace
