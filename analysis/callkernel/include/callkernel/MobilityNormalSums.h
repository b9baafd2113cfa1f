// MobilityNormalSums.h -- the least-squares fit both callers make of the base-interval and
// mobility-shift series to pairs of consecutive clean band events: the normal equations summed pair
// by pair, and their damped solution.
#pragma once

#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace callkernel {

/// Where the generations part. A pair of two events of one channel cancels in that channel's
/// block in the older generation (its two shifts are the same shift), while the newer one writes
/// the second event's +P over the first's -P, so the block holds +P.
struct MobilityPairRules {
    bool sameChannelCancels = false;
};

inline constexpr MobilityPairRules kNewerMobilityPairs{.sameChannelCancels = false};
inline constexpr MobilityPairRules kOlderMobilityPairs{.sameChannelCancels = true};

namespace detail {

// out[j] += q[j] (or -= q[j]) for j < count; the usual run of four is unrolled.
template <bool Subtract>
void addRun(double* out, const double* q, int count)
{
    if (count == 4) {
        for (int j = 0; j < 4; ++j)
            out[j] = Subtract ? out[j] - q[j] : out[j] + q[j];
        return;
    }
    for (int j = 0; j < count; ++j)
        out[j] = Subtract ? out[j] - q[j] : out[j] + q[j];
}

inline void addRun(bool subtract, double* out, const double* q, int count)
{
    if (subtract)
        addRun<true>(out, q, count);
    else
        addRun<false>(out, q, count);
}

// The general update of the normal equations by one row x of the design matrix: A += x x^T over
// every entry, b += d x.
inline void addRowEverywhere(std::vector<double>& A, std::vector<double>& b, const std::vector<double>& x,
                             double d)
{
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        b[i] += d * x[i];
        for (std::size_t j = 0; j < n; ++j)
            A[i * n + j] += x[i] * x[j];
    }
}

// The channel blocks a pair reaches, in index order, their offsets in a row and whether each
// holds -P.
struct PairBlocks {
    int count = 0;
    int offset[2] = {0, 0};
    bool negative[2] = {false, false};

    PairBlocks(int c1, int c2, int nI, int stride, MobilityPairRules rules)
    {
        int blockChnl[2] = {0, 0};
        if (c1 > 0 && c2 > 0 && c1 != c2) {
            const bool firstLower = c1 < c2;
            blockChnl[0] = std::min(c1, c2);
            negative[0] = firstLower;
            blockChnl[1] = std::max(c1, c2);
            negative[1] = !firstLower;
            count = 2;
        } else if (c1 > 0 && c1 == c2 && rules.sameChannelCancels) {
            count = 0;
        } else if (c2 > 0) {
            blockChnl[0] = c2;
            negative[0] = false;
            count = 1;
        } else if (c1 > 0) {
            blockChnl[0] = c1;
            negative[0] = true;
            count = 1;
        }
        for (int k = 0; k < count; ++k)
            offset[k] = nI + (blockChnl[k] - 1) * stride;
    }
};

} // namespace detail

/// The normal equations of the fit, summed in plain arrays and handed to the solver at the end,
/// which reads the upper triangle alone; with the pairs' difference sum and count. A design-matrix
/// row holds the interval terms P, then per channel c > 0 a block of P's first stride terms, -P for
/// the pair's first channel and +P for its second.
class MobilityNormalSums {
public:
    MobilityNormalSums(int intervalTerms, int shiftTerms, int channels, MobilityPairRules rules)
        : nI(intervalTerms), stride(shiftTerms),
          n(static_cast<std::size_t>(intervalTerms + (channels - 1) * shiftTerms)), A(n * n, 0.0), b(n, 0.0),
          rules(rules)
    { }

    std::size_t size() const { return n; }
    int pairs() const { return count; }
    double differenceSum() const { return sum; }
    /// Entry (i, j) of the summed matrix as the solver reads it, and of the right-hand side.
    double matrix(std::size_t i, std::size_t j) const { return A[std::min(i, j) * n + std::max(i, j)]; }
    double rhs(std::size_t i) const { return b[i]; }

