// SampleIndexTest.cpp -- the walkers' bit sets against a scan-by-scan search, across word boundaries and
// after writes reported through update.
#include <seqfit/SampleIndex.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

bool positiveAt(const std::vector<double>& x, int i)
{
    return x[static_cast<std::size_t>(i)] > 0;
}

bool maximumAt(const std::vector<double>& x, int i)
{
    const int n = static_cast<int>(x.size());
    const auto at = [&](int k) { return x[static_cast<std::size_t>(k)]; };
    return i > 0 && i < n - 1 && at(i) > at(i - 1) && at(i) > at(i + 1);
}

// The first (dir 1) or last (-1) scan of [from, to] inside the samples where test holds, or -1.
template <typename Test>
int search(const std::vector<double>& x, int from, int to, int dir, Test test)
{
    const int n = static_cast<int>(x.size());
    for (int k = 0; k <= to - from; ++k) {
        const int i = dir == 1 ? from + k : to - k;
        if (i >= 0 && i < n && test(i))
            return i;
    }
    return -1;
}

void expectSameAnswers(const seqfit::SampleIndex& ix, const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    const auto isMax = [&](int i) { return maximumAt(x, i); };
    const auto isPos = [&](int i) { return positiveAt(x, i); };
    const auto notPos = [&](int i) { return !positiveAt(x, i); };
    for (int from = -2; from <= n + 1; ++from)
        for (int to = from - 1; to <= n + 1; ++to) {
            ASSERT_EQ(ix.nextMaximum(from, to), search(x, from, to, 1, isMax)) << from << ".." << to;
            ASSERT_EQ(ix.prevMaximum(from, to), search(x, from, to, -1, isMax)) << from << ".." << to;
            ASSERT_EQ(ix.nextPositive(from, to), search(x, from, to, 1, isPos)) << from << ".." << to;
            ASSERT_EQ(ix.nextNonPositive(from, to), search(x, from, to, 1, notPos)) << from << ".." << to;
            ASSERT_EQ(ix.prevNonPositive(from, to), search(x, from, to, -1, notPos)) << from << ".." << to;
        }
}

TEST(SampleIndex, AnswersAsAScanByScanSearchAcrossWordBoundaries)
{
    std::mt19937 rng(74);
    // Plateaus, zeros, negatives and NaN: none of them is a maximum or positive unless strictly so.
    const std::vector<double> values{-1.0, 0.0, 0.0, 1.0, 2.0, 2.0, 3.0, std::nan("")};
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    for (const int n : {1, 2, 3, 63, 64, 65, 129}) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = values[pick(rng)];
        seqfit::SampleIndex ix;
        ix.build(x.data(), n);
        ASSERT_TRUE(ix.covers(x.data(), n));
        expectSameAnswers(ix, x);

        // Writes reported stretch by stretch keep the bits in step, at the ends too.
        std::uniform_int_distribution<int> scan(0, n - 1);
        for (int w = 0; w < 6; ++w) {
            const int a = w == 0 ? 0 : scan(rng);
            const int b = w == 1 ? n - 1 : std::min(n - 1, a + w);
            for (int i = a; i <= b; ++i)
                x[static_cast<std::size_t>(i)] = values[pick(rng)];
            ix.update(a, b);
        }
        expectSameAnswers(ix, x);
    }
}

TEST(SampleIndex, AnUnbuiltIndexFindsNothing)
{
    seqfit::SampleIndex ix;
    EXPECT_FALSE(ix.built());
    ix.update(0, 10);
    EXPECT_EQ(ix.nextPositive(0, 10), -1);
    EXPECT_EQ(ix.prevMaximum(0, 10), -1);
    const std::vector<double> x{1.0, 2.0, 1.0};
    ix.build(x.data(), 3);
    EXPECT_EQ(ix.nextMaximum(0, 2), 1);
    ix.clear();
    EXPECT_FALSE(ix.covers(x.data(), 3));
    EXPECT_EQ(ix.nextMaximum(0, 2), -1);
}

} // namespace
