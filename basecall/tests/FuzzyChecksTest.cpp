// Tests of the omission check (real band, ambiguous band or noise) and of the gap check (bands
// missing in front of a band).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include <qkcore/FuzzyChecks.h>

using namespace qkcore;

namespace {

template <class T>
numkit::Vector<T> vec(std::initializer_list<T> values)
{
    numkit::Vector<T> v(static_cast<long>(values.size()));
    int i = 1;
    for (T x : values)
        v[i++] = x;
    return v;
}

int rounded(float c)
{
    return static_cast<int>(std::lround(c));
}

struct OmitRow {
    float cls, strength;
};

// The omission check of one band with expected spacing 10.
OmitRow omitOne(double peak, double trough, int lgap, int rgap, double xband)
{
    numkit::FMatrix M(1, 2);
    EXPECT_EQ(omitokn(vec({10}), vec({peak}), vec({trough}), vec({lgap}), vec({rgap}), vec({xband}), 1, M),
              1);
    return {M[1][1], M[1][2]};
}

} // namespace

TEST(Omitokn, ClassesOfSingleBands)
{
    struct Case {
        const char* name;
        double peak, trough;
        int lgap, rgap;
        double xband;
        int cls;
        float strength;
    };
    const Case cases[] = {
        {"tall dominant band in step", 0.5, 0.01, 10, 10, 2.0, 1, 1.0f},
        {"gaps longer than the spacing are in step", 0.5, 0.01, 25, 3, 2.0, 1, 1.0f},
        {"similar lanes", 0.5, 0.01, 5, 5, 1.0, 2, 1.0f},
        {"at the trough level, lanes not similar", 0.01, 0.01, 10, 10, 2.0, 3, 1.0f},
        {"no rule fires", 0.5, 0.01, 4, 5, 2.0, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OmitRow r = omitOne(c.peak, c.trough, c.lgap, c.rgap, c.xband);
        EXPECT_EQ(rounded(r.cls), c.cls);
        EXPECT_NEAR(r.strength, c.strength, 1e-6);
    }
    // The class sets put their centroids near 1, 2 and 3.
    EXPECT_NEAR(omitOne(0.5, 0.01, 10, 10, 2.0).cls, 1.0, 1e-3);
    EXPECT_NEAR(omitOne(0.5, 0.01, 5, 5, 1.0).cls, (1.3797 + 2.6065) / 2, 1e-6);
    EXPECT_NEAR(omitOne(0.01, 0.01, 10, 10, 2.0).cls, 3.0, 1e-3);
    EXPECT_EQ(omitOne(0.5, 0.01, 4, 5, 2.0).cls, 1.0f);
}

TEST(Omitokn, TroughLevelIsCappedAtFiveHundredths)
{
    // Above the cap every trough level gives the peak sets' breakpoints 0.05 and 0.062.
    for (double peak : {0.05, 0.056, 0.0621}) {
        SCOPED_TRACE(peak);
        const OmitRow high = omitOne(peak, 0.2, 10, 10, 2.0);
        const OmitRow atCap = omitOne(peak, 0.05f, 10, 10, 2.0);
        EXPECT_EQ(high.cls, atCap.cls);
        EXPECT_EQ(high.strength, atCap.strength);
    }
    EXPECT_EQ(rounded(omitOne(0.05, 0.2, 10, 10, 2.0).cls), 3);
    EXPECT_EQ(rounded(omitOne(0.0621, 0.2, 10, 10, 2.0).cls), 1);
    EXPECT_NEAR(omitOne(0.0621, 0.2, 10, 10, 2.0).strength, 1.0, 1e-6);
    // Below the cap the level itself counts: 0.056 is then a full peak.
    EXPECT_NEAR(omitOne(0.056, 0.04, 10, 10, 2.0).strength, 1.0, 1e-6);
    EXPECT_LT(omitOne(0.056, 0.2, 10, 10, 2.0).strength, 0.9);
}

TEST(Omitokn, ZeroExpectedSpacingStopsAtThatBand)
{
    numkit::FMatrix M(2, 2);
    M.fill(-7.0f);
    EXPECT_EQ(omitokn(vec({10, 0}), vec({0.5, 0.5}), vec({0.01, 0.01}), vec({10, 10}), vec({10, 10}),
                      vec({2.0, 2.0}), 2, M),
              0);
    EXPECT_EQ(rounded(M[1][1]), 1);
    EXPECT_EQ(M[2][1], -7.0f);
    EXPECT_EQ(M[2][2], -7.0f);
}

TEST(Gapcheck, WeightsOfTheGcWindow)
{
    EXPECT_DOUBLE_EQ(weight(5, 2, 2), 0.4);
    EXPECT_EQ(gcness(5, 0, 0, 2, 2), 0.0); // no G or C: a long gap is never a compression
    EXPECT_DOUBLE_EQ(gcness(5, 2, 2, 2, 2), 1.0);
    EXPECT_DOUBLE_EQ(gcness(5, 3, 3, 2, 2), 1.0);
    EXPECT_DOUBLE_EQ(gcness(5, 2, 2, 0, 0), std::pow(0.4 / (1 - std::sqrt(13.0 / 50)), 2));
    EXPECT_EQ(weight(0, 0, 0), 0.0);
}

TEST(Gapcheck, LongGapsAreMissingBandsUnlessGcExplainsThem)
{
    // Bands 1..5 in step, band 6 after a doubled gap; the window of band 6 is bands 1..5.
    const numkit::IVector expGap = vec({10, 10, 10, 10, 10, 10}), expWid = expGap;
    const numkit::IVector gaps = vec({10, 10, 10, 10, 10, 20}), wid = vec({10, 10, 10, 10, 10, 10});
    struct Case {
        const char* name;
        const char* calls;
        double centre;
    };
    const Case cases[] = {
        {"AT window", "xAATTA", 2.005}, {"GC-balanced window", "xGGCCA", 1.507}, // both rules fire fully
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numkit::Vector<char> calls(6);
        for (int i = 1; i <= 6; ++i)
            calls[i] = c.calls[i - 1];
        numkit::FMatrix M(6, 2);
        ASSERT_EQ(gapcheck(expGap, expWid, gaps, wid, calls, 6, M), 1);
        for (int i = 2; i <= 5; ++i) {
            EXPECT_EQ(rounded(M[i][1]), 1) << i;
            EXPECT_NEAR(M[i][2], 1.0, 1e-6) << i;
        }
        EXPECT_NEAR(M[6][1], c.centre, 1e-3);
        EXPECT_NEAR(M[6][2], 1.0, 1e-6);
    }
}

TEST(Gapcheck, WideBandAfterANearlyLongGapLooksAtTheNextGap)
{
    // Band 2: gap 61 over 40 (b = 0.5625^2), width 14 over 10 (fully wide). With a band after it the
    // gap is judged again with a quarter of the next gap added, (61 + 101/4) / 40 - 1 = 1.15: long.
    numkit::Vector<char> calls(3);
    calls[1] = calls[2] = calls[3] = 'A';
    for (int n : {3, 2}) {
        SCOPED_TRACE(n);
        numkit::FMatrix M(3, 2);
        ASSERT_EQ(
            gapcheck(vec({40, 40, 40}), vec({10, 10, 10}), vec({40, 61, 40}), vec({10, 14, 10}), calls, n, M),
            1);
        EXPECT_EQ(rounded(M[2][1]), 2);
        EXPECT_NEAR(M[2][2], n == 3 ? 1.0 : 0.5625 * 0.5625, 1e-6);
    }
}

TEST(Gapcheck, ZeroExpectationStopsAtThatBand)
{
    numkit::Vector<char> calls(2);
    calls[1] = calls[2] = 'A';
    for (const auto& [eg, ew] : {std::pair{0, 10}, {10, 0}}) {
        numkit::FMatrix M(2, 2);
        M.fill(-7.0f);
        EXPECT_EQ(gapcheck(vec({10, eg}), vec({10, ew}), vec({10, 10}), vec({10, 10}), calls, 2, M), 0);
        EXPECT_EQ(rounded(M[1][1]), 1);
        EXPECT_EQ(M[2][1], -7.0f);
    }
}
