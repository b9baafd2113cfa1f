// EventTest.cpp -- events, their humps, starting estimates and the Gaussian peak fit.
#include "TraceTestSupport.h"

#include <traceanl/ZQEvent.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using traceanl::ZQEvent;
using traceanl::ZQPeak;
using tracetest::gaussians;

namespace {

class Event : public ZQEvent {
public:
    using ZQEvent::ZQEvent;
    void setSummit(int s) { summitPosition = s; }
    const traceanl::ZQHump* firstHump() const { return humps.getFisrtHump(); }
};

// An event over the whole of v, offset by 100 scans, with humps at the given absolute apexes.
Event eventOver(const std::vector<double>& v, const std::vector<int>& apexes, int minPeaks)
{
    std::vector<double> trace(100, 0.0);
    trace.insert(trace.end(), v.begin(), v.end());
    Event e;
    for (int a : apexes)
        e.addApexGlobalLocatn(a);
    int outer[2] = {100, 100 + static_cast<int>(v.size()) - 1};
    int inner[2] = {outer[0] + 2, outer[1] - 2};
    e.setup(3, outer, inner, 0.0, trace.data());
    e.setMinNumPeaks(minPeaks);
    e.setMaxNumPeaks(minPeaks);
    return e;
}

TEST(ZQEvent, SetupCopiesSamplesAndFinishesHumps)
{
    Event one;
    one.addApexGlobalLocatn(7);
    int bounds[2] = {7, 7};
    const double samples[10] = {};
    one.setup(1, bounds, bounds, 0.0, samples);
    EXPECT_EQ(one.dataExist(), 0);
    EXPECT_EQ(one.firstHump()->getApex(), 7); // still absolute
    EXPECT_EQ(Event().firstHump(), nullptr);

    // Humps added from the end of the trace come back in scan order, with local apexes and valleys.
    const std::vector<double> v = {0, 3, 8, 3, 1, 6, 2, 0};
    Event e = eventOver(v, {105, 102}, 2);
    EXPECT_EQ(e.firstHump()->getApex(), 2);
    EXPECT_EQ(e.firstHump()->getValley(), 0);
    EXPECT_EQ(e.firstHump()->getNext()->getApex(), 5);
    EXPECT_EQ(e.firstHump()->getNext()->getValley(), 4);
    EXPECT_EQ(e.getMaxData(), 8);
    EXPECT_EQ(e.getMinData(), 0);
    EXPECT_EQ(e.getArea(), 23);
    EXPECT_EQ(e.getSummitPosition(), 102);
    e.setSummit(150);
    EXPECT_EQ(e.getSummitPosition(), 150);

    const Event copy(e);
    EXPECT_EQ(copy[5], 6);
    EXPECT_EQ(copy.getNumHumps(), 2);
    EXPECT_EQ(copy.firstHump()->getNext()->getValley(), 4);
    EXPECT_EQ(copy.sureAboutNumPeaks(), 1);
}

TEST(ZQEvent, StartingEstimatesSplitAHumpIntoItsPeakCount)
{
    const std::vector<double> v = gaussians(21, {{10, 50}}, 2.0);
    Event e = eventOver(v, {110}, 3);
    ZQPeak peaks[3];
    e.peakFit1(peaks);
    // The hump's own estimate, from the point closest to one standard deviation below the apex.
    const double s = 2 / std::sqrt(2 * std::log(50 / v[8]));
    const double d = (std::sqrt(3.0) - 1) * s / std::sqrt(3.0);
    const double expected[3] = {110 - d, 110, 110 + d};
    for (int p = 0; p < 3; ++p) {
        EXPECT_DOUBLE_EQ(peaks[p].getHeight(), 50 / std::sqrt(3.0));
        EXPECT_DOUBLE_EQ(peaks[p].getSigma(), s / std::sqrt(3.0));
        EXPECT_NEAR(peaks[p].getLocatn(), expected[p], 1e-12);
        EXPECT_EQ(peaks[p].getStartPnt(), 100);
        EXPECT_EQ(peaks[p].getEndPnt(), 120);
        EXPECT_EQ(peaks[p].getTraceCode(), 3);
        EXPECT_EQ(peaks[p].getVariance(), 0.0);
    }

    // An apex at the event's first scan has no point below it: unit width, centre one scan on.
    Event edge = eventOver({9, 5, 2, 1}, {100}, 1);
    ZQPeak one;
    edge.peakFit1(&one);
    EXPECT_EQ(one.getSigma(), 1.0);
    EXPECT_EQ(one.getLocatn(), 101.0);
}

TEST(ZQEvent, NothingIsWrittenWithoutASlotForEveryHump)
{
    const std::vector<double> v = gaussians(30, {{8, 40}, {20, 30}}, 2.0);
    for (int minPeaks : {0, 1}) {
        SCOPED_TRACE(minPeaks);
        Event e = eventOver(v, {108, 120}, minPeaks);
        ZQPeak peaks[2];
        e.peakFit(peaks);
        e.peakFit1(peaks);
        EXPECT_EQ(peaks[0].getSigma(), -1.0);
        EXPECT_EQ(peaks[1].getSigma(), -1.0);
    }
}

TEST(ZQEvent, PeakFitRecoversOverlappingGaussians)
{
    const std::vector<double> v = gaussians(40, {{15, 100}, {22, 60}}, 2.5);
    Event e = eventOver(v, {115, 122}, 2);
    ZQPeak peaks[2];
    e.peakFit(peaks);
    EXPECT_NEAR(peaks[0].getLocatn(), 115, 0.5);
    EXPECT_NEAR(peaks[1].getLocatn(), 122, 0.5);
    EXPECT_NEAR(peaks[0].getHeight(), 100, 10);
    EXPECT_NEAR(peaks[1].getHeight(), 60, 10);
    EXPECT_NEAR(peaks[0].getSigma(), 2.5, 0.5);
    EXPECT_LT(peaks[0].getVariance(), 0.01);
    EXPECT_GE(peaks[0].getVariance(), 0.0);
}

} // namespace
