// ZQdbSpectra.cpp -- real-series FFT (half-length complex radix-2 plus unscrambling) and band filter.
#include <math/ZQdbSpectra.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

/// The trigonometric recurrence for the twiddle factors e^(i k theta), k = 0, 1, ...: the real
/// part's step uses the sine of half the angle, which keeps its rounding small.
struct TwiddleRecurrence {
    explicit TwiddleRecurrence(double theta)
    {
        const double wtemp = std::sin(0.5 * theta);
        wpr = -2.0 * wtemp * wtemp;
        wpi = std::sin(theta);
    }
    void advance()
    {
        const double w = wr;
        wr = w * wpr - wi * wpi + wr;
        wi = wi * wpr + w * wpi + wi;
    }

    double wpr = 0.0;
    double wpi = 0.0;
    double wr = 1.0;
    double wi = 0.0;
};

/// In-place radix-2 transform of nn complex values (interleaved), nn a power of two.
/// sign -1 computes sum z_j e^(-2 pi i j k / nn), sign +1 the unnormalised inverse.
void complexFFT(double* data, int nn, int sign)
{
    const int n = nn * 2;
    for (int i = 0, j = 0; i < n; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = nn;
        while (m >= 2 && j >= m) {
            j -= m;
            m >>= 1;
        }
        j += m;
    }
    // Each pass's twiddle factors come from the trigonometric recurrence (the real part's step
    // uses the sine of half the angle, which keeps its rounding small). They are laid out first so
    // the butterflies can run block by block through memory; the arithmetic is the same as
    // stepping the recurrence between butterfly columns.
    std::vector<double> twiddle(static_cast<std::size_t>(nn > 1 ? nn : 2));
    for (int mmax = 2; n > mmax; mmax <<= 1) {
        const int istep = mmax << 1;
        TwiddleRecurrence w(sign * (2.0 * std::numbers::pi / mmax));
        for (int m = 0; m < mmax; m += 2) {
            twiddle[m] = w.wr;
            twiddle[m + 1] = w.wi;
            w.advance();
        }
        for (int block = 0; block < n; block += istep) {
            for (int m = 0; m < mmax; m += 2) {
                const int i = block + m;
                const int j = i + mmax;
                const double tr = twiddle[m];
                const double ti = twiddle[m + 1];
                const double tempr = tr * data[j] - ti * data[j + 1];
                const double tempi = tr * data[j + 1] + ti * data[j];
                data[j] = data[i] - tempr;
                data[j + 1] = data[i + 1] - tempi;
                data[i] += tempr;
                data[i + 1] += tempi;
            }
        }
    }
}

/// Walks the mirrored pairs of an N-real spectrum, a = 2k and b = N - 2k for 0 < k < N/4, with
/// the twiddle w = e^(-2 pi i k / N); pass gets a, b, h1 = (X_k + conj X_(N/2-k)) / 2 and w.
template <class Pass>
void forEachMirroredPair(double* d, int N, Pass pass)
{
    TwiddleRecurrence w(-2.0 * std::numbers::pi / N);
    w.advance();
    for (int k = 1; k < N / 4; ++k) {
        const int a = 2 * k;
        const int b = N - 2 * k;
        const double h1r = 0.5 * (d[a] + d[b]);
        const double h1i = 0.5 * (d[a + 1] - d[b + 1]);
        pass(a, b, h1r, h1i, w.wr, w.wi);
        w.advance();
    }
}

/// trunc(v + 0.5) limited to [0, limit], so a period of 0, a negative or a NaN period cannot
/// reach outside the bins.
int nearestBin(double v, int limit)
{
    const double k = std::trunc(v + 0.5);
    if (!(k >= 0.0))
        return 0;
    return k > limit ? limit : static_cast<int>(k);
}

} // namespace

ZQdbSpectra::ZQdbSpectra() = default;

ZQdbSpectra::~ZQdbSpectra() = default;

void ZQdbSpectra::cleanUpSpectra()
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_size = 0;
}

void ZQdbSpectra::FFTforward(const double* x, int n)
{
    // The previous spectrum is discarded but its storage reused: repeated filtering of series of
    // one length then allocates nothing.
    n = std::max(n, 0);
    int N = 2;
    while (N < n)
        N <<= 1;
    m_size = N + 2;
    m_data.assign(static_cast<std::size_t>(m_size), 0.0);
    std::copy(x, x + n, m_data.begin());
    forwardInPlace();
}

void ZQdbSpectra::FFTforward(const unsigned short* x, int n)
{
    std::vector<double> values(x, x + std::max(n, 0));
    FFTforward(values.data(), static_cast<int>(values.size()));
}

