// ZQdbSpectra.h -- spectrum of one real series, filtered in the frequency domain.
#pragma once

#include <vector>

/// The shape of a filter edge.
enum TAPPER_TYPE {
    LINEAR_TAPPER = 0,
    COSINE_TAPPER = 1, ///< a quarter cosine
};

/// The spectrum of a real series zero-padded to N, the smallest power of two (at least 2) not
/// below its length: N/2 + 1 complex bins F_k = sum_j x_j e^(-2 pi i j k / N), bin k as
/// (real, imaginary) at positions 2k and 2k + 1. A period of p samples is bin N / p.
class ZQdbSpectra {
public:
    ZQdbSpectra();
    ~ZQdbSpectra();
    ZQdbSpectra(const ZQdbSpectra&) = default;
    ZQdbSpectra& operator=(const ZQdbSpectra&) = default;

    /// Frees the spectrum; size becomes 0.
    void cleanUpSpectra();
    /// Replaces any spectrum by that of the n values at x.
    void FFTforward(const double* x, int n);
    /// Transforms the spectrum back in place and writes the first n values of the series to out
    /// (at most N of them; nothing when there is no spectrum).
    void FFTinverse(double* out, int n);
    /// Removes periods shorter than p1 (passing from p2 up, p2 >= 2 enables this cut) and longer
    /// than p4 (passing up to p3, enabled when p3 < N + 2), with tapered edges between.
    void bandPass(double p1, double p2, double p3, double p4, TAPPER_TYPE taper);
    /// Low-pass filters the n values at x in place: forward, bandPass(p1, p2, 2n, 2n), inverse.
    void lowPass(double* x, int n, double p1, double p2, TAPPER_TYPE taper);
    /// As above on 16-bit values; results at or below 0 are stored as 0, others truncated to
    /// their low 16 bits.
    void lowPass(unsigned short* x, int n, double p1, double p2, TAPPER_TYPE taper);

    /// N + 2, or 0 when empty.
    int getSize() const { return m_size; }
    /// The spectrum (size doubles), null when empty.
    const double* getData() const { return m_data.empty() ? nullptr : m_data.data(); }

private:
    void FFTforward(const unsigned short* x, int n);
    void FFTinverse(unsigned short* out, int n);
    void forwardInPlace();
    void inverseInPlace();
    int transformLength() const { return m_size - 2; }

    int m_size = 0;
    std::vector<double> m_data;
};
