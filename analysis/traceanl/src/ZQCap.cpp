// ZQCap.cpp -- construction, channel operations, channel comparisons and separation of a capillary.
#include <traceanl/ZQCap.h>
#include <traceanl/ZQSpecSepTable.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <span>
#include <type_traits>
#include <vector>

namespace traceanl {

ZQCap::ZQCap() = default;

ZQCap::ZQCap(int n)
    : numData(0), numTraces(n), traces(new ZQTrace[std::max(n, 0)]), sysSpecSepTable(new ZQSpecSepTable(n))
{ }

ZQCap::ZQCap(int n, int data) : ZQCap(n)
{
    numData = data;
    for (int c = 0; c < numTraces; ++c)
        traces[c].init(data);
}

ZQCap::ZQCap(int n, int data, double** arrays, double rate) : ZQCap(n)
{
    numData = data;
    signalEndPnt = data - 1;
    samplingRate = rate;
    for (int c = 0; c < numTraces; ++c) {
        traces[c].ZQdbAry::init(data, arrays[c]);
        traces[c].signalStartPnt = 0;
        traces[c].signalEndPnt = data - 1;
        traces[c].sampleRate = rate;
    }
}

ZQCap::ZQCap(const ZQCap& other)
    : numData(other.numData), signalStartPnt(other.signalStartPnt), signalEndPnt(other.signalEndPnt),
      numTraces(other.numTraces), approxPeakWidth(other.approxPeakWidth), samplingRate(other.samplingRate),
      traces(new ZQTrace[std::max(other.numTraces, 0)])
{
    for (int c = 0; c < numTraces; ++c)
        traces[c] = other.traces[c];
    if (other.sysSpecSepTable)
        sysSpecSepTable = std::make_unique<ZQSpecSepTable>(*other.sysSpecSepTable);
}

ZQCap& ZQCap::operator=(const ZQCap& other)
{
    if (this == &other)
        return *this;
    numData = other.numData;
    signalStartPnt = other.signalStartPnt;
    signalEndPnt = other.signalEndPnt;
    numTraces = other.numTraces;
    approxPeakWidth = other.approxPeakWidth;
    samplingRate = other.samplingRate;
    traces.reset(new ZQTrace[std::max(numTraces, 0)]);
    for (int c = 0; c < numTraces; ++c)
        traces[c] = other.traces[c];
    sysSpecSepTable = std::make_unique<ZQSpecSepTable>(numTraces);
    return *this;
}

ZQCap& ZQCap::operator=(double v)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c] = v;
    return *this;
}

ZQCap::~ZQCap() = default;

void ZQCap::setSignalStartPnt(int p)
{
    signalStartPnt = p;
    for (int c = 0; c < numTraces; ++c)
        traces[c].setSignalStartPnt(p);
}

void ZQCap::setSignalEndPnt(int p)
{
    signalEndPnt = p;
    for (int c = 0; c < numTraces; ++c)
        traces[c].setSignalEndPnt(p);
}

int ZQCap::deBaseline(int k)
{
    for (int c = 0; c < numTraces; ++c)
        if (!traces[c].deBaseline(k))
            return 0;
    return 1;
}

void ZQCap::cleaning(double seconds, int removeNegative)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].cleaning(seconds, removeNegative);
}

void ZQCap::fixScar()
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].fixScar();
}

void ZQCap::zeroMinimum()
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].zeroMinimum();
}

void ZQCap::normalizeL1(double* norms)
{
    // The usual four dyes over one range: their four sums (norm1's, each in scan order) are taken
    // in one walk, so the four chains of additions overlap.
    if (numTraces == 4) {
        int first[4], last[4];
        for (int c = 0; c < 4; ++c)
            traces[c].norm1Range(first[c], last[c]);
        bool shared = first[0] >= 0 && first[0] <= last[0];
        for (int c = 0; c < 4; ++c)
            shared = shared && first[c] == first[0] && last[c] == last[0] && last[c] < traces[c].getNumData();
        if (shared) {
            const double* x0 = &traces[0][0];
            const double* x1 = &traces[1][0];
            const double* x2 = &traces[2][0];
            const double* x3 = &traces[3][0];
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int i = first[0]; i <= last[0]; ++i) {
                sum[0] += std::fabs(x0[i]);
                sum[1] += std::fabs(x1[i]);
                sum[2] += std::fabs(x2[i]);
                sum[3] += std::fabs(x3[i]);
            }
            for (int c = 0; c < 4; ++c)
                norms[c] = traces[c].normalizeL1(sum[c]);
            return;
        }
    }
    for (int c = 0; c < numTraces; ++c)
        norms[c] = traces[c].normalizeL1();
}

