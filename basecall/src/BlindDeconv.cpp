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
    for (int l = 1; l <= 4; ++l) {
        if (smoothOnly) {
            // The option only smooths: each lane's spectrum times the Gaussian, nothing lifted off.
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
            continue;
        }
        for (int r = 1; r <= kN; ++r) {
            double v = W.sc_la(r, l);
            if (r >= 2004)
                v = 0;
            else if (r >= 1989)
                v *= static_cast<float>((std::cos(2 * std::numbers::pi * (r - 1989) / 30) + 1) / 2);
            A[2 * r - 1] = v;
            A[2 * r] = 0;
        }
        // Bit for bit the input of the last sharpening of this lane: its spectrum is reused.
        const std::size_t bytes = sizeof(double) * 2 * kN;
        std::vector<double>& from = z->sharpenedFrom(l);
        std::vector<double>& sharp = z->sharpened(l);
        if (from.size() == 2 * kN && std::memcmp(from.data(), &A[1], bytes) == 0) {
            std::memcpy(&A[1], sharp.data(), bytes);
        } else {
            from.assign(&A[1], &A[1] + 2 * kN);
            numkit::fft(A, kN, 1);
            dCNozeros(A, kN);
            dCln(A, kN);
            dGetComponent(A, B, 1, kN);
            dGetComponent(A, A, 0, kN);
            numkit::fft(A, kN, -1);
            dRkCmul(A, 1.0 / kN, kN);
            dRCmul(A, z->lifter(), kN);
            numkit::fft(A, kN, 1);
            dGetComponent(A, A, 0, kN);
            dCadd(A, B, kN);
            dCexp(A, kN);
            sharp.assign(&A[1], &A[1] + 2 * kN);
        }
        dRCmul(A, G, kN);
        numkit::fft(A, kN, -1);
        dRkCmul(A, 1.0 / kN, kN);
        double M = A[1];
        for (int r = 2; r <= kN; ++r)
            M = std::max(M, A[2 * r - 1]);
        const double D = deconvDivisor(M);
        for (int r = 1; r <= kN; ++r)
            W.sc_la_set(r, l, A[2 * r - 1] / D);
    }
}

} // namespace qkcore
