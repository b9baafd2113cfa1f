// Base caller: the spine of a run: preprocessing, then overlapping 2048-line segments, each read
// twice (once to measure its band spacing, once to call it) and poured into the reader output.
#include <qkcore/ClassicRand.h>
#include <qkcore/Mobility.h>
#include <qkcore/RdrOut.h>
#include <qkcore/SegRead.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

namespace qkcore {

namespace {

// Calls a trace segment by segment: nfeeder preprocesses it, readSegments walks the starts that
// segmentStarts lays out, and nreader makes one read of one segment. A single SegRead carries the
// state: iS1 tells nreader where to copy from, fBandSpace follows the mode 1 read and out.add the
// mode 2 read. The spacing S decides the bandwidth F of the next read, so these calls must keep
// their order. One ClassicRand serves both the padding and the mobility search, so an extra draw
// changes all later ones.
constexpr int kSeg = 2048;
constexpr int kStep = 1900;
constexpr int kMaxPasses = 12;
constexpr int kMobilityLines = 750;
constexpr std::uint32_t kMicroBurst = 0x4;
constexpr std::uint32_t kStrongRun = 0x8;
// A short segment's tail is filled from its spread; fewer rows than the blend reads cannot be filled.
constexpr int kMinValid = 10;

} // namespace

void randPadd(numkit::DMatrix& m, int rows, int cols, ClassicRand& rng)
{
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            m[i][j] = rng.drand48();
}

// Sums and counts, per lane, the distances between neighbouring peaks that lie closer than the
// expected spacing. Lines past the end or outside the matrix read as 0.
void Wvfm::microBursts(int sums[4], int counts[4]) const
{
    std::vector<double> A(1001);
    const int avail = m_endi - m_bgni + 1;
    for (int l = 1; l <= 4; ++l) {
        sums[l - 1] = counts[l - 1] = 0;
        for (int j = 1; j <= 1000; ++j) {
            const int r = m_bgni + j - 1;
            A[static_cast<std::size_t>(j)] = j <= avail && r >= 1 && r <= m_rows ? m_pm[r][l] : 0.0;
        }
        double P = A[100], T = 0;
        // Smooths 1-2-1 in place: P keeps the raw previous value because A[j - 1] is already
        // overwritten. T climbs a third of the way towards each smoothed value above it, so one
        // spike cannot set the threshold alone: from 30, a value of 90 lifts it to 50.
        for (int j = 101; j <= 999; ++j) {
            const double cur = A[static_cast<std::size_t>(j)];
            A[static_cast<std::size_t>(j)] = (P + A[static_cast<std::size_t>(j + 1)]) / 4 + cur / 2;
            P = cur;
            if (A[static_cast<std::size_t>(j)] > T)
                T = (2 * T + A[static_cast<std::size_t>(j)]) / 3;
        }
        T /= 2;
        int last = 1;
        for (int j = 100; j <= 999; ++j) {
            const double a = A[static_cast<std::size_t>(j)];
            if (a > T && A[static_cast<std::size_t>(j - 1)] < a && a > A[static_cast<std::size_t>(j + 1)]) {
                // With m_peakSpacing 12, distances 3 to 10 count. last moves on even when a
                // distance does not count, so the next one starts from this peak.
                const int d = j - last;
                if (d > 2 && d < m_peakSpacing - 1) {
                    sums[l - 1] += d;
                    ++counts[l - 1];
                }
                last = j;
            }
        }
    }
}

// Works on a copy of the segment at rd.iS1() and returns the result of nrefine, or 0 if an earlier
// step fails; running out of memory also sets m_status.
int Wvfm::nreader(int fbw, int mode, SegRead& rd, int pass, TestOptions& opt, ClassicRand& rng)
{
    try {
        Wvfm W(kSeg, 4, m_lnordr, m_ds, m_method);
        if (W.status() != STS_INITD)
            return 0;
        W.peakSpacing(m_peakSpacing);
        const int s0 = rd.iS1();
        const int last = s0 + kSeg - 1;
        if (s0 < 1)
            return 0;
        int V = kSeg;
        if (last <= m_endi) {
            for (int r = 0; r < kSeg; ++r) {
                for (int l = 1; l <= 4; ++l)
                    W.m_pm[r + 1][l] = m_pm[s0 + r][l];
                W.setCurr(r + 1, getCurr(s0 + r));
            }
        } else {
            // V real lines and M filled ones make up kSeg: a segment starting at 4001 in a trace
            // ending at 5000 has V = 1000 and M = 1048.
            const int M = last - m_endi;
            V = m_endi - s0 + 1;
            if (V < kMinValid)
                return 0;
            numkit::DMatrix R;
            if (!R.tryResize(M + 10, 1)) {
                m_status = STS_NO_MEM;
                return 0;
            }
            randPadd(R, M + 10, 1, rng);
            // V is at least 10, so K is at least 1. For V = 1000 it is 50, and D runs from the
            // 50th to the 950th smallest value, so a few extreme lines cannot stretch it.
            const int K = static_cast<int>(std::lround(V / 20.0));
            for (int r = 1; r <= V; ++r)
                W.setCurr(r, getCurr(s0 + r - 1));
            std::vector<double> work(static_cast<std::size_t>(V) + 1);
            for (int l = 1; l <= 4; ++l) {
                for (int r = 1; r <= V; ++r)
                    work[static_cast<std::size_t>(r)] = W.m_pm[r][l] = m_pm[s0 + r - 1][l];
                // Only the K-th and (V-K)-th smallest of rows 1..V are read: selected rather than
                // sorted, they are the same values (K = 0 reads the unused row 0, as before).
                const auto first = work.begin() + 1;
                const auto lowAt = work.begin() + K, highAt = work.begin() + (V - K);
                if (K >= 1)
                    std::nth_element(first, lowAt, work.end());
                if (highAt > lowAt && highAt >= first)
                    std::nth_element(K >= 1 ? lowAt + 1 : first, highAt, work.end());
                const double D = *highAt - *lowAt;
                for (int i = 1; i <= 10; ++i) {
                    const double a = W.m_pm[V - (10 - i)][l];
                    const double w1 = (std::cos(i * std::numbers::pi / 10) + 1) / 2;
                    const double w2 = (std::cos(i * std::numbers::pi / 10 + std::numbers::pi) + 1) / 2;
                    W.m_pm[i][l] = w1 * a + w2 * D * R[i][1];
                }
                for (int r = 1; r <= M; ++r)
                    W.m_pm[V + r][l] = D * R[r + 10][1];
            }
        }
        // Copied before blindeconv gets W, because xtranorm and measSNR take the segment as it was
        // filled.
        const Wvfm C(W);
        rd.blindeconv(W, fbw, opt);
        if (rd.xtranorm(W, C, V, mode, opt, rng) != 1)
            return 0;

        const ShftVect& sv = rd.nsv();
        const int ms = std::max<int>(0, sv.maxshft());
        // The ms extra lines make room for the lane moved furthest down: with a shift of 3, row 1
        // of W lands on row 4. Rows that a negative shift puts before row 1 are dropped.
        Wvfm Z(ms + kSeg, 4, m_lnordr, m_ds, m_method);
        if (Z.status() != STS_INITD)
            return 0;
        Z.ssm(&m_ssm[0][0], 0);
        Z.peakSpacing(m_peakSpacing);
        for (int l = 1; l <= 4; ++l) {
            const int s = sv.s(l);
            for (int r = 1; r <= kSeg; ++r)
                if (s + r >= 1 && s + r <= Z.rows())
                    Z.m_pm[s + r][l] = W.m_pm[r][l];
        }
        for (int r = 1; r <= Z.rows(); ++r)
            Z.setCurr(r, W.getCurr(std::min(r, kSeg)));
        if (mode & 2)
            Z.endi(V + ms);
        numkit::IMatrix table;
        const bool withTable = (mode & 2) && pass == 1;
        // Mobility reads its section from bgni when built, and apply writes it back from bgni
        // again. The moved start must therefore stay until apply is done, or the warped section
        // would land on other lines than it came from.
        if (pass == 1) {
            const int b = Z.bgni();
            Z.bgni(ms + 1);
            Mobility mob(Z, kMobilityLines);
            mob.search(rng);
            if (withTable) {
                table.resize(4, kMobilityLines);
                for (int l = 1; l <= 4; ++l)
                    for (int c = 1; c <= kMobilityLines; ++c)
                        table[l][c] = 0;
                mob.apply(&table);
            } else {
                mob.apply();
            }
            Z.bgni(b);
        }
        rd.wvfm(Z);
        rd.wvfm()->envelope(ShftVect());
        const int r = rd.nrefine(m_lnordr, fbw, V, mode, pass, opt);
        if (r == 1 && (mode & 2))
            rd.measSNR(C, kMobilityLines, withTable ? &table : nullptr);
        return r;
    } catch (const std::bad_alloc&) {
        m_status = STS_NO_MEM;
        return 0;
    }
}

int Wvfm::nfeeder(RdrOut& out, TestOptions& opt, int verbose)
{
    // A trace of no known source has no rate or spacing rules to be read by: it is not called.
    if (m_ds == UNKNOWN)
        return 0;
    out.qualctrl().startTimer();
    if (preproc(opt) != 1) {
        if (verbose)
            std::fprintf(stderr, "preproc() failed: status=%s\n", errmsg());
        return 0;
    }
    if (verbose == -99)
        return 1;

    return readSegments(out, opt, verbose);
}

std::vector<int> segmentStarts(int bgni, int endi)
{
    const int N = endi - bgni + 1;
    int passes = N < kSeg ? 1 : static_cast<int>(std::ceil((N - kSeg) / static_cast<double>(kStep))) + 1;
    passes = std::min(passes, kMaxPasses);
    std::vector<int> starts(static_cast<std::size_t>(passes));
    int X = bgni;
    for (int& s : starts) {
        s = X;
        X += kStep;
        if (X + kSeg >= endi)
            X = endi - kSeg;
    }
    return starts;
}

int Wvfm::readSegments(RdrOut& out, TestOptions& opt, int verbose)
{
    // Every run draws the same numbers for the same trace, and no run shares a generator.
    ClassicRand rng(0);
    out.iS1(m_bgni);
    const std::vector<int> starts = segmentStarts(m_bgni, m_endi);
    const int passes = static_cast<int>(starts.size());
    std::unique_ptr<SegRead> reader;
    try {
        reader = std::make_unique<SegRead>(m_bgni, m_ds == FLUOR ? 1 : 0);
    } catch (const std::bad_alloc&) {
        m_status = STS_NO_MEM;
        return 0;
    }
    if (!reader->zvm()) {
        m_status = STS_NO_MEM;
        return 0;
    }
    SegRead& rd = *reader;
    int S = m_peakSpacing;
    int burstF = 0, burst = 0;
    if (opt.has(kMicroBurst)) {
        int sums[4], counts[4];
        microBursts(sums, counts);
        int ts = 0, tc = 0;
        for (int l = 0; l < 4; ++l) {
            ts += sums[l];
            tc += counts[l];
        }
        // Rounds the mean distance to the nearest line in integers: 51 over 6 distances gives (6 +
        // 102) / 12 = 9.
        if (tc > 0)
            S = (tc + 2 * ts) / (2 * tc);
        rd.fbwlut(S, burstF);
        burst = 1;
    }
    int F = 0;
    rd.fbwlut(S, F);

    int result = 1;
    for (int p = 1; p <= passes; ++p) {
        const bool say = verbose && p == 1;
        if (p == 3)
            opt.bits &= ~kStrongRun;
        if (nreader(F, 1, rd, p, opt, rng) != 1) {
            if (say)
                std::fprintf(stderr, "nreader(0x01) failed, passNr=%d\n", p);
            // Only a failed first pass fails the run; after that, the passes already added stand.
            result = p == 1 ? 0 : 1;
            break;
        }
        if (rd.fBandSpace(S) != 1) {
            if (say)
                std::fprintf(stderr, "fBandSpace() failed, passNr=%d\n", p);
            result = p == 1 ? 0 : 1;
            break;
        }
        // Index p - 2 is the previous pass, counted from 0. Its spacing is a lower bound for S on
        // pass 2, and for VAd4 on later passes too.
        if (p > 1) {
            const int B = out.qualctrl().bspac(p - 2);
            if (p == 2 || m_ds == VAd4)
                S = std::max(S, B);
        }
        rd.fbwlut(S, F);
        // The burst bandwidth is used only while it is wider than the measured one. Otherwise the
        // option is cleared, which ends the micro-burst handling for the remaining passes.
        if (opt.has(kMicroBurst)) {
            if (burst == 1 && burstF > F)
                F = burstF;
            else
                opt.bits &= ~kMicroBurst;
        }
        if (nreader(F, 2, rd, p, opt, rng) != 1) {
            if (say)
                std::fprintf(stderr, "nreader(0x02) failed, passNr=%d\n", p);
            result = p == 1 ? 0 : 1;
            break;
        }
        if (out.add(p, F, S, rd) != 1) {
            if (say)
                std::fprintf(stderr, "output.add() failed,passNr=%d\n", p);
            break;
        }
        if (opt.has(kMicroBurst)) {
            // The micro-burst bandwidth carries on only from the first pass into a window pulled back
            // to the trace's end.
            const bool pulledBack = rd.iS1() + kStep + kSeg >= m_endi;
            burst = pulledBack && p == 1 ? 1 : 0;
        }
        if (p < passes)
            rd.iS1(starts[static_cast<std::size_t>(p)]);
    }
    // The loop is left by break, never by return, so the timer stops and the output waveform gets
    // its settings even after a failed pass.
    out.qualctrl().stopTimer();

    Wvfm& o = out.wvfm();
    o.ssm(&m_ssm[0][0], m_deriveSsm);
    o.ispec(m_ispec);
    o.m_annotation = m_annotation;
    o.m_annotation.setNScnl(Annotate::TAX_READER, o.rows());
    o.annotate(m_annotate);
    o.m_rawBgn = m_rawBgn;
    o.m_rawEnd = m_rawEnd;
    return result;
}

} // namespace qkcore