void ZQCap::smoothing(int width)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].smoothing(width, 0);
}

void ZQCap::smoothingOver(int width, int from, int to)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].smoothingOver(width, from, to);
}

void ZQCap::trippleMexicanHatFilter(double a, double b)
{
    FilterKernels kernels;
    for (int c = 0; c < numTraces; ++c)
        traces[c].trippleMexicanHatFilter(a, b, &kernels);
}

void ZQCap::setNoiseLevelForNormalized(double h)
{
    for (int c = 0; c < numTraces; ++c)
        traces[c].setNoiseLevelForNormalized(h);
}

namespace {

// The channel of the highest value(c) of channels 0..n-1, the earliest on ties. The leader's value
// is held rather than read again through its index.
template <class Value>
int leaderOf(int n, Value value)
{
    int best = 0;
    double top = value(0);
    for (int c = 1; c < n; ++c) {
        const double v = value(c);
        if (v > top) {
            best = c;
            top = v;
        }
    }
    return best;
}

// The channel other than exclude of the highest value(c) above floor and 0, the earliest on ties;
// -1 when there is none. The bar starts at the larger of floor and 0 (a NaN floor bars every value)
// and rises to each channel taken: a value above a taken one is above floor and 0 as well, so one
// comparison per channel decides.
template <class Value>
int runnerUpOf(int n, int exclude, double floor, Value value)
{
    int best = -1;
    double top = std::max(floor, 0.0);
    for (int c = 0; c < n; ++c) {
        if (c == exclude)
            continue;
        const double v = value(c);
        if (v > top) {
            best = c;
            top = v;
        }
    }
    return best;
}

} // namespace

int ZQCap::getDominantTraceCode(int i) const
{
    if (numTraces < 2)
        return 0;
    return leaderOf(numTraces, [this, i](int c) { return traces[c][i]; });
}

void ZQCap::dominantTraceCodes(int from, int to, int* out) const
{
    if (numTraces != 4) {
        for (int i = from; i <= to; ++i)
            out[i - from] = getDominantTraceCode(i);
        return;
    }
    // The usual four dyes as plain rows, the comparisons of getDominantTraceCode in its order made
    // without branches, so the compiler can take several scans at a time.
    if (from > to)
        return;
    const double* x0 = &traces[0][from];
    const double* x1 = &traces[1][from];
    const double* x2 = &traces[2][from];
    const double* x3 = &traces[3][from];
    for (int i = 0; i <= to - from; ++i) {
        double top = x0[i];
        std::int64_t best = 0;
        const bool b1 = x1[i] > top;
        top = b1 ? x1[i] : top;
        best = b1 ? 1 : best;
        const bool b2 = x2[i] > top;
        top = b2 ? x2[i] : top;
        best = b2 ? 2 : best;
        const bool b3 = x3[i] > top;
        best = b3 ? 3 : best;
        out[i] = static_cast<int>(best);
    }
}

int ZQCap::getSecondDominantChnl(int i, int exclude, double floor) const
{
    return runnerUpOf(numTraces, exclude, floor, [this, i](int c) { return traces[c][i]; });
}

double ZQCap::minIntensity(int i) const
{
    double low = traces[0][i];
    for (int c = 1; c < numTraces; ++c)
        low = std::min(low, traces[c][i]);
    return low;
}

