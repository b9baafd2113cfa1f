// StrokeGeneratorTest.cpp -- the synthetic strokes have the geometry, timing and noise asked for.
#include "siminstrument/StrokeGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace siminstrument;

namespace {
// Compares generated strokes with values worked out in the tests or with the generator's own
// expectedSample. Most tests start from the configuration built here, with noise and jitter off,
// take strokes from next() or make() and read pixels through sample(). Without the random parts
// the pixels can be compared exactly; a test that needs one of them turns it back on.
StrokeConfig quiet()
{
    StrokeConfig c;
    c.noiseSigma = 0;
    c.maxJitter = 0;
    c.setUniformIntensity(2000, 1500);
    return c;
}
// The two channels are interleaved: pixel 10, channel 1 is element 21. Callers must keep the pixel
// within the stroke's width.
int sample(const Stroke& s, int pixel, int channel)
{
    return s.samples[2 * pixel + channel];
}
} // namespace

TEST(StrokeGenerator, SameSeedSameStrokesOtherSeedOthers)
{
    StrokeConfig c;
    c.setUniformIntensity(2000, 1500);
    StrokeGenerator a(c), b(c);
    c.seed = 2;
    StrokeGenerator other(c);
    for (int i = 0; i < 3; ++i) {
        const Stroke sa = a.next(), sb = b.next(), so = other.next();
        EXPECT_EQ(sa.samples, sb.samples);
        EXPECT_EQ(sa.jitter, sb.jitter);
        EXPECT_NE(sa.samples, so.samples);
        // Directions alternate and two strokes share a record: i = 0, 1, 2 give F of record 0, R
        // of record 0, F of record 1.
        EXPECT_EQ(sa.direction, i % 2 ? 'R' : 'F');
        EXPECT_EQ(sa.record, i / 2);
    }
}

TEST(StrokeGenerator, PeaksSitAtTheCapillaryCentresAndMissingBanksAreFlat)
{
    StrokeConfig c = quiet();
    c.installed = {1, 1, 0, 1, 1, 1};
    StrokeGenerator g(c);
    for (char dir : {'F', 'R'}) {
        const Stroke s = g.make(dir, 0, 0);
        for (int cap = 0; cap < kCapillaries; ++cap) {
            SCOPED_TRACE(cap);
            const int p = static_cast<int>(std::lround(g.centre(cap, dir)));
            if (cap / 16 == 2) {
                // Bank 2 holds capillaries 32 to 47. An exact 200 is background alone, so
                // capillaries 31 and 48 beside the gap must add nothing one pitch away.
                EXPECT_EQ(sample(s, p, 0), 200);
                continue;
            }
            EXPECT_GE(sample(s, p, 0), sample(s, p - 1, 0));
            EXPECT_GE(sample(s, p, 0), sample(s, p + 1, 0));
            EXPECT_NEAR(sample(s, p, 0), 2200, 60);
        }
        // Half way between neighbours the two Gaussians of 0.3 pitch leave a dip near half height.
        const double mid = 0.5 * (g.centre(20, dir) + g.centre(21, dir));
        // Each Gaussian gives exp(-(0.5 / 0.3)^2 / 2), about 0.25, so the dip lies near 200 +
        // 1000, below the limit of 1400.
        EXPECT_LT(sample(s, static_cast<int>(mid), 0), 200 + 0.6 * 2000);
    }
    EXPECT_NEAR(g.pitch(), 0.806 / 96 * 3600, 1e-9);
}

TEST(StrokeGenerator, ReverseStrokeMirrorsForwardAndJitterShifts)
{
    StrokeGenerator g(quiet());
    const Stroke f = g.make('F', 0, 0), r = g.make('R', 0, 0), shifted = g.make('F', 0, 3);
    const int n = g.config().pixels;
    for (int p = 0; p < n; p += 7)
        EXPECT_EQ(sample(f, p, 0), sample(r, n - 1 - p, 0)) << p;
    // The first 3 pixels of the shifted stroke have no counterpart in the unshifted one.
    for (int p = 3; p < n; p += 5)
        EXPECT_EQ(sample(shifted, p, 0), sample(f, p - 3, 0)) << p;
}

TEST(StrokeGenerator, DelaysFollowTheStrokePositionFormula)
{
    StrokeConfig c = quiet();
    // The two ends of 0.042 and the five gaps of 0.022 leave 0.806 of the width for 96
    // capillaries, so k is about 0.0084.
    const double k = (1 - 2 * 0.042 - 5 * 0.022) / 96;
    StrokeGenerator g(c);
    // Capillary 95 comes first, before any gap, at about 0.2504 of a record; capillary 0 comes
    // last, behind all five gaps, at about 0.7496.
    EXPECT_NEAR(g.delayOf(95), 0.225 + 0.55 * (0.042 + 0.5 * k), 1e-12);
    EXPECT_NEAR(g.delayOf(0), 0.225 + 0.55 * (0.042 + 5 * 0.022 + 95.5 * k), 1e-12);
    // With a drifting signal the reverse reading of a capillary is the height at record + delay.
    c.driftPerRecord = 0.1;
    StrokeGenerator drift(c);
    EXPECT_NEAR(drift.heightAt(7, 0, 2 + drift.delayOf(7)), 2000 * (1 + 0.1 * (2 + drift.delayOf(7))), 1e-9);
}