    /// Adds the pair with difference d and basis values P (at least max(intervalTerms, shiftTerms)
    /// of them). Every term is +-P[i] P[j] or +-d P[i]: a sign flips a product exactly, and a sum
    /// that takes -q subtracts q, so each product is formed once a pair. Only the entries the pair
    /// can make non-zero are added to (adding +0 to a sum that is never -0 changes nothing), and of
    /// two mirrored blocks only the upper one; the diagonal blocks are added whole, which keeps
    /// their runs four wide. A NaN or infinity reaches every entry through the zeros, so such a
    /// pair is added row by row. FixedI and FixedS, when not 0, are the term counts as constants,
    /// so the usual degrees unroll.
    template <int FixedI = 0, int FixedS = 0>
    void addPair(const double* P, double d, int c1, int c2)
    {
        const int ni = FixedI > 0 ? FixedI : nI;
        const int ns = FixedS > 0 ? FixedS : stride;
        bool finite = std::isfinite(d);
        for (int i = 0; i < std::max(ni, ns); ++i)
            finite = finite && std::isfinite(P[i]);
#ifndef NDEBUG
        // Debug builds add every pair's whole row to a second sum, compared when solving.
        if (full.empty()) {
            full.assign(A.size(), 0.0);
            fullB.assign(b.size(), 0.0);
        }
        makeRow(P, c1, c2);
        detail::addRowEverywhere(full, fullB, x, d);
#endif
        if (finite) {
            addPairUpper<FixedI, FixedS>(P, d, c1, c2);
        } else {
            makeRow(P, c1, c2);
            detail::addRowEverywhere(A, b, x, d);
        }
        sum += d;
        ++count;
    }

    /// Solves the summed equations, their diagonal raised by a hundredth of its mean, into coef;
    /// false when the diagonal is not positive or the matrix has no inverse.
    bool solveDamped(ZQdbVector& coef) const
    {
#ifndef NDEBUG
        for (std::size_t i = 0; i < n && !full.empty(); ++i) {
            if (std::memcmp(&fullB[i], &b[i], sizeof(double)) != 0)
                std::abort();
            for (std::size_t j = i; j < n; ++j)
                if (std::memcmp(&full[i * n + j], &A[i * n + j], sizeof(double)) != 0)
                    std::abort();
        }
#endif
        const int N = static_cast<int>(n);
        ZQdbMatrix M(0, N - 1, 0, N - 1);
        ZQdbVector r(0, N - 1);
        for (int i = 0; i < N; ++i) {
            r(i) = b[static_cast<std::size_t>(i)];
            for (int j = 0; j < N; ++j)
                M(i, j) = matrix(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        }
        const double m = M.trace() / N;
        if (!(m > 0))
            return false;
        for (int i = 0; i < N; ++i)
            M(i, i) += m * 0.010000001;
        ZQdbMatrix inverse;
        if (!inverse.beInverseOf(M))
            return false;
        coef.beProductOf(inverse, r);
        return true;
    }

private:
    void makeRow(const double* P, int c1, int c2)
    {
        x.assign(n, 0.0);
        for (int i = 0; i < nI; ++i)
            x[static_cast<std::size_t>(i)] = P[i];
        auto shiftEntries = [&](int chnl, double sign) {
            for (int j = 0; j < stride; ++j)
                x[static_cast<std::size_t>(nI + (chnl - 1) * stride + j)] =
                    rules.sameChannelCancels
                        ? x[static_cast<std::size_t>(nI + (chnl - 1) * stride + j)] + sign * P[j]
                        : sign * P[j];
        };
        if (c1 > 0)
            shiftEntries(c1, -1.0);
        if (c2 > 0)
            shiftEntries(c2, 1.0);
    }

    template <int FixedI, int FixedS>
    void addPairUpper(const double* P, double d, int c1, int c2)
    {
        const int ni = FixedI > 0 ? FixedI : nI;
        const int ns = FixedS > 0 ? FixedS : stride;
        const int W = std::max(ni, ns);
        double Q[6 * 6], dP[6];
        for (int i = 0; i < W; ++i) {
            dP[i] = d * P[i];
            for (int j = 0; j < W; ++j)
                Q[i * W + j] = P[i] * P[j];
        }
        const detail::PairBlocks blocks(c1, c2, ni, ns, rules);
        for (int i = 0; i < ni; ++i) {
            b[static_cast<std::size_t>(i)] += dP[i];
            double* row = &A[static_cast<std::size_t>(i) * n];
            detail::addRun<false>(row, Q + i * W, ni);
            for (int k = 0; k < blocks.count; ++k)
                detail::addRun(blocks.negative[k], row + blocks.offset[k], Q + i * W, ns);
        }
        for (int k = 0; k < blocks.count; ++k) {
            for (int i = 0; i < ns; ++i) {
                const auto r = static_cast<std::size_t>(blocks.offset[k] + i);
                b[r] = blocks.negative[k] ? b[r] - dP[i] : b[r] + dP[i];
                double* row = &A[r * n];
                // -P times -P and P times P alike.
                detail::addRun<false>(row + blocks.offset[k], Q + i * W, ns);
                // The two blocks hold opposite signs.
                if (k == 0 && blocks.count == 2)
                    detail::addRun<true>(row + blocks.offset[1], Q + i * W, ns);
            }
        }
    }

    int nI, stride;
    std::size_t n;
    std::vector<double> A, b, x;
    MobilityPairRules rules;
    double sum = 0.0;
    int count = 0;
#ifndef NDEBUG
    std::vector<double> full, fullB;
#endif
};

} // namespace callkernel