namespace {

// The mode of xa / xb over the scans where xb rises above a fifth of its peak there, of the ratios
// below maxRatio; 0.0 when xb never rises above 0 or no ratio qualifies. The scans are
// scanAt(0) .. scanAt(count - 1), walked in that order.
template <class ScanAt>
double ratioMode(const ZQTrace& xa, const ZQTrace& xb, int count, ScanAt scanAt, double maxRatio)
{
    double peak = 0.0;
    for (int k = 0; k < count; ++k)
        peak = std::max(peak, xb[scanAt(k)]);
    if (peak <= 0)
        return 0.0;
    std::vector<double> kept;
    kept.reserve(static_cast<std::size_t>(count));
    double minRatio = 1.0;
    for (int k = 0; k < count; ++k) {
        const int i = scanAt(k);
        if (xb[i] > peak * 0.2) {
            const double r = xa[i] / xb[i];
            if (r < maxRatio) {
                kept.push_back(r);
                minRatio = std::min(minRatio, r);
            }
        }
    }
    if (kept.empty())
        return 0.0;
    const double bin = std::max(0.02, (1.0 - minRatio) / static_cast<double>(kept.size()));
    const double mode = mostProbableValueOf(kept, bin);
    return mode < 0 ? 0.0 : mode;
}

} // namespace

double ZQCap::mostProbableRatioOf(int a, int b, double maxRatio) const
{
    if (a == b)
        return 1.0;
    const int from = signalStartPnt;
    return ratioMode(
        traces[a], traces[b], std::max(signalEndPnt - from + 1, 0), [from](int k) { return from + k; },
        maxRatio);
}

double ZQCap::mostProbableRatioOver(std::span<const int> scans, int a, int b, double maxRatio) const
{
    if (a == b)
        return 1.0;
    return ratioMode(
        traces[a], traces[b], static_cast<int>(scans.size()),
        [scans](int k) { return scans[static_cast<std::size_t>(k)]; }, maxRatio);
}

// Every scan of S..E divided by the length of its vector over the channels.
void ZQCap::normalizeScans(int S, int E)
{
    if (numTraces == 4 && S >= 0 && S <= E && E < numData) {
        // The usual four dyes as four rows, so the compiler can take several scans at a time; a
        // scan of no length is divided by 1.0, which leaves every sample (NaN included) as it is.
        double* r0 = &traces[0][0];
        double* r1 = &traces[1][0];
        double* r2 = &traces[2][0];
        double* r3 = &traces[3][0];
        for (int i = S; i <= E; ++i) {
            double sq = 0.0;
            sq += r0[i] * r0[i];
            sq += r1[i] * r1[i];
            sq += r2[i] * r2[i];
            sq += r3[i] * r3[i];
            const double norm = std::sqrt(sq);
            const double by = norm > 0 ? norm : 1.0;
            r0[i] /= by;
            r1[i] /= by;
            r2[i] /= by;
            r3[i] /= by;
        }
    } else {
        for (int i = S; i <= E; ++i) {
            double sq = 0.0;
            for (int c = 0; c < numTraces; ++c)
                sq += traces[c][i] * traces[c][i];
            const double norm = std::sqrt(sq);
            if (norm > 0)
                for (int c = 0; c < numTraces; ++c)
                    traces[c][i] /= norm;
        }
    }
}

// Each scan's dominant channel and runner-up beside it, from the channels' rows.
void ZQCap::dominantPairs(std::span<const double* const> rows, int S, int E, std::vector<int>& dominant,
                          std::vector<int>& second) const
{
    if (numTraces == 4 && S >= 0 && S <= E && E < numData) {
        // The code of getDominantTraceCode and getSecondDominantChnl, on the four rows' values.
        for (int i = S; i <= E; ++i) {
            const double v[4] = {rows[0][i], rows[1][i], rows[2][i], rows[3][i]};
            const auto value = [&v](int c) { return v[c]; };
            const int first = leaderOf(4, value);
            dominant[i - S] = first;
            second[i - S] = runnerUpOf(4, first, 0.0, value);
        }
    } else {
        for (int i = S; i <= E; ++i) {
            dominant[i - S] = getDominantTraceCode(i);
            second[i - S] = getSecondDominantChnl(i, dominant[i - S], 0.0);
        }
    }
}

namespace {

// The scans of S..E grouped by their dominant channel, each group in scan order: group c holds
// grouped[groupStart[c] .. groupStart[c + 1] - 1].
void groupByDominant(const std::vector<int>& dominant, int S, int E, int numTraces,
                     std::vector<int>& groupStart, std::vector<int>& grouped)
{
    for (int i = S; i <= E; ++i)
        ++groupStart[dominant[i - S] + 1];
    for (int c = 0; c < numTraces; ++c)
        groupStart[c + 1] += groupStart[c];
    std::vector<int> next(groupStart.begin(), groupStart.end() - 1);
    for (int i = S; i <= E; ++i)
        grouped[next[dominant[i - S]]++] = i;
}

} // namespace

