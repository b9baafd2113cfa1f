// Base caller: editing of the reader output: per-base qualities, then the clip points, the longest
// stretch whose moving-average quality stays above a threshold, picked over several window widths
// and thresholds by a weighted length.
#include <numkit/Fft.h>
#include <qkcore/Complex.h>
#include <qkcore/RdrOut.h>
#include <qkcore/SW.h>
#include <qkcore/bandqual.h>

#include <cstring>
#include <string>
#include <vector>

namespace qkcore {

using numkit::DVector;

namespace {

// Chooses the part of a read worth keeping and reports on it. Edit has the bands rated, then
// pickcuts tries every pairing of these window widths and thresholds through cutoff, which finds
// the longest stretch of good moving average by Fourier convolution. The best-scoring stretch is
// kept in m_qc, and its start may be moved past a match to a reference sequence. avgqual and
// percentN read that stretch, so they are meaningful only after Edit.
constexpr int kWidths[5] = {7, 9, 11, 13, 15};
constexpr float kThresh[7] = {0.74f, 0.75f, 0.76f, 0.77f, 0.78f, 0.79f, 0.80f};
// Rows follow kWidths and columns kThresh. Weights grow with the threshold and shrink with the
// width: 500 bases at width 7 score 447 at 0.74 but 486 at 0.80.
constexpr float kWght[5][7] = {
    {0.8944f, 0.9076f, 0.9208f, 0.9340f, 0.9472f, 0.9604f, 0.9736f},
    {0.8755f, 0.8885f, 0.9014f, 0.9143f, 0.9272f, 0.9401f, 0.9530f},
    {0.8567f, 0.8693f, 0.8819f, 0.8946f, 0.9072f, 0.9199f, 0.9325f},
    {0.8378f, 0.8501f, 0.8625f, 0.8749f, 0.8872f, 0.8996f, 0.9119f},
    {0.8189f, 0.8310f, 0.8430f, 0.8551f, 0.8672f, 0.8793f, 0.8914f},
};

} // namespace

// Arrays hold N complex numbers, 1-based and interleaved, with base k's real part at 2k - 1. N is
// a power of two no smaller than n, as the transform needs.
struct RdrOut::CutWork {
    int n = 0;
    int N = 1;
    DVector qual, thr, st;
    // Per window width: the window's transform and the qualities' moving average, which every
    // threshold shares.
    DVector filt[5], sq[5];
    bool ready[5] = {false, false, false, false, false};
    std::vector<int> rise, fall;
};

void RdrOut::Edit(const char* ref)
{
    // The ratings must be in place before pickcuts reads them.
    bandqual(m_bands);
    pickcuts(ref);
    m_qc.stopTimer();
}

void RdrOut::pickcuts(const char* ref)
{
    CutWork w;
    w.n = m_bands.len();
    if (w.n < 1)
        return;
    // Doubling rather than a logarithm: exact for every n.
    while (w.N < w.n)
        w.N *= 2;
    const int N = w.N;
    for (DVector* v : {&w.qual, &w.thr, &w.st})
        if (!v->tryResize(1, 2 * N))
            return;
    w.rise.resize(static_cast<std::size_t>(w.n));
    w.fall.resize(static_cast<std::size_t>(w.n));
    for (int k = 1; k <= 2 * N; ++k)
        w.qual[k] = 0;
    for (int k = 1; k <= w.n; ++k)
        w.qual[2 * k - 1] = m_bands.qual(k - 1);
    numkit::fft(w.qual, N, 1);
    int best = 0;
    for (int t = 0; t < 7; ++t) {
        for (int k = 1; k <= 2 * N; ++k)
            w.thr[k] = 0;
        // The threshold is laid out like the qualities, zero beyond base n, so both averages sag
        // alike near the padding. With enough padding, base 1 at width 7 is held to 4/7 of the
        // threshold and is not penalised for its missing neighbours.
        for (int k = 1; k <= w.n; ++k)
            w.thr[2 * k - 1] = kThresh[t];
        numkit::fft(w.thr, N, 1);
        for (int f = 0; f < 5; ++f) {
            SSNODE node;
            node.thresh(kThresh[t]);
            cutoff(f, node, w);
            const int score = static_cast<int>(static_cast<float>(node.rdlen()) * kWght[f][t]);
            // Only a higher score replaces the best, so a tie keeps the lower threshold, or the
            // narrower width within one threshold.
            if (score > best) {
                best = score;
                m_qc.cutdata(node);
            }
        }
    }
    if (!ref)
        return;
    SSNODE& cut = m_qc.cutdata();
    // The reference is looked for only near the start, in at most twice its length of calls.
    const int L = std::min(2 * static_cast<int>(std::strlen(ref)), w.n);
    if (cut.start() >= L)
        return;
    std::string text;
    for (int i = 0; i < L; ++i)
        text += m_bands.call(i);
    const SW sw(ref, text.c_str());
    if (cut.start() < sw.hcoord() && sw.hout()) {
        const int c = static_cast<int>(std::strlen(sw.hout()));
        // Demands a score above twice the root of the aligned length: at length 16 a score of 9
        // passes (81 / 16) and 8 does not.
        if (c >= 4 && sw.score() * sw.score() / c > 4) {
            // The old start is saved before the next line overwrites it.
            cut.SWold(cut.start());
            cut.start(sw.hcoord() + 1);
        }
    }
}

void RdrOut::cutoff(int f, SSNODE& node, CutWork& w) const
{
    const int F = kWidths[f];
    node.fltwid(F);
    const int N = w.N, n = w.n;
    // A window wider than the transform cannot be laid out, so the node gets its width but no
    // stretch.
    if (F > N)
        return;
    DVector& filt = w.filt[f];
    DVector& sq = w.sq[f];
    if (!w.ready[f]) {
        if (!filt.tryResize(1, 2 * N) || !sq.tryResize(1, 2 * N))
            return;
        for (int k = 1; k <= 2 * N; ++k)
            filt[k] = 0;
        for (int k = 1; k <= (F + 1) / 2; ++k)
            filt[2 * k - 1] = 1.0 / F;
        // The window's left half wraps to the end of the array, which centres the average on its
        // base instead of delaying it.
        for (int k = N - (F - 1) / 2 + 1; k <= N; ++k)
            filt[2 * k - 1] = 1.0 / F;
        numkit::fft(filt, N, 1);
        dCMul(w.qual, filt, sq, N);
        numkit::fft(sq, N, -1);
        w.ready[f] = true;
    }
    dCMul(w.thr, filt, w.st, N);
    numkit::fft(w.st, N, -1);
    int ones = 0, nr = 0, nf = 0, prev = 0;
    for (int k = 1; k <= n; ++k) {
        // Both sides went through the same transforms, so any common scale factor cancels in the
        // comparison.
        const int flag = sq[2 * k - 1] >= w.st[2 * k - 1] ? 1 : 0;
        ones += flag;
        // An edge is stored as the last base before the change: flags 0, 0, 1, 1 store a rise of
        // 2, and a fall is the final base of its stretch.
        if (k >= 2 && flag != prev)
            (flag ? w.rise[static_cast<std::size_t>(nr++)] : w.fall[static_cast<std::size_t>(nf++)]) = k - 1;
        prev = flag;
    }
    if (ones == 0)
        return;
    // Tested first because a read that is good throughout has no edges, and the branches below
    // read one.
    if (ones == n) {
        node.start(1);
        node.finish(n);
    } else if (nr == 0) {
        node.start(1);
        node.finish(w.fall[0]);
    } else if (nf == 0) {
        node.start(w.rise[0] + 1);
        node.finish(n);
    } else {
        std::vector<int> starts, ends;
        if (w.fall[0] < w.rise[0])
            starts.push_back(1);
        starts.insert(starts.end(), w.rise.begin(), w.rise.begin() + nr);
        ends.assign(w.fall.begin(), w.fall.begin() + nf);
        // A rise with no fall after it runs to the last base, so starts and ends pair up one to
        // one.
        if (w.fall[static_cast<std::size_t>(nf - 1)] < w.rise[static_cast<std::size_t>(nr - 1)])
            ends.push_back(n);
        int bestLen = 0;
        const std::size_t m = std::min(starts.size(), ends.size());
        for (std::size_t i = 0; i < m; ++i)
            if (ends[i] - starts[i] > bestLen) {
                bestLen = ends[i] - starts[i];
                node.start(starts[i]);
                node.finish(ends[i]);
            }
    }
}

int RdrOut::avgqual() const
{
    const SSNODE& c = m_qc.cutdata();
    const int s = c.start(), f = std::min(c.finish(), m_bands.len());
    // Without a stretch there is nothing to average, and this also prevents a division by zero.
    if (s < 1 || f < s)
        return 0;
    long sum = 0;
    for (int i = s; i <= f; ++i)
        sum += static_cast<int>(m_bands.qual(i - 1) * 100);
    return static_cast<int>(static_cast<double>(sum) / (f - s + 1) + 0.5);
}

int RdrOut::percentN() const
{
    const SSNODE& c = m_qc.cutdata();
    const int s = c.start(), f = std::min(c.finish(), m_bands.len());
    if (s < 1 || f < s)
        return 0;
    // The fifth entry of the lane order is the symbol for an uncalled base, with '-' when none is
    // set.
    const char uncalled = m_lnordr[4] ? m_lnordr[4] : '-';
    int count = 0;
    for (int i = s; i <= f; ++i)
        count += m_bands.call(i - 1) == uncalled;
    // Rounded to the nearest whole percent: 3 uncalled in 200 is 1.5 and returns 2.
    return static_cast<int>(count * 100.0 / (f - s + 1) + 0.5);
}

} // namespace qkcore
