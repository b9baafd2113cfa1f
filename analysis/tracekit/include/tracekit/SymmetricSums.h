// SymmetricSums.h -- the inner sums of the symmetric filters (Mexican hats of fixed, tapered or
// variable width): a block of neighbouring scans summed side by side, offset by offset.
#pragma once

#include <cstddef>
#include <cstring>

namespace tracekit {

/// Two neighbouring scans' values side by side. Each lane is an ordinary double operation, and the
/// build allows no contraction into fused multiply-adds, so the lanes give the scalar sums' bits.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

inline DoublePair loadPair(const double* p)
{
    DoublePair v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// Sums of 2 * Pairs neighbouring scans x[0], x[1], ... of a symmetric filter: the centre weight
/// times the sample, then offset by offset the weight times the two samples at that distance, so
/// each scan adds its terms in the order of the offsets, as a scan-by-scan sum does. Weight t of
/// scan j is w[t * stride + j]; samples x[-K] to x[2 * Pairs - 1 + K] are read. The sums stay in
/// registers through every offset. Samples are read two at a time from even distances to the
/// block's start: read one by one, the compiler carries each offset's samples on to the next
/// offset, and shuffling them into place costs more than reading them again.
template <int Pairs>
inline void symmetricBlockSums(const double* w, std::size_t stride, const double* x, int K, double* y)
{
    DoublePair acc[Pairs];
    for (int j = 0; j < Pairs; ++j)
        acc[j] = loadPair(w + 2 * j) * loadPair(x + 2 * j);
    for (int t = 1; t <= K; ++t) {
        const double* wt = w + static_cast<std::size_t>(t) * stride;
        for (int j = 0; j < Pairs; ++j)
            acc[j] += loadPair(wt + 2 * j) * (loadPair(x + 2 * j - t) + loadPair(x + 2 * j + t));
    }
    std::memcpy(y, acc, sizeof acc);
}

/// Scans a register block of symmetricBlockSums covers at the width the filters use.
inline constexpr int kSymmetricPairs = 8;
inline constexpr int kSymmetricBlock = 2 * kSymmetricPairs;

} // namespace tracekit
