// SampleIndex.cpp -- the bit sets of positive samples and interior maxima, kept by the writers' updates.
#include <seqfit/SampleIndex.h>

#include <algorithm>
#include <bit>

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
    for (int i = 0; i < n; ++i)
        setBits(i);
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

int SampleIndex::next(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const
{
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    if (from > to)
        return -1;
    std::size_t w = wordOf(from);
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} << (static_cast<unsigned>(from) % kWordBits);
    const std::size_t last = wordOf(to);
    for (;;) {
        if (word != 0) {
            const int i = static_cast<int>(w * kWordBits) + std::countr_zero(word);
            return i <= to ? i : -1;
        }
        if (++w > last)
            return -1;
        word = set ? bits[w] : ~bits[w];
    }
}

int SampleIndex::prev(const std::vector<std::uint64_t>& bits, int from, int to, bool set) const
{
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    if (from > to)
        return -1;
    std::size_t w = wordOf(to);
    std::uint64_t word = set ? bits[w] : ~bits[w];
    word &= ~std::uint64_t{0} >> (kWordBits - 1 - static_cast<unsigned>(to) % kWordBits);
    const std::size_t first = wordOf(from);
    for (;;) {
        if (word != 0) {
            const int i = static_cast<int>(w * kWordBits) + kWordBits - 1 - std::countl_zero(word);
            return i >= from ? i : -1;
        }
        if (w == first)
            return -1;
        --w;
        word = set ? bits[w] : ~bits[w];
    }
}

} // namespace seqfit
