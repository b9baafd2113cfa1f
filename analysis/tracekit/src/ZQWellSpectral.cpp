// ZQWellSpectral.cpp -- spectral separation of a well: applying, measuring and normalising matrices.
#include <tracekit/ZQWell.h>

#include <algorithm>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tracekit {

void ZQWell::setSystemSSM(const float** m)
{
    for (int i = 0; i < m_numChnls; ++i)
        for (int j = 0; j < m_numChnls; ++j)
            (*m_systemSSM)(i, j) = m[i][j];
}

void ZQWell::specSep(const ZQdbMatrix& M)
{
    specSep(M, 0, m_numChnls == 0 ? -1 : m_traces[0]->getNumData() - 1);
}

void ZQWell::specSep(const ZQdbMatrix& M, int from, int to)
{
    if (m_numChnls == 0)
        return;
    // Each scan is separated from its own samples alone, so a part of the array can be.
    from = std::max(from, 0);
    const int n = std::min(to + 1, m_traces[0]->getNumData());
    const int k = m_numChnls;
    // The matrix is read once into a plain array: it is applied at every scan.
    std::vector<double> m(static_cast<std::size_t>(k) * k);
    for (int r = 0; r < k; ++r)
        for (int c = 0; c < k; ++c)
            m[static_cast<std::size_t>(r) * k + c] = M(r, c);
    if (k == 4 && n > 0) {
        // The instrument's four dyes, unrolled: the separation is applied fifteen times while the
        // matrix is measured. Each sum adds the same products in the same order
        // as the general loop below.
        double* x[4];
        for (int c = 0; c < 4; ++c)
            x[c] = &(*m_traces[c])[0];
        int i = from;
#if defined(__SSE2__)
        // Two scans a step: each lane forms the same products and adds them in the same order.
        // The four samples of both scans are read before any row is written.
        __m128d row[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                row[r][c] = _mm_set1_pd(m[static_cast<std::size_t>(r) * 4 + c]);
        const __m128d zero = _mm_setzero_pd();
        for (; i + 1 < n; i += 2) {
            const __m128d v0 = _mm_loadu_pd(x[0] + i), v1 = _mm_loadu_pd(x[1] + i);
            const __m128d v2 = _mm_loadu_pd(x[2] + i), v3 = _mm_loadu_pd(x[3] + i);
            for (int r = 0; r < 4; ++r) {
                __m128d sum = _mm_add_pd(zero, _mm_mul_pd(row[r][0], v0));
                sum = _mm_add_pd(sum, _mm_mul_pd(row[r][1], v1));
                sum = _mm_add_pd(sum, _mm_mul_pd(row[r][2], v2));
                sum = _mm_add_pd(sum, _mm_mul_pd(row[r][3], v3));
                _mm_storeu_pd(x[r] + i, sum);
            }
        }
#endif
        for (; i < n; ++i) {
            const double v0 = x[0][i], v1 = x[1][i], v2 = x[2][i], v3 = x[3][i];
            for (int r = 0; r < 4; ++r) {
                const double* row = m.data() + static_cast<std::size_t>(r) * 4;
                x[r][i] = 0.0 + row[0] * v0 + row[1] * v1 + row[2] * v2 + row[3] * v3;
            }
        }
        return;
    }
    std::vector<double> v(k);
    for (int i = from; i < n; ++i) {
        for (int c = 0; c < k; ++c)
            v[c] = (*m_traces[c])[i];
        for (int r = 0; r < k; ++r) {
            const double* row = m.data() + static_cast<std::size_t>(r) * k;
            double sum = 0.0;
            for (int c = 0; c < k; ++c)
                sum += row[c] * v[c];
            (*m_traces[r])[i] = sum;
        }
    }
}

bool ZQWell::measureSSM(ZQdbMatrix&, int, int, double, double) const
{
    return false;
}

bool ZQWell::specSep(double p1, float** out, double p2)
{
    const int S = m_signalStartPnt;
    const int E = m_signalEndPnt;
    const int from = static_cast<int>(S + (E - S) * 0.05);
    int to = static_cast<int>(E - (E - S) * 0.45);
    to = findMoreReliableEnd(from, to);
    ZQdbMatrix M(0, m_numChnls - 1, 0, m_numChnls - 1);
    if (!measureSSM(M, from, to, p1, p2))
        return false;
    specSep(M);
    if (out)
        for (int i = 0; i < m_numChnls; ++i)
            for (int j = 0; j < m_numChnls; ++j)
                out[i][j] = static_cast<float>(M(i, j));
    return true;
}

int ZQWell::findMoreReliableEnd(int start, int end) const
{
    const int w = m_approxPeakWidth;
    if (w <= 0 || end - start + 1 <= 400 * w)
        return end;
    auto meanOfSums = [&](int a, int b) {
        double sum = 0.0;
        for (int i = a; i <= b; ++i)
            for (int c = 0; c < m_numChnls; ++c)
                sum += (*m_traces[c])[i];
        return sum / (b - a + 1);
    };
    // The head's length is taken in single precision, as measurements stored by earlier runs were.
    const double head = meanOfSums(start, start + static_cast<int>((end - start) * 0.20001f));
    const double tail = meanOfSums(start + 400 * w, end);
    if (tail / head >= 0.350001)
        return end;
    return start + 400 * w;
}

bool ZQWell::normalizeXTM(ZQdbMatrix& M)
{
    ZQdbMatrix N;
    if (!N.beInverseOf(M))
        return false;
    const ZQRange rows = N.getRowRange();
    const ZQRange cols = N.getColRange();
    for (int j = cols.getMin(); j <= cols.getMax(); ++j) {
        const double d = N(j, j);
        for (int i = rows.getMin(); i <= rows.getMax(); ++i)
            N(i, j) /= d;
    }
    ZQdbMatrix result;
    if (!result.beInverseOf(N))
        return false;
    M = result;
    return true;
}

} // namespace tracekit
