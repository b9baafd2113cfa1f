// BigTail.h -- the end of the signal before a big tail: a raised plateau in the second half of the
// run that every channel shows at nearly the same scans.
#pragma once

#include <algorithm>
#include <limits>
#include <optional>

namespace callkernel {

/// How a generation cuts the second half into blocks. The window is 100 seconds of scans or a
/// hundredth of the run, whichever is longer. The newer generation sums blocks of 0.4 windows and
/// wants a tail of at least a window; the older one sums whole windows and wants a tail of at
/// least 0.4 of one, so it sees only broader tails.
struct BigTailBlocks {
    bool blockIsWindow = false;
};

namespace detail {

/// Truncates toward zero; a count from a hostile rate saturates instead of overflowing, and NaN
/// gives 0.
inline int scans(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -2.0e9, 2.0e9));
}

} // namespace detail

/// The new end when every channel has a big tail in the second half of start..end and the
/// channels agree on it: the earliest tail start, when the spread of the starts and that of the
/// ends are each below a fifth of the tail's common length. Nothing otherwise (no channels, blocks
/// shorter than a scan, a channel without a tail). detect(c, from, to, minLength, block, a, b)
/// looks for channel c's tail in from..to and reports it in a..b.
template <class Detect>
std::optional<int> endBeforeBigTail(int numChannels, int start, int end, int numScans, double sampleRate,
                                    BigTailBlocks gen, Detect detect)
{
    const int from = start + detail::scans((end - start) * 0.500000001);
    const int window = std::max(detail::scans(100 * sampleRate), detail::scans(numScans * 0.01000001));
    const int part = detail::scans(window * 0.40000001);
    const int minLength = gen.blockIsWindow ? part : window;
    const int block = gen.blockIsWindow ? window : part;
    if (numChannels < 1 || block < 1)
        return std::nullopt;
    int minA = std::numeric_limits<int>::max(), maxA = std::numeric_limits<int>::min();
    int minB = minA, maxB = maxA;
    for (int c = 0; c < numChannels; ++c) {
        int a = 0, b = 0;
        if (!detect(c, from, end, minLength, block, a, b))
            return std::nullopt;
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
    }
    const int tail = minB - maxA;
    if (maxA - minA < 0.2000001 * tail && maxB - minB < 0.2000001 * tail)
        return minA;
    return std::nullopt;
}

} // namespace callkernel