int ZQCap::getMostStrikingChnl(int* used, std::vector<int>* ownScans)
{
    if (ownScans)
        ownScans->clear();
    int free = 0;
    int highest = -1;
    for (int c = 0; c < numTraces; ++c)
        if (!used[c]) {
            ++free;
            highest = c;
        }
    if (free < 3) {
        if (highest >= 0)
            used[highest] = 1;
        return highest;
    }
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    normalizeScans(S, E);
    // The channels' samples read through their addresses, taken once.
    std::vector<const double*> rows(numTraces);
    for (int j = 0; j < numTraces; ++j)
        rows[j] = traces[j].getDataAddress(0);
    // Each scan's runner-up is taken beside its dominant channel: a channel's sums below ask for
    // it only on the channel's own scans, where the channel to pass over is the dominant one.
    const int len = std::max(E - S + 1, 0);
    std::vector<int> dominant(len), second(len);
    std::vector<int> groupStart(numTraces + 1, 0);
    dominantPairs(rows, S, E, dominant, second);
    // The scans grouped by their dominant channel, each group in scan order: every channel's sums
    // below visit only its own scans, in the order a walk over all of them would.
    std::vector<int> grouped(len);
    groupByDominant(dominant, S, E, numTraces, groupStart, grouped);

    int best = -1;
    double bestScore = 1.0;
    const double needed = (E - S + 1) * 0.250000001 / numTraces;
    // The channel count as a constant for the usual four dyes, so the per-scan loops over the
    // channels unroll and the running sums stay in registers (each one still adds in scan order).
    const auto compare = [&](auto channels) {
        const int n = channels;
        std::vector<int> counts(n);
        std::vector<double> sums(n * n), p(n), d(n);
        for (int c = 0; c < n; ++c) {
            if (used[c])
                continue;
            std::fill(counts.begin(), counts.end(), 0);
            std::fill(sums.begin(), sums.end(), 0.0);
            const auto own =
                std::span(grouped).subspan(static_cast<std::size_t>(groupStart[c]),
                                           static_cast<std::size_t>(groupStart[c + 1] - groupStart[c]));
            for (const int i : own) {
                const int k = second[i - S];
                if (k < 0)
                    continue;
                ++counts[k];
                for (int j = 0; j < n; ++j)
                    sums[k * n + j] += rows[j][i];
            }
            int kBest = -1;
            int most = 0;
            for (int k = 0; k < n; ++k)
                if (counts[k] > most) {
                    most = counts[k];
                    kBest = k;
                }
            if (kBest < 0 || most < needed)
                continue;
            double len = 0.0;
            for (int j = 0; j < n; ++j)
                len += sums[kBest * n + j] * sums[kBest * n + j];
            len = std::sqrt(len);
            for (int j = 0; j < n; ++j)
                p[j] = sums[kBest * n + j] / len;
            std::fill(d.begin(), d.end(), 0.0);
            int m = 0;
            for (const int i : own) {
                ++m;
                for (int j = 0; j < n; ++j)
                    d[j] += rows[j][i] - p[j];
            }
            if (m > 0) {
                double sq = 0.0;
                for (double v : d)
                    sq += v * v;
                const double score = sq / (static_cast<double>(m) * m);
                if (score < bestScore) {
                    bestScore = score;
                    best = c;
                }
            }
        }
    };
    if (numTraces == 4)
        compare(std::integral_constant<int, 4>());
    else
        compare(numTraces);
    if (best >= 0) {
        used[best] = 1;
        if (ownScans)
            ownScans->assign(grouped.begin() + groupStart[best], grouped.begin() + groupStart[best + 1]);
    }
    return best;
}

void ZQCap::setSystemSSM(const float** m)
{
    for (int i = 0; i < numTraces; ++i)
        for (int j = 0; j < numTraces; ++j)
            (*sysSpecSepTable)(i, j) = m[i][j];
}

void ZQCap::specSep(const ZQdbMatrix& M)
{
    if (numTraces == 0)
        return;
    specSep(M, 0, traces[0].getNumData() - 1);
}

