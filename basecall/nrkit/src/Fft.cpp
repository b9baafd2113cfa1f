// Numerical kit: in-place iterative radix-2 decimation-in-time FFT over interleaved complex points.
#include <numkit/Fft.h>
#include <numkit/Wide.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace numkit {

namespace {

/// Points per block of the short stages: 32 KiB of data, within the nearest cache of current
/// processors.
constexpr long kBlock = 2048;

/// The low `bits` bits of v in reverse order.
long reversedBits(long v, int bits)
{
    long r = 0;
    for (int b = 0; b < bits; ++b) {
        r = (r << 1) | (v & 1);
        v >>= 1;
    }
    return r;
}

/// cos and sin of pi j / (n/2) for j < n/2: every stage's twiddles, at a stride. The angle of stage h
/// at k is (pi / h) k, which is the same double as (pi / (n/2)) (k n / 2h) because the two differ
/// only by powers of two; so the table gives the very values the direct computation gave.
struct Twiddles {
    long n = 0;
    std::vector<double> c, s;
    /// The same values stage by stage: the twiddles of stage h (k < h) at h - 1 .. 2h - 2, so that
    /// each stage reads them in order.
    std::vector<double> stageC, stageS;
    std::vector<std::size_t> reversed; ///< point p's bit-reversed index
};

const Twiddles& twiddles(long n)
{
    // One small cache per thread: transforms run in several threads at once without locking.
    thread_local std::vector<Twiddles> cache;
    for (const Twiddles& t : cache)
        if (t.n == n)
            return t;
    if (cache.size() >= 8)
        cache.erase(cache.begin());
    Twiddles t;
    t.n = n;
    const long half = std::max(1L, n / 2);
    t.c.resize(static_cast<std::size_t>(half));
    t.s.resize(static_cast<std::size_t>(half));
    const double step = std::acos(-1.0) / static_cast<double>(half);
    for (long j = 0; j < half; ++j) {
        t.c[static_cast<std::size_t>(j)] = std::cos(step * static_cast<double>(j));
        t.s[static_cast<std::size_t>(j)] = std::sin(step * static_cast<double>(j));
    }
    for (long h = 1; h < n; h <<= 1)
        for (long k = 0; k < h; ++k) {
            t.stageC.push_back(t.c[static_cast<std::size_t>(k * (n / (2 * h)))]);
            t.stageS.push_back(t.s[static_cast<std::size_t>(k * (n / (2 * h)))]);
        }
    int bits = 0;
    while ((1L << bits) < n)
        ++bits;
    t.reversed.resize(static_cast<std::size_t>(n));
    for (long p = 0; p < n; ++p)
        t.reversed[static_cast<std::size_t>(p)] = static_cast<std::size_t>(reversedBits(p, bits));
    cache.push_back(std::move(t));
    return cache.back();
}

/// One stage over points 0..count-1 of z: for the point k of the first half of each block of 2h
/// and its partner k + h, (u, v) becomes (u + w^k v, u - w^k v) with w the 2h-th root of unity in
/// the chosen direction. Blocks are walked in memory order and the stage reads its own run of
/// twiddles. Also built for AVX2, which does two butterflies at once.
NUMKIT_WIDE void stage(double* z, long count, long h, const Twiddles& tw, double direction)
{
    const double* __restrict cw = tw.stageC.data() + (h - 1);
    const double* __restrict sw = tw.stageS.data() + (h - 1);
    auto butterfly = [direction](double* __restrict u, double* __restrict v, double cosA, double s) {
        const double sinA = direction * s;
        const double vr = v[0], vi = v[1];
        const double rotRe = cosA * vr - sinA * vi;
        const double rotIm = cosA * vi + sinA * vr;
        const double ur = u[0], ui = u[1];
        v[0] = ur - rotRe;
        v[1] = ui - rotIm;
        u[0] = ur + rotRe;
        u[1] = ui + rotIm;
    };
    // The two shortest stages have one and two butterflies per block: written out, so that the
    // loop's own work does not outweigh theirs.
    if (h == 1) {
        for (long first = 0; first < count; first += 2)
            butterfly(z + 2 * first, z + 2 * first + 2, cw[0], sw[0]);
        return;
    }
    if (h == 2) {
        for (long first = 0; first < count; first += 4) {
            butterfly(z + 2 * first, z + 2 * first + 4, cw[0], sw[0]);
            butterfly(z + 2 * first + 2, z + 2 * first + 6, cw[1], sw[1]);
        }
        return;
    }
    for (long first = 0; first < count; first += 2 * h) {
        double* __restrict u = z + 2 * first;
        double* __restrict v = z + 2 * (first + h);
        for (long k = 0; k < h; ++k)
            butterfly(u + 2 * k, v + 2 * k, cw[k], sw[k]);
    }
}

} // namespace

bool fft(DVector& data, long n, int isign)
{
    if (n < 1 || (n & (n - 1)) != 0)
        return false;
    if (data.lo() > 1 || data.hi() < 2 * n)
        return false;
    // Point p (0-based) has its real part at z[2p] and its imaginary part at z[2p + 1].
    double* z = &data[1];
    const Twiddles& tw = twiddles(n);

    // Decimation in time wants its input in bit-reversed order. Gathered from a copy, the points
    // are written in order and the scattered reads do not wait on one another, as exchanges in
    // place would.
    thread_local std::vector<double> copy;
    copy.assign(z, z + 2 * n);
    const std::size_t* rev = tw.reversed.data();
    for (long p = 0; p < n; ++p) {
        const std::size_t q = rev[p];
        z[2 * p] = copy[2 * q];
        z[2 * p + 1] = copy[2 * q + 1];
    }

    // Stage by stage, transforms of length 2h are combined from pairs of length h. The stages short
    // enough to stay within a block of kBlock points run block by block, so that such a block is
    // worked on while it sits in the nearest cache; the longer stages then run over the whole array.
    // A butterfly depends only on its own two points after the stage before, so every butterfly
    // still gets the same values and gives the same results.
    const double direction = isign >= 0 ? 1.0 : -1.0;
    const long block = std::min(n, kBlock);
    for (long first = 0; first < n; first += block)
        for (long h = 1; h < block; h <<= 1)
            stage(z + 2 * first, block, h, tw, direction);
    for (long h = block; h < n; h <<= 1)
        stage(z, n, h, tw, direction);
    return true;
}

} // namespace numkit
