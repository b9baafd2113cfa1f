// SampleIndex.cpp -- the bit sets of positive samples and interior maxima, kept by the writers' updates.
#include <seqfit/SampleIndex.h>

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace seqfit {

namespace {

constexpr int kWordBits = 64;

std::size_t wordOf(int i)
{
    return static_cast<std::size_t>(i) / kWordBits;
}

std::uint64_t bitOf(int i)
{
    return std::uint64_t{1} << (static_cast<unsigned>(i) % kWordBits);
}

// The word of bits (or of their complement, when looking for clear bits).
std::uint64_t wordAt(const std::vector<std::uint64_t>& bits, std::size_t w, bool set)
{
    return set ? bits[w] : ~bits[w];
}

void assign(std::vector<std::uint64_t>& bits, int i, bool on)
{
    if (on)
        bits[wordOf(i)] |= bitOf(i);
    else
        bits[wordOf(i)] &= ~bitOf(i);
}

} // namespace

void SampleIndex::build(const double* x, int n)
{
    clear();
    if (!x || n < 1)
        return;
    data = x;
    count = n;
    const std::size_t words = wordOf(n - 1) + 1;
    positive.assign(words, 0);
    maxima.assign(words, 0);
    // A word at a time: the interior samples compare in place, the two ends take setBits' tests.
    for (std::size_t w = 0; w < words; ++w) {
        const int first = static_cast<int>(w) * kWordBits;
        const int last = std::min(first + kWordBits, n) - 1;
        std::uint64_t pos = 0, max = 0;
        int i = std::max(first, 1);
        const int end = std::min(last, n - 2);
#if defined(__SSE2__)
        // Four samples per step: the comparisons' lane masks are the bits themselves, in scan order.
        // The same strict comparisons as below, so a NaN sets no bit here either.
        const __m128d zero = _mm_setzero_pd();
        auto lanes = [&](int k, int& p, int& m) {
            const __m128d v = _mm_loadu_pd(x + k);
            const __m128d up = _mm_cmpgt_pd(v, _mm_loadu_pd(x + k - 1));
            const __m128d down = _mm_cmpgt_pd(v, _mm_loadu_pd(x + k + 1));
            p = _mm_movemask_pd(_mm_cmpgt_pd(v, zero));
            m = _mm_movemask_pd(_mm_and_pd(up, down));
        };
        for (; i + 3 <= end; i += 4) {
            int p0 = 0, m0 = 0, p1 = 0, m1 = 0;
            lanes(i, p0, m0);
            lanes(i + 2, p1, m1);
            const auto bit = static_cast<unsigned>(i - first);
            pos |= static_cast<std::uint64_t>(p0 | p1 << 2) << bit;
            max |= static_cast<std::uint64_t>(m0 | m1 << 2) << bit;
        }
#endif
        for (; i <= end; ++i) {
            const double v = x[i];
            const auto bit = static_cast<unsigned>(i - first);
            pos |= static_cast<std::uint64_t>(v > 0) << bit;
            max |= static_cast<std::uint64_t>((v > x[i - 1]) & (v > x[i + 1])) << bit;
        }
        positive[w] = pos;
        maxima[w] = max;
    }
    setBits(0);
    setBits(n - 1);
}

void SampleIndex::clear()
{
    data = nullptr;
    count = 0;
    positive.clear();
    maxima.clear();
}

void SampleIndex::setBits(int i)
{
    const double v = data[i];
    assign(positive, i, v > 0);
    assign(maxima, i, i > 0 && i < count - 1 && v > data[i - 1] && v > data[i + 1]);
}

void SampleIndex::update(int from, int to)
{
    if (!built())
        return;
    // A sample decides its own positive bit and the maximum bits of itself and both neighbours.
    from = std::max(from - 1, 0);
    to = std::min(to + 1, count - 1);
    for (int i = from; i <= to; ++i)
        setBits(i);
}

bool SampleIndex::clampToSamples(int& from, int& to) const
{
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    return from <= to;
}

int SampleIndex::next(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const
{
    if (!clampToSamples(from, to))
        return -1;
    std::size_t w = wordOf(from);
    std::uint64_t word =
        wordAt(bits, w, set) & (~std::uint64_t{0} << (static_cast<unsigned>(from) % kWordBits));
    for (const std::size_t last = wordOf(to); word == 0; word = wordAt(bits, w, set))
        if (++w > last)
            return -1;
    const int i = static_cast<int>(w * kWordBits) + std::countr_zero(word);
    return i <= to ? i : -1;
}

int SampleIndex::prev(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const
{
    if (!clampToSamples(from, to))
        return -1;
    std::size_t w = wordOf(to);
    std::uint64_t word =
        wordAt(bits, w, set) & (~std::uint64_t{0} >> (kWordBits - 1 - static_cast<unsigned>(to) % kWordBits));
    for (const std::size_t first = wordOf(from); word == 0; word = wordAt(bits, --w, set))
        if (w == first)
            return -1;
    const int i = static_cast<int>(w * kWordBits) + kWordBits - 1 - std::countl_zero(word);
    return i >= from ? i : -1;
}

} // namespace seqfit