void ZQdbSpectra::forwardInPlace()
{
    const int N = transformLength();
    double* d = m_data.data();
    complexFFT(d, N / 2, -1);

    // Unscramble the half-length transform Z into the spectrum of the N reals:
    // F_k = h1 + w h2 and F_(N/2-k) = conj(h1 - w h2), with h1 = (Z_k + conj Z_(N/2-k)) / 2,
    // h2 = (Z_k - conj Z_(N/2-k)) / 2i and w = e^(-2 pi i k / N).
    forEachMirroredPair(d, N, [d](int a, int b, double h1r, double h1i, double wr, double wi) {
        const double h2r = 0.5 * (d[a + 1] + d[b + 1]);
        const double h2i = -0.5 * (d[a] - d[b]);
        const double tr = wr * h2r - wi * h2i;
        const double ti = wr * h2i + wi * h2r;
        d[a] = h1r + tr;
        d[a + 1] = h1i + ti;
        d[b] = h1r - tr;
        d[b + 1] = -h1i + ti;
    });
    if (N >= 4)
        d[N / 2 + 1] = -d[N / 2 + 1];
    const double z0r = d[0];
    const double z0i = d[1];
    d[0] = z0r + z0i;
    d[1] = 0.0;
    d[N] = z0r - z0i;
    d[N + 1] = 0.0;
}

void ZQdbSpectra::inverseInPlace()
{
    const int N = transformLength();
    double* d = m_data.data();
    const double f0 = d[0];
    const double fm = d[N];
    d[0] = 0.5 * (f0 + fm);
    d[1] = 0.5 * (f0 - fm);
    if (N >= 4)
        d[N / 2 + 1] = -d[N / 2 + 1];

    // Undo the unscrambling: h1 = (F_k + conj F_(N/2-k)) / 2, h2 = conj(w) (F_k - conj F_(N/2-k)) / 2,
    // Z_k = h1 + i h2, Z_(N/2-k) = conj(h1 - i h2).
    forEachMirroredPair(d, N, [d](int a, int b, double h1r, double h1i, double wr, double wi) {
        const double gr = 0.5 * (d[a] - d[b]);
        const double gi = 0.5 * (d[a + 1] + d[b + 1]);
        const double h2r = wr * gr + wi * gi;
        const double h2i = wr * gi - wi * gr;
        d[a] = h1r - h2i;
        d[a + 1] = h1i + h2r;
        d[b] = h1r + h2i;
        d[b + 1] = -(h1i - h2r);
    });
    complexFFT(d, N / 2, +1);
    const double scale = 2.0 / N;
    for (int i = 0; i < N; ++i)
        d[i] *= scale;
}

void ZQdbSpectra::FFTinverse(double* out, int n)
{
    if (m_size == 0)
        return;
    inverseInPlace();
    const int count = std::clamp(n, 0, transformLength());
    std::copy(m_data.begin(), m_data.begin() + count, out);
}

void ZQdbSpectra::FFTinverse(unsigned short* out, int n)
{
    if (m_size == 0)
        return;
    inverseInPlace();
    const int count = std::clamp(n, 0, transformLength());
    for (int i = 0; i < count; ++i) {
        const double v = m_data[static_cast<std::size_t>(i)];
        // The low 16 bits of the truncated value, taken without an integer conversion that a
        // huge or infinite value would overflow.
        out[i] = (v > 0.0 && std::isfinite(v))
                     ? static_cast<unsigned short>(std::fmod(std::trunc(v), 65536.0))
                     : 0;
    }
}

void ZQdbSpectra::bandPass(double p1, double p2, double p3, double p4, TAPPER_TYPE taper)
{
    if (m_size == 0)
        return;
    const int N = transformLength();
    const int M = N / 2;
    double* d = m_data.data();
    auto scaleBin = [d](int k, double w) {
        d[2 * k] *= w;
        d[2 * k + 1] *= w;
    };
    const bool cosine = taper == COSINE_TAPPER;

    if (p2 >= 2.0) {
        const int kHi = nearestBin(N / p1, M);
        const int kLo = nearestBin(N / p2, M);
        if (kHi <= kLo) {
            scaleBin(kHi, 0.5);
        } else {
            const double span = kHi - kLo;
            for (int k = kLo; k <= kHi; ++k)
                scaleBin(k, cosine ? std::cos((k - kLo) / span * std::numbers::pi / 2.0) : (kHi - k) / span);
        }
        for (int k = kHi + 1; k <= M; ++k)
            scaleBin(k, 0.0);
    }

    if (p3 < N + 2) {
        // M + 1 stands for "beyond the spectrum": such bins are never touched.
        const int kA = nearestBin(N / p3, M + 1);
        const int kB = nearestBin(N / p4, M + 1);
        for (int k = 0; k < std::min(kB, M + 1); ++k)
            scaleBin(k, 0.0);
        if (kB < kA) {
            const double span = kA - kB;
            for (int k = kB; k <= std::min(kA, M); ++k)
                scaleBin(k, cosine ? std::cos((k - kA) / span * std::numbers::pi / 2.0) : (k - kB) / span);
        } else if (kB <= M) {
            scaleBin(kB, 0.5);
        }
    }
}

void ZQdbSpectra::lowPass(double* x, int n, double p1, double p2, TAPPER_TYPE taper)
{
    FFTforward(x, n);
    bandPass(p1, p2, 2.0 * n, 2.0 * n, taper);
    FFTinverse(x, n);
}

void ZQdbSpectra::lowPass(unsigned short* x, int n, double p1, double p2, TAPPER_TYPE taper)
{
    FFTforward(x, n);
    bandPass(p1, p2, 2.0 * n, 2.0 * n, taper);
    FFTinverse(x, n);
}
