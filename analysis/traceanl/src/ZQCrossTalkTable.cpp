// ZQCrossTalkTable.cpp -- cross-talk measured where each dye dominates, and the purer dye-by-dye measurement.
#include <traceanl/ZQCap.h>
#include <traceanl/ZQSpecSepTable.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace traceanl {

ZQCrossTalkTable::ZQCrossTalkTable() : ZQdbMatrix(0, 3, 0, 3) { }

ZQCrossTalkTable::ZQCrossTalkTable(int n) : ZQdbMatrix(0, n - 1, 0, n - 1) { }

ZQCrossTalkTable& ZQCrossTalkTable::operator=(const ZQCrossTalkTable& other)
{
    ZQdbMatrix::operator=(other);
    return *this;
}

int ZQCrossTalkTable::measureFrom(const ZQCap& cap)
{
    const int s = cap.signalStartPnt;
    const int e = cap.signalEndPnt;
    const int n = cap.numTraces;
    if (e < s)
        return 0;
    std::vector<int> dominant(e - s + 1);
    for (int i = s; i <= e; ++i)
        dominant[i - s] = cap.getDominantTraceCode(i);
    ZQCap T(n, e - s + 1);
    T.signalStartPnt = 0;
    T.signalEndPnt = e - s;
    for (int c = 0; c < n; ++c) {
        T = 0.0;
        int count = 0;
        for (int i = s; i <= e; ++i) {
            if (dominant[i - s] != c)
                continue;
            ++count;
            for (int j = 0; j < n; ++j)
                T.traces[j][i - s] = cap.traces[j][i];
        }
        if (count == 0)
            return 0;
        for (int j = 0; j < n; ++j)
            (*this)(j, c) = T.mostProbableRatioOf(j, c, 0.95);
    }
    return 1;
}

double ZQCrossTalkTable::measureFrom1(const ZQCap& cap)
{
    const int s = cap.signalStartPnt;
    const int e = cap.signalEndPnt;
    const int n = cap.numTraces;
    if (e - s + 1 < 100 || n < 1)
        return -1.0;
    const int h = e - static_cast<int>((e - s) * 0.500000001);

    std::vector<double> thr(n);
    std::vector<int> maxima;
    for (int c = 0; c < n; ++c) {
        const ZQTrace& x = cap.traces[c];
        auto isMax = [&](int i) { return x[i] > x[i - 1] && x[i] > x[i + 1]; };
        double sum = 0.0;
        int count = 0;
        maxima.clear();
        for (int i = h + 1; i <= e - 1; ++i)
            if (isMax(i)) {
                sum += x[i];
                ++count;
                maxima.push_back(i);
            }
        if (count == 0)
            return -1.0;
        const double m = sum / count;
        sum = 0.0;
        count = 0;
        // The high maxima of h .. e in scan order: those inside are the ones just listed.
        auto add = [&](int i) {
            if (x[i] > 1.3000001 * m) {
                sum += x[i];
                ++count;
            }
        };
        if (h >= 1 && isMax(h))
            add(h);
        for (const int i : maxima)
            add(i);
        if (e <= x.getNumData() - 2 && isMax(e))
            add(e);
        if (count == 0)
            return -1.0;
        thr[c] = 0.500000001 * sum / count;
    }

    // The strong scans (a channel above its threshold), scaled to unit length as they are found,
    // make a capillary of their own. Every sample of it is written, so its channels wrap storage
    // that is not cleared first, room for every scan of the range.
    const int span = e - s + 1;
    std::vector<const double*> in(n);
    for (int c = 0; c < n; ++c)
        in[c] = cap.traces[c].getDataAddress(0);
    const auto samples = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n) * span);
    std::vector<double*> rows(n);
    for (int c = 0; c < n; ++c)
        rows[c] = samples.get() + static_cast<std::size_t>(c) * span;
    int k = 0;
    for (int i = s; i <= e; ++i) {
        int c = 0;
        while (c < n && !(in[c][i] > thr[c]))
            ++c;
        if (c == n)
            continue;
        double sq = 0.0;
        for (int c = 0; c < n; ++c)
            sq += in[c][i] * in[c][i];
        const double norm = std::sqrt(sq);
        for (int c = 0; c < n; ++c)
            rows[c][k] = in[c][i] / norm;
        ++k;
    }
    if (k == 0)
        return -1.0;
    ZQCap N(n, k, rows.data(), 0.0);
    std::vector<double> scale(n), t(n);
    N.normalizeL1(scale.data());
    std::vector<int> used(n, 0);
    std::vector<int> dominated, codes;
    for (int iter = 0; iter < n; ++iter) {
        // The channel's scans come with the choice when it compared the free channels: they are
        // the ones a walk over the normalised scans here would find.
        const int c = N.getMostStrikingChnl(used.data(), &dominated);
        if (c < 0)
            return -1.0;
        if (dominated.empty()) {
            codes.resize(static_cast<std::size_t>(k));
            N.dominantTraceCodes(0, k - 1, codes.data());
            for (int q = 0; q < k; ++q)
                if (codes[static_cast<std::size_t>(q)] == c)
                    dominated.push_back(q);
        }
        if (dominated.empty())
            return -1.0;
        for (int j = 0; j < n; ++j) {
            (*this)(j, c) = N.mostProbableRatioOver(dominated, j, c, 0.95);
            if (j != c)
                (*this)(j, c) = (*this)(j, c) * scale[j] / scale[c];
        }
        if (iter == n - 1)
            break;
        for (int q : dominated)
            for (int j = 0; j < n; ++j)
                if (j != c)
                    N.traces[j][q] = 0.0;
        N.normalizeL1(t.data());
        for (int j = 0; j < n; ++j)
            scale[j] *= t[j];
    }
    double largest = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j)
                largest = std::max(largest, std::fabs((*this)(i, j) / (*this)(i, i)));
    return largest;
}

} // namespace traceanl
