// LegendreSeriesTest.cpp -- the models' series against Math's own Legendre values.
#include <callkernel/LegendreSeries.h>

#include <math/LegPol.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LegendreSeries, SumsTheCoefficientsOverLegPolAtEveryDegree)
{
    EXPECT_EQ(callkernel::legendreSeries({}, 0.3), 0.0);
    for (int degree = 0; degree <= 7; ++degree)
        for (const double t : {-1.0, -0.37, 0.0, 0.5, 1.0}) {
            std::vector<double> c;
            double want = 0.0;
            for (int k = 0; k <= degree; ++k) {
                // Exact binary steps from 1.5 down: the coefficient is 0 at k = 6 and -0.25 at k =
                // 7, so zero and negative terms are covered.
                c.push_back(1.5 - 0.25 * k);
                want += c.back() * LegPol(k, t);
            }
            // Exact equality, so adding terms in another order could fail by rounding alone.
            EXPECT_EQ(callkernel::legendreSeries(c, t), want) << degree << ' ' << t;
        }
}

} // namespace
