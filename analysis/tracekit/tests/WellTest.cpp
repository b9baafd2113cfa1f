// WellTest.cpp -- wells over caller arrays, copies, cross-channel queries, ordering and separation.
#include <tracekit/ZQWell.h>

#include <gtest/gtest.h>

#include <vector>

using tracekit::ZQTrace;
using tracekit::ZQWell;

namespace {

// A well that exposes its protected operations to the tests.
class Well : public ZQWell {
public:
    using ZQWell::findMoreReliableEnd;
    using ZQWell::normalizeXTM;
    using ZQWell::orderTracesInDecreasingMaxHeight;
    using ZQWell::specSep;
    using ZQWell::ZQWell;
    const ZQTrace* trace(int c) const { return m_traces[c].get(); }
};

TEST(ZQWell, WrapsCallerArraysAndWritesIntoThem)
{
    std::vector<double> a = {1, 2, 3}, b = {4, 5, 6};
    double* data[] = {a.data(), b.data()};
    {
        Well w(2, 3, data, 3.0);
        EXPECT_EQ(w.getSignalEndPnt(), 2);
        EXPECT_EQ(w.trace(1)->getSignalEndPnt(), 2);
        EXPECT_EQ(w.trace(1)->getSampleRate(), 3.0);
        ZQdbMatrix swap(0, 1, 0, 1);
        swap = 0.0;
        swap(0, 1) = 1.0;
        swap(1, 0) = 1.0;
        w.specSep(swap);
        w.smoothing(1);
    }
    EXPECT_EQ(a, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(b, (std::vector<double>{1, 2, 3}));
}

TEST(ZQWell, CopiesOwnTheirSamples)
{
    std::vector<double> a = {1, 2, 3};
    double* data[] = {a.data()};
    Well w(1, 3, data, 2.0);
    w.setApproxiamtePeakWidth(7);
    Well copy(w);
    copy.setValue(0, 1, 40);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(copy.getApproxiamtePeakWidth(), 7);
    EXPECT_EQ(copy.getSampleRate(), 2.0);
    ZQWell assigned(3, 10);
    assigned = copy;
    EXPECT_EQ(assigned.getNumChnls(), 1);
    EXPECT_EQ(assigned(0, 1), 40);
}

TEST(ZQWell, DominantChannelAndTiesGoToTheLowestIndex)
{
    ZQWell w(4, 2);
    const double v[] = {3, 7, 2, 7};
    for (int c = 0; c < 4; ++c)
        w.setValue(c, 1, v[c]);
    EXPECT_EQ(w.getDominantChnl(1), 1);
    EXPECT_EQ(w.minIntensity(1), 2);
    EXPECT_EQ(w.getMaxData(0, 1), 7);
}

TEST(ZQWell, OrderingSwapsTracesAndKeepsEqualKeysInOrder)
{
    Well w(4, 3);
    const double keys[] = {5, 9, 9, 1};
    for (int c = 0; c < 4; ++c) {
        w.setValue(c, 1, keys[c]);
        w.setValue(c, 0, c); // remembers the former channel
    }
    w.setSignalEndPnt(1);
    w.setSignalStartPnt(1);
    w.orderTracesInDecreasingMaxHeight();
    const double former[] = {1, 2, 0, 3};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w(c, 0), former[c]) << c;
    w.orderTracesInIncreasingL1Norm();
    EXPECT_EQ(w(0, 1), 1);
    EXPECT_EQ(w(3, 1), 9);
}

TEST(ZQWell, FindMoreReliableEndCutsAFadedTail)
{
    Well w(2, 1501);
    w.setApproxiamtePeakWidth(-1);
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1500);
    w.setApproxiamtePeakWidth(3);
    for (int i = 0; i <= 1500; ++i) {
        w.setValue(0, i, i < 1200 ? 30.0 : 10.0);
        w.setValue(1, i, i < 1200 ? 30.0 : 10.0);
    }
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1200);
    for (int i = 1200; i <= 1500; ++i)
        w.setValue(0, i, 40.0);
    EXPECT_EQ(w.findMoreReliableEnd(0, 1500), 1500);
}

TEST(ZQWell, MostProbableRatio)
{
    Well w(2, 20);
    EXPECT_EQ(w.mostProbableRatioOf(1, 1, 0.5), 1.0);
    w.setSignalEndPnt(19);
    EXPECT_EQ(w.mostProbableRatioOf(0, 1, 0.5), 0.0); // channel 1 never positive
    for (int i = 0; i < 20; ++i) {
        w.setValue(1, i, 100.0);
        w.setValue(0, i, i < 15 ? 30.0 : 5.0);
    }
    EXPECT_NEAR(w.mostProbableRatioOf(0, 1, 0.95), 0.3, 0.02);
}

TEST(ZQWell, NormalizeXtmAndTheBaseMeasurement)
{
    ZQdbMatrix d(0, 2, 0, 2);
    d = 0.0;
    d(0, 0) = 2;
    d(1, 1) = 4;
    d(2, 2) = 0.5;
    EXPECT_TRUE(Well::normalizeXTM(d));
    EXPECT_TRUE(d.isIdentity());

    ZQdbMatrix singular(0, 1, 0, 1);
    singular = 1.0;
    EXPECT_FALSE(Well::normalizeXTM(singular));
    EXPECT_EQ(singular(0, 1), 1.0);

    Well w(2, 10);
    w.setSignalEndPnt(9);
    w.setValue(0, 3, 8.0);
    float row0[2] = {9, 9}, row1[2] = {9, 9};
    float* out[] = {row0, row1};
    EXPECT_FALSE(w.specSep(1.0, out, 1.0));
    EXPECT_EQ(w(0, 3), 8.0);
    EXPECT_EQ(row0[0], 9.0f);
}

} // namespace
