// Base caller: cepstral sharpening of a segment: the smooth part of each lane's log spectrum (the
// band-broadening kernel) is lifted off, the lane's phase put back, and the result re-blurred with a
// Gaussian matched to the segment's band spacing.
#include <numkit/Fft.h>
#include <qkcore/Complex.h>
#include <qkcore/SegRead.h>
#include <qkcore/Wvfm.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <numbers>

namespace qkcore {

using numkit::DVector;

namespace {

constexpr std::uint32_t kSmoothOnly = 0x40;
constexpr int kN = Zvm::kPoints;
constexpr int kHalf = kN / 2;

Complex at(const DVector& a, int k)
{
    return Complex(a[2 * k - 1], a[2 * k]);
}

void put(DVector& a, int k, const Complex& c)
{
    a[2 * k - 1] = c.real();
    a[2 * k] = c.imag();
}

} // namespace

void dCadd(DVector& a, const DVector& b, int n)
{
    for (int k = 1; k <= 2 * n; ++k)
        a[k] += b[k];
}

void dCln(DVector& a, int n)
{
    for (int k = 1; k <= n; ++k) {
        Complex c = at(a, k);
        put(a, k, c.ln());
    }
}

void dCexp(DVector& a, int n)
{
    for (int k = 1; k <= n; ++k) {
        Complex c = at(a, k);
        put(a, k, c.exp());
    }
}

void dRCmul(DVector& a, const DVector& r, int n)
{
    for (int k = 1; k <= n; ++k) {
        a[2 * k - 1] *= r[k];
        a[2 * k] *= r[k];
    }
}

void dRkCmul(DVector& a, double c, int n)
{
    for (int k = 1; k <= 2 * n; ++k)
        a[k] *= c;
}

void dGetComponent(const DVector& src, DVector& dst, int part, int n)
{
    for (int k = 1; k <= n; ++k) {
        dst[2 * k - 1] = part == 0 ? src[2 * k - 1] : 0.0;
        dst[2 * k] = part == 0 ? 0.0 : src[2 * k];
    }
}

void dCNozeros(DVector& a, int n)
{
    for (int k = 1; k <= n; ++k) {
        Complex c = at(a, k);
        if (c == Complex(0.0, 0.0)) {
            c.real(2.220446049250313e-16);
            put(a, k, c);
        }
    }
}

/// The sharpened spectra of lanes l and l + 1 from their tapered inputs, held in A as lane l + i
/// lane l + 1, into the spacing model's per-lane store. A pair's input equal bit for bit to the last
/// one of the same pair reuses the stored spectra. B is scratch.
void sharpenPair(Zvm& z, int l, DVector& A, DVector& B)
{
    const std::size_t bytes = sizeof(double) * 2 * kN;
    std::vector<double>& from = z.sharpenedFrom(l);
    if (from.size() == 2 * kN && std::memcmp(from.data(), &A[1], bytes) == 0)
        return;
    from.assign(&A[1], &A[1] + 2 * kN);
    numkit::fft(A, kN, 1);
    // Point k of each lane's spectrum from the joint one: X = (Z(k) + conj Z(-k)) / 2 and
    // Y = (Z(k) - conj Z(-k)) / 2i. Log amplitudes go to B's real and imaginary parts (the cepstra
    // of both lanes from one transform), phases to two arrays of their own.
    const double* a = &A[1];
    double* b = &B[1];
    double* phase = &z.workC()[1];
    for (int k = 0; k <= kHalf; ++k) {
        const int m = (kN - k) % kN;
        const double zr = a[2 * k], zi = a[2 * k + 1], mr = a[2 * m], mi = a[2 * m + 1];
        Complex x[2] = {Complex(0.5 * (zr + mr), 0.5 * (zi - mi)), Complex(0.5 * (zi + mi), 0.5 * (mr - zr))};
        for (int j = 0; j < 2; ++j) {
            if (x[j] == Complex(0.0, 0.0))
                x[j].real(2.220446049250313e-16);
            x[j].ln();
            b[2 * k + j] = x[j].real();
            phase[2 * k + j] = x[j].imag();
        }
    }
    for (int k = kHalf + 1; k < kN; ++k) {
        b[2 * k] = b[2 * (kN - k)];
        b[2 * k + 1] = b[2 * (kN - k) + 1];
    }
    numkit::fft(B, kN, -1);
    dRkCmul(B, 1.0 / kN, kN);
    dRCmul(B, z.lifter(), kN);
    numkit::fft(B, kN, 1);
    // The lifted log amplitudes are real: each lane's is the even part of its share of the joint
    // transform; with the phase put back, exp gives the first half, the rest is its mirror image.
    for (int j = 0; j < 2; ++j) {
        std::vector<double>& sharp = z.sharpened(l + j);
        sharp.resize(2 * kN);
        for (int k = 0; k <= kHalf; ++k) {
            const int m = (kN - k) % kN;
            Complex c(0.5 * (b[2 * k + j] + b[2 * m + j]), phase[2 * k + j]);
            c.exp();
            sharp[2 * k] = c.real();
            sharp[2 * k + 1] = k == 0 || k == kHalf ? 0.0 : c.imag();
        }
        for (int k = kHalf + 1; k < kN; ++k) {
            sharp[2 * k] = sharp[2 * (kN - k)];
            sharp[2 * k + 1] = -sharp[2 * (kN - k) + 1];
        }
    }
}

double deconvDivisor(double top)
{
    return top <= 0.5 ? 1.0 : top < 1 ? 2 * top : top;
}

void SegRead::blindeconv(Wvfm& W, int fbw, const TestOptions& t)
{
    Zvm* z = m_zvm.get();
    if (!z || W.rows() < kN || W.cols() < 4)
        return;
    const bool smoothOnly = t.has(kSmoothOnly);
    DVector& G = z->gauss();
    if (fbw != z->gaussBw()) {
        z->gaussBw(fbw);
        const int f = smoothOnly ? (17 * fbw + 5) / 10 : fbw;
        const double w = (2.0 * f - 2) * std::numbers::pi / kN;
        const double s = 0.5 * w * w;
        for (int k = 1; k <= kN; ++k)
            G[k] = std::sqrt(std::numbers::pi / s) * std::exp(-z->omega2()[k] / (4 * s));
    }
    DVector& A = z->workA();
    DVector& B = z->workB();
    if (smoothOnly) {
        // The option only smooths: each lane's spectrum times the Gaussian, nothing lifted off.
        for (int l = 1; l <= 4; ++l) {
            for (int r = 1; r <= kN; ++r) {
                A[2 * r - 1] = W.sc_la(r, l);
                A[2 * r] = 0;
            }
            numkit::fft(A, kN, 1);
            dRCmul(A, G, kN);
            numkit::fft(A, kN, -1);
            dRkCmul(A, 1.0 / kN, kN);
            for (int r = 1; r <= kN; ++r)
                W.sc_la_set(r, l, A[2 * r - 1]);
        }
        return;
    }
    // Sharpening goes two lanes at a time: the lanes are real, so one rides in the real and one in
    // the imaginary part of each transform, and their spectra, being conjugate-symmetric, are
    // taken apart again and worked on in their first half only.
    for (int l = 1; l <= 3; l += 2) {
        double* a = &A[1];
        for (int r = 1; r <= kN; ++r)
            for (int k = 0; k < 2; ++k) {
                double v = W.sc_la(r, l + k);
                if (r >= 2004)
                    v = 0;
                else if (r >= 1989)
                    v *= static_cast<float>((std::cos(2 * std::numbers::pi * (r - 1989) / 30) + 1) / 2);
                a[2 * (r - 1) + k] = v;
            }
        sharpenPair(*z, l, A, B);
        // Re-blurred, the spectra give each lane back in its part of the inverse transform.
        const double* s1 = z->sharpened(l).data();
        const double* s2 = z->sharpened(l + 1).data();
        for (int k = 0; k < kN; ++k) {
            const double g = G[k + 1];
            a[2 * k] = g * s1[2 * k] - g * s2[2 * k + 1];
            a[2 * k + 1] = g * s1[2 * k + 1] + g * s2[2 * k];
        }
        numkit::fft(A, kN, -1);
        dRkCmul(A, 1.0 / kN, kN);
        for (int k = 0; k < 2; ++k) {
            double M = a[k];
            for (int r = 2; r <= kN; ++r)
                M = std::max(M, a[2 * (r - 1) + k]);
            const double D = deconvDivisor(M);
            for (int r = 1; r <= kN; ++r)
                W.sc_la_set(r, l + k, a[2 * (r - 1) + k] / D);
        }
    }
}

} // namespace qkcore
