// SeqModelsTest.cpp -- ridge Legendre fits, the spacing and width models, base quality and the peak count before a scan.
#include "SeqfitTestSupport.h"

#include <seqfit/SeqModels.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using seqfit::LegendreRidge;
using seqfit::ZQBandEvent;
using seqfit::ZQBase;
using seqfit::ZQBaseList;
using seqfit::ZQPeakSequen;
using seqfit::test::makeEvent;

namespace {

TEST(SeqModels, RidgeLegendreMatchesNumpy)
{
    // /usr/bin/python3 -c "import numpy as np; n=25; i=np.arange(n); t=-1+2*i/(n-1);
    //   y=12+2*t-0.5*t**2+0.3*np.cos(i); P=np.stack([0.7071068*np.ones(n),1.2247449*t,
    //   0.7905694*(3*t*t-1),0.9354143*(5*t*t-3)*t],1); A=P.T@P; b=P.T@y;
    //   A=A+np.eye(4)*np.trace(A)/4*0.0001000001; print(np.linalg.solve(A,b).tolist())"
    // (the basis is Math's normalised Legendre polynomials with their closed-form constants)
    const double expected[] = {16.730071007386712, 1.6090358794589465, -0.2010896966150847,
                               -0.04270629974810865};
    LegendreRidge fit(3);
    const int n = 25;
    for (int i = 0; i < n; ++i) {
        const double t = -1 + 2.0 * i / (n - 1);
        fit.add(t, 12 + 2 * t - 0.5 * t * t + 0.3 * std::cos(i));
    }
    std::vector<double> coef(4);
    ASSERT_EQ(fit.solve(coef), 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(coef[k], expected[k], 1e-9 * std::fabs(expected[k])) << k;

    LegendreRidge empty(3); // nothing added: a zero matrix, ridge 0, singular
    std::vector<double> untouched(4, 7.0);
    EXPECT_EQ(empty.solve(untouched), 0);
    EXPECT_EQ(untouched, std::vector<double>(4, 7.0));
}

TEST(SeqModels, SpacingAndPolynomialValues)
{
    // P0 = 0.7071068 (Math's constant): a coefficient of 2 / P0 sums to 2.0 at every t.
    const std::vector<double> flat = {2.0 / 0.7071068, 0.0};
    EXPECT_EQ(seqfit::calculateSpacing(100, 200, 50, flat, 1), 3.000001);
    const std::vector<double> rising = {10.0 / 0.7071068, 1.0};
    // Before from: t = -1; after to: t = 1.
    EXPECT_NEAR(seqfit::calculateSpacing(100, 200, 50, rising, 1), 10 - 1.2247449, 1e-12);
    EXPECT_NEAR(seqfit::calculateSpacing(100, 200, 500, rising, 1), 10 + 1.2247449, 1e-12);
    EXPECT_NEAR(seqfit::calculateSpacing(100, 200, 150, rising, 1), 10, 1e-12);
    EXPECT_EQ(seqfit::calculateSpacing(100, 100, 150, rising, 1),
              seqfit::calculateSpacing(100, 200, 0, rising, 1));

    const std::vector<double> poly = {1, -2, 0.5};
    EXPECT_EQ(seqfit::synthesize(poly, 2, 4.0, -100), 1 - 8 + 8);
    EXPECT_EQ(seqfit::synthesize(poly, 2, 2.0, 0.0), 0.0); // -1 raised to the floor
    EXPECT_EQ(seqfit::synthesize(poly, 1, 4.0, -100), -7);
}

// Events of width 4 at half height (2, 6, 10, 6, 2) every `gap` scans from scan 10.
std::vector<ZQBandEvent> channelOf(int count, int gap, double height = 10)
{
    std::vector<ZQBandEvent> v;
    for (int k = 0; k < count; ++k)
        v.push_back(
            makeEvent({0.2 * height, 0.6 * height, height, 0.6 * height, 0.2 * height}, 10 + gap * k, 0));
    return v;
}

TEST(SeqModels, PeakWidthModel)
{
    std::vector<std::vector<ZQBandEvent>> channels(4, channelOf(6, 20));
    std::vector<double> widths(150, -1.0);
    ASSERT_EQ(seqfit::modelingPeakWidth(channels, 0, 10.0, widths, 1.5, nullptr), 1);
    for (double w : {widths.front(), widths[75], widths.back()})
        EXPECT_NEAR(w, 1.5 * 4, 1e-2); // the ridge pulls the fit a hair toward 0

    // A prior that makes every width an outlier, a channel of events 4 scans apart, a channel of
    // events too low, and a single position: no model, the widths left alone.
    const std::vector<double> prior(150, 1.0);
    std::vector<double> kept(150, -1.0);
    EXPECT_EQ(seqfit::modelingPeakWidth(channels, 0, 10.0, kept, 1.0, prior.data()), 0);
    channels[2] = channelOf(6, 9); // each event ends 4 scans before the next starts
    EXPECT_EQ(seqfit::modelingPeakWidth(channels, 0, 10.0, kept, 1.0, nullptr), 0);
    channels[2] = channelOf(6, 20, 7.5);
    EXPECT_EQ(seqfit::modelingPeakWidth(channels, 0, 10.0, kept, 1.0, nullptr), 0);
    channels[2] = channelOf(6, 20);
    std::vector<double> one(1, -1.0);
    EXPECT_EQ(seqfit::modelingPeakWidth(channels, 0, 10.0, one, 1.0, nullptr), 0);
    EXPECT_EQ(kept, std::vector<double>(150, -1.0));
    EXPECT_EQ(one[0], -1.0);
}

// The model read where it is needed gives, bit for bit, what the evaluation at every position
// writes (widths that curve along the read, so a wrong position or degree shows), and holds its last
// value past the positions it was fitted over.
TEST(SeqModels, PeakWidthModelReadAtAScan)
{
    std::vector<std::vector<seqfit::PeakWidthSample>> channels(4);
    for (std::size_t c = 0; c < channels.size(); ++c)
        for (int k = 0; k < 7; ++k) {
            seqfit::PeakWidthSample s;
            s.start = 10 + 20 * k + static_cast<int>(c);
            s.end = s.start + 4;
            s.onePeak = true;
            s.maxHeight = 10.0;
            s.width = 3.0 + 0.4 * k - 0.05 * k * k + 0.1 * static_cast<double>(c);
            channels[c].push_back(s);
        }
    std::vector<double> widths(150, -1.0);
    ASSERT_EQ(seqfit::modelingPeakWidth(channels, 5, 10.0, widths, 0.36, nullptr), 1);
    seqfit::PeakWidthModel model;
    ASSERT_EQ(seqfit::fitPeakWidth(channels, 5, 10.0, 150, 0.36, nullptr, model), 1);
    EXPECT_NE(widths.front(), widths[75]);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(model.at(i), widths[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(model.at(200), widths.back());

    seqfit::PeakWidthModel untouched = model;
    EXPECT_EQ(seqfit::fitPeakWidth(channels, 5, 10.0, 1, 1.0, nullptr, untouched), 0);
    EXPECT_EQ(untouched, model);
}

ZQPeakSequen candidate(int code, double location, double height)
{
    ZQPeakSequen p;
    p.setTraceCode(code);
    p.setLocatn(location);
    p.setHeight(height);
    p.setSigma(2);
    p.setAsymmetryIndex(0.1);
    return p;
}

ZQBase* addBase(ZQBaseList& list, const ZQPeakSequen& p, double confidence)
{
    const double one = 1.0;
    return list.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), -1,
                       confidence);
}

TEST(SeqModels, BaseQuality)
{
    ZQBaseList unseeded;
    for (int i = 0; i < 5; ++i)
        addBase(unseeded, candidate(i % 4, 100 + 10 * i, 100), 0.5);
    seqfit::assignBaseQuality(unseeded);
    for (const ZQBase* b = unseeded.getPntLeft(); b; b = b->pnterToRight())
        EXPECT_EQ(b->getConfidence(), 0.5);

    ZQBaseList list;
    for (int i = 0; i < 20; ++i)
        addBase(list, candidate(i % 4, 100 + 10 * i, 95 + (i % 3) * 5), 1.0);
    ZQBase* usual = addBase(list, candidate(1, 300, 100), 0.0);
    ZQBase* odd = addBase(list, candidate(2, 310, 300), 0.0);
    ZQBase* placeholder = addBase(list, candidate(4, 320, 0), 0.0);
    seqfit::assignBaseQuality(list);
    // Every factor of the consistency steps exceeds exp(-0.5 N / 10): a residual is at most the
    // whole sum.
    const double floor = std::exp(-0.5 * list.getNumBases() / 10);
    EXPECT_LE(placeholder->getConfidence(), 0.25);
    EXPECT_GE(placeholder->getConfidence(), 0.25 * floor * floor);
    EXPECT_GT(usual->getConfidence(), 0.5);
    EXPECT_LT(odd->getConfidence(), 1e-6 * usual->getConfidence());
    for (const ZQBase* b = list.getPntLeft(); b; b = b->pnterToRight())
        EXPECT_LE(b->getConfidence(), 1.0);
}

TEST(SeqModels, PeaksBeforeAScan)
{
    traceanl::ZQCap cap(4, 30);
    const double c0[] = {1, 3, 1}; // scans 14..16, maximum 3 at 15
    const double c1[] = {2, 5, 2}; // scans 16..18, maximum 5 at 17
    for (int i = 0; i < 3; ++i) {
        cap.setValue(0, 14 + i, c0[i]);
        cap.setValue(1, 16 + i, c1[i]);
    }
    int pos = -1;
    EXPECT_EQ(seqfit::getNumPeaksInAnIterval(cap, 21, pos, 0, 2.0), 2);
    EXPECT_EQ(pos, 13);
    EXPECT_EQ(seqfit::getNumPeaksInAnIterval(cap, 21, pos, 0, 4.0), 1);
    EXPECT_EQ(seqfit::getNumPeaksInAnIterval(cap, 21, pos, 15, 2.0), 1);
    EXPECT_EQ(pos, 16);
    EXPECT_EQ(seqfit::getNumPeaksInAnIterval(cap, 5, pos, 0, 0.0), 0); // nothing before scan 5
    EXPECT_EQ(pos, 0);
}

} // namespace