TEST(StrokeGenerator, SagsLowerTheSignalOfTheirRecordsOnly)
{
    StrokeConfig c = quiet();
    // The sag covers records 3 and 4 whole: 4.5 still lies in it, 5.0 is the first moment after
    // it.
    c.sags.push_back({3, 4, 0.5});
    StrokeGenerator g(c);
    EXPECT_DOUBLE_EQ(g.heightAt(10, 0, 2.9), 2000);
    EXPECT_DOUBLE_EQ(g.heightAt(10, 0, 3.0), 1000);
    EXPECT_DOUBLE_EQ(g.heightAt(10, 1, 4.5), 750);
    EXPECT_DOUBLE_EQ(g.heightAt(10, 1, 5.0), 1500);
}

TEST(StrokeGenerator, NoiseHasTheRequestedSpreadAndBackgroundSlopes)
{
    StrokeConfig c = quiet();
    c.setUniformIntensity(0, 0);
    c.noiseSigma = 10;
    c.backgroundStart = 100;
    c.backgroundEnd = 800;
    StrokeGenerator g(c);
    const Stroke s = g.make('F', 0, 0);
    double sum = 0, sum2 = 0;
    const int n = g.config().pixels;
    for (int p = 0; p < n; ++p) {
        const double e = sample(s, p, 0) - g.expectedSample('F', 0, p, 0);
        sum += e;
        sum2 += e * e;
    }
    // With 3600 pixels the mean of the errors scatters by about 10 / 60 = 0.17, so a tolerance of
    // 1.0 does not trip by chance.
    EXPECT_NEAR(sum / n, 0, 1.0);
    EXPECT_NEAR(std::sqrt(sum2 / n), 10, 1.0);
    EXPECT_NEAR(g.expectedSample('F', 0, n - 1, 0), 800, 1e-9);
    EXPECT_NEAR(g.expectedSample('R', 0, n - 1, 0), 100, 1e-9);
}

TEST(StrokeGenerator, NoiselessStrokesAreTheExpectedSamplesOfEveryGeometry)
{
    // make() reads the profile weights from a table shared by generators of one geometry; it must
    // give what expectedSample computes directly, jitter, drift, sags and dips included.
    struct Case {
        const char* name;
        void (*apply)(StrokeConfig&);
    };
    const Case cases[] = {
        {"peaks", [](StrokeConfig&) {}},
        {"drift", [](StrokeConfig& c) { c.driftPerRecord = 0.01; }},
        {"sag and sloped background",
         [](StrokeConfig& c) {
             // Eight strokes reach records 0 to 3, so a sag from record 3 leaves strokes both
             // outside and inside it.
             c.sags.push_back({3, 5, 0.3});
             c.backgroundEnd = 900;
             c.backgroundPower = 2.5;
         }},
        {"dips, a missing bank, bore profile",
         [](StrokeConfig& c) {
             c.peaks = false;
             c.installed[2] = 0;
             c.profilePower = 4;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StrokeConfig c = quiet();
        c.maxJitter = 2;
        for (int cap = 0; cap < 96; ++cap) {
            c.intensity[0][static_cast<std::size_t>(cap)] = 100 + 7 * cap;
            c.intensity[1][static_cast<std::size_t>(cap)] = 900 - 3 * cap;
        }
        k.apply(c);
        StrokeGenerator g(c);
        int wrong = 0;
        for (int n = 0; n < 8; ++n) {
            const Stroke s = g.next();
            for (int p = 0; p < c.pixels; ++p) {
                // Pixel p shows the place p - jitter: with a jitter of 2, pixel 5 shows place 3,
                // and pixels 0 and 1 have no place to compare with.
                const int source = p - s.jitter;
                if (source < 0 || source >= c.pixels)
                    continue;
                for (int ch = 0; ch < 2; ++ch) {
                    const long want = std::clamp(
                        std::lround(g.expectedSample(s.direction, s.record, source, ch)), 0L, 65535L);
                    // Mismatches are counted, so a fault gives one failure per case instead of up
                    // to 57,600 (8 strokes, 3600 pixels, 2 channels).
                    wrong +=
                        want != s.samples[2 * static_cast<std::size_t>(p) + static_cast<std::size_t>(ch)];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
