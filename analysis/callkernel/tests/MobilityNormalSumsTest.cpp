// MobilityNormalSumsTest.cpp -- the mobility fit's normal equations against rows written out by hand.
#include <callkernel/MobilityNormalSums.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// Two terms a series, three channels: a row is P for the interval, then blocks for channels 1, 2.
constexpr double kP[2] = {1.0, 0.5};

std::vector<double> row(int c1, int c2, bool cancel)
{
    std::vector<double> x{kP[0], kP[1], 0.0, 0.0, 0.0, 0.0};
    auto put = [&](int c, double sign) {
        for (int j = 0; j < 2; ++j) {
            double& v = x[static_cast<std::size_t>(2 + 2 * (c - 1) + j)];
            v = cancel ? v + sign * kP[j] : sign * kP[j];
        }
    };
    if (c1 > 0)
        put(c1, -1.0);
    if (c2 > 0)
        put(c2, 1.0);
    return x;
}

TEST(MobilityNormalSums, EachPairAddsItsRowsProductsUnderEitherRule)
{
    struct Case {
        int c1, c2;
    };
    const Case cases[] = {{0, 0}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {2, 2}};
    for (const bool older : {false, true}) {
        callkernel::MobilityNormalSums sums(
            2, 2, 3, older ? callkernel::kOlderMobilityPairs : callkernel::kNewerMobilityPairs);
        std::vector<double> A(36, 0.0), b(6, 0.0);
        double d = 3.0;
        for (const Case& c : cases) {
            sums.addPair(kP, d, c.c1, c.c2);
            const std::vector<double> x = row(c.c1, c.c2, older);
            for (std::size_t i = 0; i < 6; ++i) {
                b[i] += d * x[i];
                for (std::size_t j = 0; j < 6; ++j)
                    A[i * 6 + j] += x[i] * x[j];
            }
            d += 1.0;
        }
        ASSERT_EQ(sums.size(), 6u);
        EXPECT_EQ(sums.pairs(), 6);
        EXPECT_EQ(sums.differenceSum(), 3.0 + 4 + 5 + 6 + 7 + 8);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(sums.rhs(i), b[i]) << older << ' ' << i;
            for (std::size_t j = 0; j < 6; ++j)
                EXPECT_EQ(sums.matrix(i, j), A[i * 6 + j]) << older << ' ' << i << ',' << j;
        }
    }
    // Two events of channel 2: the older generation's block cancels, the newer one's holds +P.
    callkernel::MobilityNormalSums older(2, 2, 3, callkernel::kOlderMobilityPairs);
    callkernel::MobilityNormalSums newer(2, 2, 3, callkernel::kNewerMobilityPairs);
    older.addPair(kP, 2.0, 2, 2);
    newer.addPair(kP, 2.0, 2, 2);
    EXPECT_EQ(older.rhs(4), 0.0);
    EXPECT_EQ(newer.rhs(4), 2.0);
}

TEST(MobilityNormalSums, AnInfiniteDifferenceReachesEveryEntry)
{
    // Through the zeros of its row, as the whole product would carry it.
    callkernel::MobilityNormalSums sums(2, 2, 3, callkernel::kNewerMobilityPairs);
    sums.addPair(kP, 1.0, 0, 1);
    sums.addPair(kP, std::numeric_limits<double>::infinity(), 0, 1);
    for (std::size_t i = 0; i < sums.size(); ++i)
        EXPECT_FALSE(std::isfinite(sums.rhs(i))) << i;
}

} // namespace