void ZQCap::specSep(const ZQdbMatrix& M, int from, int to)
{
    if (numTraces == 0)
        return;
    from = std::max(from, 0);
    to = std::min(to, traces[0].getNumData() - 1);
    if (numTraces == 4 && from <= to) {
        // The usual four dyes with the matrix held locally and the rows as plain arrays: each scan
        // still sums its four products in the same order, and several scans can go at a time.
        double m[4][4];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = M(r, c);
        double* x0 = &traces[0][0];
        double* x1 = &traces[1][0];
        double* x2 = &traces[2][0];
        double* x3 = &traces[3][0];
        for (int i = from; i <= to; ++i) {
            const double v[4] = {x0[i], x1[i], x2[i], x3[i]};
            double out[4];
            for (int r = 0; r < 4; ++r) {
                double sum = 0.0;
                for (int c = 0; c < 4; ++c)
                    sum += m[r][c] * v[c];
                out[r] = sum;
            }
            x0[i] = out[0];
            x1[i] = out[1];
            x2[i] = out[2];
            x3[i] = out[3];
        }
        return;
    }
    std::vector<double> v(numTraces);
    for (int i = from; i <= to; ++i) {
        for (int c = 0; c < numTraces; ++c)
            v[c] = traces[c][i];
        for (int r = 0; r < numTraces; ++r) {
            double sum = 0.0;
            for (int c = 0; c < numTraces; ++c)
                sum += M(r, c) * v[c];
            traces[r][i] = sum;
        }
    }
}

int ZQCap::specSep(double tolerance, const char* file, float** out, double acceptFactor, int useSetup1)
{
    ZQSpecSepTable T(numTraces);
    const int len = signalEndPnt - signalStartPnt;
    const int from = static_cast<int>(signalStartPnt + 0.05 * len);
    const int to = static_cast<int>(signalEndPnt - 0.45 * len);
    const int ok = useSetup1 ? T.setup1(*this, from, to, tolerance, acceptFactor, samplingRate)
                             : T.setup(*this, from, to, tolerance, acceptFactor);
    if (!ok)
        return 0;
    specSep(T);
    if (file)
        T.output(file);
    if (out)
        for (int i = 0; i < numTraces; ++i)
            for (int j = 0; j < numTraces; ++j)
                out[i][j] = static_cast<float>(T(i, j));
    return 1;
}

int ZQCap::specSep(double tolerance, double acceptFactor, float** ssm)
{
    ZQCap W(*this);
    ZQSpecSepTable D(*sysSpecSepTable);
    D.damping(0.8000001);
    W.specSep(D);
    std::vector<float> rows(numTraces * numTraces);
    std::vector<float*> r(numTraces);
    for (int i = 0; i < numTraces; ++i)
        r[i] = rows.data() + i * numTraces;
    if (!W.specSep(tolerance, nullptr, r.data(), acceptFactor, 0))
        return 0;
    // The residual matrix goes on as the floats it was handed out as.
    ZQdbMatrix R(0, numTraces - 1, 0, numTraces - 1);
    for (int i = 0; i < numTraces; ++i)
        for (int j = 0; j < numTraces; ++j)
            R(i, j) = r[i][j];
    ZQSpecSepTable S(numTraces);
    S.beProductOf(R, *sysSpecSepTable);
    if (!S.normalizeXTalkMatrix())
        return 0;
    specSep(S);
    if (ssm)
        for (int i = 0; i < numTraces; ++i)
            for (int j = 0; j < numTraces; ++j)
                ssm[i][j] = static_cast<float>(S(i, j));
    return 1;
}

double ZQCap::envelopeNormalize(int lastScan)
{
    double level = 0.0;
    for (int c = 0; c < numTraces; ++c) {
        const ZQTrace& t = traces[c];
        const int s = t.getSignalStartPnt();
        const int e = t.getSignalEndPnt();
        for (int i = s; i <= s + static_cast<int>((e - s) * 0.2); ++i)
            level = std::max(level, t[i]);
    }
    level *= 0.6;
    const double ceiling = level * 3.0000001;
    LegendreTable basis;
    basis.plannedDegree = 5;
    for (int c = 0; c < numTraces; ++c) {
        traces[c].envelopeNormalize(1, level, lastScan, 0.0, &basis);
        traces[c].envelopeNormalize(5, level, lastScan, ceiling, &basis);
    }
    return level;
}

} // namespace traceanl
