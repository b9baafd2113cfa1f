// Tests of the per-base quality values.
#include <gtest/gtest.h>

#include <qkcore/bandqual.h>

using namespace qkcore;

TEST(Bandqual, RuleOutcomes)
{
    struct Case {
        const char* name;
        float hght, xbnd, widt, shap, buzz, gaps;
        char call;
        double quality;
    };
    const Case cases[] = {
        // tall, clean, in step: the top grade alone
        {"only conc9", 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 'A', (0.875 + 0.99 + 1.105) / 3},
        {"taller than the scale", 3.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.3f, 'A', 0.99},
        {"only conc1", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.5f, 'A', (-0.1 + 0.01 + 0.125) / 3},
        // moderate height, only the noise level good: conc4 and conc5 at 1
        {"conc4 and conc5", 0.1f, 2.0f, 2.0f, 0.0f, 0.0f, 0.5f, 'C', 0.4375},
        // small, negligible cross-band, three of four signs good: nothing fires
        {"no rule", 0.032f, 1.6f, 0.0f, 1.0f, 0.0f, 0.5f, 'G', 0.0},
        // 0.03 as a float lies just below 0.03, where the tiny grade is about 7e-8: conc1 fires that
        // faintly, and a centroid does not weigh strength
        {"just below tiny's end", 0.03f, 1.6f, 0.0f, 1.0f, 0.0f, 0.5f, 'G', (-0.1 + 0.01 + 0.125) / 3},
        {"uncalled", 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, '-', 0.5},
        {"ambiguous", 0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.5f, 'N', 0.5},
    };
    BandStatArray bands;
    const int n = static_cast<int>(std::size(cases));
    ASSERT_EQ(bands.init(n), n);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        bands.hght(i, c.hght);
        bands.xbnd(i, c.xbnd);
        bands.widt(i, c.widt);
        bands.shap(i, c.shap);
        bands.buzz(i, c.buzz);
        bands.sgap(i, c.gaps);
        bands.lgap(i, c.gaps);
        bands.call(i, c.call);
    }
    ASSERT_EQ(bandqual(bands), 1);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_NEAR(bands.qual(i), cases[i].quality, 1e-6);
    }
    EXPECT_NEAR(bands.qual(0), 0.99, 1e-6);
    EXPECT_NEAR(bands.qual(2), 0.0117, 1e-4);
}
