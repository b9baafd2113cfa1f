// Base caller: the annotation record's tables, copying, and its two measurements.
#include <qkcore/Annotate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qkcore {

// Keeps the results of a base calling run in tables that setters fill and getters copy out again.
// The matrix dimensions must be set before traces or current are stored, because both are clipped
// to them and are dropped while no dimensions exist. Two methods compute rather than store: one
// rates the overlap of the four lanes, the other fills the width table from the peaks of a trace.
// An index out of range is ignored, and most getters then leave the caller's variables as they
// were.
Annotate::Annotate() = default;

Annotate::Annotate(const Annotate& o)
{
    *this = o;
}

// Empties this object first, then copies group by group. A table that the source lacks is skipped
// and so stays in the emptied state left by release().
Annotate& Annotate::operator=(const Annotate& o)
{
    // Without this test, release() would wipe the source before it is copied.
    if (this == &o)
        return *this;
    release();
    m_decimBgn = o.m_decimBgn;
    m_decimEnd = o.m_decimEnd;
    m_decimPeaks = o.m_decimPeaks;
    m_reserved1 = o.m_reserved1;
    m_reserved2 = o.m_reserved2;
    m_decimWidth = o.m_decimWidth;
    m_decimDev = o.m_decimDev;
    std::memcpy(m_wzOrder, o.m_wzOrder, sizeof m_wzOrder);
    m_currFixCapacity = o.m_currFixCapacity;
    m_currFixCount = o.m_currFixCount;
    m_currFixResult = o.m_currFixResult;
    m_currFix = o.m_currFix;
    m_width = o.m_width;
    m_rows = o.m_rows;
    m_cols = o.m_cols;
    // Traces and current have meaning only with valid dimensions; otherwise they stay released and
    // m_hasCurrent stays false.
    if (m_rows >= 1 && m_cols >= 1) {
        m_hasCurrent = o.m_hasCurrent;
        m_current = o.m_current;
        m_traces = o.m_traces;
    }
    if (!o.m_wz.empty()) {
        m_wzLen = o.m_wzLen;
        m_wz = o.m_wz;
    }
    // The two spectra are compared with each other, so one alone is not carried over.
    if (!o.m_psd1.empty() && !o.m_psd2.empty()) {
        m_psdSize = o.m_psdSize;
        m_psd1 = o.m_psd1;
        m_psd2 = o.m_psd2;
    }
    m_ssDepth = o.m_ssDepth;
    m_ssQual = o.m_ssQual;
    std::copy(std::begin(o.m_ssLaneQual), std::end(o.m_ssLaneQual), m_ssLaneQual);
    std::copy(std::begin(o.m_nscnl), std::end(o.m_nscnl), m_nscnl);
    m_mob = o.m_mob;
    return *this;
}

// Empties the tables and zeroes their counts. Plain figures such as the decimation data, the
// separation quality and the m_nscnl counters keep their values.
void Annotate::release()
{
    m_currFix.clear();
    m_currFixCapacity = m_currFixCount = 0;
    m_width.clear();
    m_wz.clear();
    m_wzLen = 0;
    for (auto& t : m_traces)
        t.release();
    m_rows = m_cols = 0;
    m_current.release();
    m_hasCurrent = false;
    m_psd1.release();
    m_psd2.release();
    m_mob.clear();
}

void Annotate::recordCurrFix(long begin, long end, int newLen, int oldLen)
{
    // The capacity runs 10, 20, 40 and so on: the 11th record finds count 10 equal to capacity 10
    // and doubles it to 20.
    if (m_currFixCount >= m_currFixCapacity) {
        m_currFixCapacity = m_currFixCapacity == 0 ? 10 : m_currFixCapacity * 2;
        m_currFix.reserve(static_cast<std::size_t>(m_currFixCapacity));
    }
    m_currFix.push_back({begin, end, newLen, oldLen});
    ++m_currFixCount;
}

void Annotate::getCurrFix(int i, long& begin, long& end, int& newLen, int& oldLen) const
{
    // The caller's variables keep their old values here, so they should be initialised before the
    // call.
    if (i < 0 || i >= m_currFixCount)
        return;
    const auto& r = m_currFix[static_cast<std::size_t>(i)];
    begin = r.begin;
    end = r.end;
    newLen = r.newLen;
    oldLen = r.oldLen;
}

void Annotate::getFwhmGapBp(int i, float& fwhm, int& gap, int& position) const
{
    if (i < 0 || i >= getFwhmGapBpLen())
        return;
    const auto& e = m_width[static_cast<std::size_t>(i)];
    fwhm = e.fwhm;
    gap = e.gap;
    position = e.position;
}

void Annotate::setWZlen(int n)
{
    if (n < 0)
        n = 0;
    // An unchanged length keeps the stored entries. A new length discards them and allocates n + 2
    // zeroed ones, of which only indices 0 to n - 1 can be reached through the accessors.
    if (n != m_wzLen || m_wz.empty())
        m_wz.assign(static_cast<std::size_t>(n) + 2, {});
    m_wzLen = n;
}

void Annotate::setWZData(int i, int bgn, int end, int s0, int n0, int s1, int n1, int s2, int n2, int s3,
                         int n3)
{
    if (i < 0 || i >= m_wzLen)
        return;
    // The position of each value in the entry is a contract with getWZData(), which reads the same
    // ten slots in the same order.
    m_wz[static_cast<std::size_t>(i)] = {bgn, end, s0, n0, s1, n1, s2, n2, s3, n3};
}

void Annotate::getWZData(int i, int& bgn, int& end, int& s0, int& n0, int& s1, int& n1, int& s2, int& n2,
                         int& s3, int& n3) const
{
    if (i < 0 || i >= m_wzLen)
        return;
    const auto& z = m_wz[static_cast<std::size_t>(i)];
    bgn = z[0];
    end = z[1];
    s0 = z[2];
    n0 = z[3];
    s1 = z[4];
    n1 = z[5];
    s2 = z[6];
    n2 = z[7];
    s3 = z[8];
    n3 = z[9];
}

void Annotate::setWZOrdr(const char* order)
{
    if (!order)
        return;
    // At most six characters are taken. A shorter text is padded with zeros, and a longer one is
    // not terminated by strncpy, hence the explicit terminator in slot 6.
    std::strncpy(m_wzOrder, order, 6);
    m_wzOrder[6] = '\0';
}

void Annotate::setMtrxDim(long rows, long cols)
{
    if (rows < 1 || cols < 1)
        return;
    // Equal dimensions return early, so repeating the call does not disturb traces already stored.
    if (rows == m_rows && cols == m_cols)
        return;
    m_rows = rows;
    m_cols = cols;
    for (auto& t : m_traces)
        t.resize(rows, cols);
    // The vector is as long as the larger dimension, the same length setCurrent() uses, so the two
    // must change together.
    if (m_hasCurrent)
        m_current.resize(1, std::max(rows, cols));
}

void Annotate::getMtrxDim(long& rows, long& cols) const
{
    rows = m_rows;
    cols = m_cols;
}

void Annotate::setTraces(TraceId id, const numkit::DMatrix& m)
{
    if (id < 0 || id > 3)
        return;
    auto& t = m_traces[static_cast<std::size_t>(id)];
    // An empty trace means that no dimensions have been set yet, so there is nowhere to copy to.
    if (t.empty())
        return;
    // Only the overlap of both matrices is copied, with 1-based indices. Cells beyond a smaller
    // source keep what they held.
    const long nr = std::min(m_rows, m.rows()), nc = std::min(m_cols, m.cols());
    for (long i = 1; i <= nr; ++i)
        for (long j = 1; j <= nc; ++j)
            t[i][j] = m[i][j];
}

const numkit::DMatrix* Annotate::getTrace(TraceId id) const
{
    if (id < 0 || id > 3)
        return nullptr;
    const auto& t = m_traces[static_cast<std::size_t>(id)];
    return t.empty() ? nullptr : &t;
}

void Annotate::setCurrent(const numkit::FVector& c)
{
    // Taking the larger dimension makes the length independent of whether scan lines run along
    // rows or columns.
    const long n = std::max(m_rows, m_cols);
    if (n < 1)
        return;
    if (!m_hasCurrent) {
        m_current.resize(1, n);
        m_hasCurrent = true;
    }
    // Copies the overlap of 1..n with the source's own bounds. A source covering 5..20 with n = 10
    // sets only 5..10.
    const long upto = std::min(n, c.hi());
    for (long i = std::max(1L, c.lo()); i <= upto; ++i)
        m_current[i] = c[i];
}

void Annotate::setSpecSepQual(float overall, const float lanes[4])
{
    m_ssQual = overall;
    std::copy(lanes, lanes + 4, m_ssLaneQual);
}

void Annotate::getSpecSepQual(float& overall, float lanes[4]) const
{
    overall = m_ssQual;
    std::copy(m_ssLaneQual, m_ssLaneQual + 4, lanes);
}

// Takes the matrix over by move, so the caller should not rely on its contents afterwards.
// m_psdSize is not touched here.
void Annotate::setPsd1(numkit::DMatrix&& m)
{
    m_psd1 = std::move(m);
}
void Annotate::setPsd2(numkit::DMatrix&& m)
{
    m_psd2 = std::move(m);
}

const numkit::DMatrix* Annotate::getPsd1(int& n) const
{
    // A size of 1024 gives 513 points. The count is written even when the result is null, so test
    // the pointer and not n.
    n = m_psdSize / 2 + 1;
    return m_psd1.empty() ? nullptr : &m_psd1;
}

const numkit::DMatrix* Annotate::getPsd2(int& n) const
{
    n = m_psdSize / 2 + 1;
    return m_psd2.empty() ? nullptr : &m_psd2;
}

void Annotate::setDecimData(int bgn, int end, int peaks, float meanWidth, float widthDev)
{
    m_decimBgn = bgn;
    m_decimEnd = end;
    m_decimPeaks = peaks;
    m_decimWidth = meanWidth;
    m_decimDev = widthDev;
}

void Annotate::getDecimData(int& bgn, int& end, int& peaks, float& meanWidth, float& widthDev) const
{
    bgn = m_decimBgn;
    end = m_decimEnd;
    peaks = m_decimPeaks;
    meanWidth = m_decimWidth;
    widthDev = m_decimDev;
}

void Annotate::setNScnl(TAxisChg k, int n)
{
    if (k >= 0 && k <= 7)
        m_nscnl[k] = n;
}

void Annotate::getNScnl(TAxisChg k, int& n) const
{
    // Unlike the indexed getters above, an unknown index writes 0 instead of leaving the variable
    // alone.
    n = (k >= 0 && k <= 7) ? m_nscnl[k] : 0;
}

void Annotate::setMobTbl(std::span<const MobCtrlTbl> table, int n)
{
    // Clearing comes first, so a count of 0 or less empties the table.
    m_mob.clear();
    if (n <= 0)
        return;
    // The count is limited to the entries the span really holds, so an n that is too large cannot
    // read past it.
    const std::size_t count = std::min(static_cast<std::size_t>(n), table.size());
    m_mob.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(count));
}

void Annotate::getMobTblEntry(int i, MobCtrlTbl& e) const
{
    if (i < 0 || i >= getMobTblLen())
        return;
    e = m_mob[static_cast<std::size_t>(i)];
}

// Rates how much the lanes overlap. For each lane it picks one representative row where that lane
// dominates, scales the row so the lane's own value is 1, and sums the squared dot products
// between the four patterns. If each picked row is nonzero in its own lane only, the quality is 0;
// larger values mean more overlap.
void Annotate::qualifySST(const numkit::DMatrix& trace, int bgn, int end)
{
    struct Rec {
        double top;
        int lane;
        double second;
        double ratio;
        int row;
    };
    // Failure is reported as an overall value of 9.99, the square root of 99.8001. The per-lane
    // values are not touched and may stem from an earlier call.
    auto fail = [this] { m_ssQual = static_cast<float>(std::sqrt(99.8001)); };
    if (trace.cols() < 4 || bgn < 1)
        return fail();
    // The row at end is excluded and at most 1000 rows are used: bgn 1 and end 5001 examine rows 1
    // to 1000. The next line cuts this to the rows present.
    int n = std::min(end - bgn, 1000);
    n = std::min<long>(n, trace.rows() - bgn + 1);
    if (n <= 0)
        return fail();

    std::vector<Rec> recs;
    recs.reserve(static_cast<std::size_t>(n));
    for (int r = bgn; r < bgn + n; ++r) {
        // The runner-up starts far below real data, so the first lower value replaces it. On a tie
        // the lower lane number stays dominant.
        Rec rec{trace[r][1], 1, -1.0e300, 0.0, r};
        for (int l = 2; l <= 4; ++l) {
            const double v = trace[r][l];
            if (v > rec.top) {
                rec.second = rec.top;
                rec.top = v;
                rec.lane = l;
            } else if (v > rec.second) {
                rec.second = v;
            }
        }
        // A runner-up at or below zero would give a meaningless ratio, so a fixed 10 stands in.
        rec.ratio = rec.second > 0 ? rec.top / rec.second : 10.0;
        recs.push_back(rec);
    }
    // Groups the records by lane with rising height, which lets the loop below cut out each lane
    // as one block with its tallest rows last.
    std::sort(recs.begin(), recs.end(),
              [](const Rec& a, const Rec& b) { return a.lane != b.lane ? a.lane < b.lane : a.top < b.top; });

    double pattern[4][4];
    for (int lane = 1; lane <= 4; ++lane) {
        auto first = std::find_if(recs.begin(), recs.end(), [&](const Rec& r) { return r.lane == lane; });
        // A lane that dominates no row has no pattern to compare.
        if (first == recs.end())
            return fail();
        auto stop = std::find_if(first, recs.end(), [&](const Rec& r) { return r.lane != lane; });
        const long count = stop - first;
        const long last = count - 1;
        // Keeps roughly the tallest fifth: 100 records give indices 79 to 99, so 21 entries. The
        // pick is then index 21 * 75 / 100 = 15 by rising ratio, a clear row but not the most
        // extreme one.
        std::vector<Rec> top(first + (last - count / 5), stop);
        std::sort(top.begin(), top.end(), [](const Rec& a, const Rec& b) { return a.ratio < b.ratio; });
        const auto& pick = top[static_cast<std::size_t>(top.size() * 75 / 100)];
        const double d = trace[pick.row][lane];
        if (d == 0.0)
            return fail();
        for (int j = 0; j < 4; ++j)
            pattern[lane - 1][j] = trace[pick.row][j + 1] / d;
    }
    double total = 0;
    for (int i = 0; i < 4; ++i) {
        double s = 0;
        for (int j = 0; j < 4; ++j) {
            if (j == i)
                continue;
            double dot = 0;
            for (int k = 0; k < 4; ++k)
                dot += pattern[i][k] * pattern[j][k];
            // Squaring makes negative and positive overlap count alike. Each pair of lanes enters
            // the total twice, once from either side.
            s += dot * dot;
        }
        m_ssLaneQual[i] = static_cast<float>(std::sqrt(s));
        total += s;
    }
    m_ssQual = static_cast<float>(std::sqrt(total));
}

// Fills m_width with one entry per peak, ordered by row. Peaks are found lane by lane above a
// local threshold, measured at half height, then averaged over neighbouring peaks. Unusable input
// leaves the table empty, since it is cleared first.
void Annotate::measRawRes(const numkit::DMatrix& trace, int bgn, int end)
{
    constexpr int W = 100;
    m_width.clear();
    if (trace.cols() < 4 || bgn < 1)
        return;
    end = static_cast<int>(std::min<long>(end, trace.rows()));
    // The threshold needs a full window on each side of at least one scan line.
    if (end - bgn < 2 * W)
        return;
    auto at = [&](int r) { return static_cast<std::size_t>(r - bgn); };
    std::vector<double> m(at(end) + 1), t(at(end) + 1, 0.0);
    for (int r = bgn; r <= end; ++r)
        m[at(r)] = std::max({trace[r][1], trace[r][2], trace[r][3], trace[r][4]});
    double runMax = 0;
    int runAt = -1;
    for (int r = bgn + W; r <= end - W; ++r) {
        // Sliding maximum over r - W to r + W. The window is rescanned only when the old maximum
        // has dropped out; otherwise just the entering row can beat it. Using >= keeps the latest
        // of equal maxima, which stays in the window longest.
        if (runAt < r - W) {
            runAt = r - W;
            for (int j = r - W; j <= r + W; ++j)
                if (j == r - W || m[at(j)] >= runMax) {
                    runMax = m[at(j)];
                    runAt = j;
                }
        } else if (m[at(r + W)] >= runMax) {
            runMax = m[at(r + W)];
            runAt = r + W;
        }
        // A peak must rise above one sixth of the local maximum: a maximum of 600 gives a
        // threshold of 100.
        t[at(r)] = runMax / 6.0;
    }
    // Rows near either end have no full window and borrow the nearest computed threshold. The
    // outermost two rows keep 0, which is harmless as the peak search never tests them.
    for (int k = 1; k <= W - 1; ++k) {
        t[at(bgn + k)] = t[at(bgn + W)];
        t[at(end - k)] = t[at(end - W)];
    }

    struct Peak {
        int row, lane, left, right, width;
    };
    std::vector<Peak> peaks;
    for (int lane = 1; lane <= 4 && static_cast<int>(peaks.size()) < end; ++lane) {
        for (int r = bgn + 1; r < end && static_cast<int>(peaks.size()) < end;) {
            const double v = trace[r][lane];
            // Both comparisons with the neighbours are strict, so a flat top of two equal rows is
            // not taken as a peak.
            if (!(v > t[at(r)] && v > trace[r - 1][lane] && v > trace[r + 1][lane])) {
                ++r;
                continue;
            }
            // Each flank is walked outwards until the trace drops below the peak's threshold or
            // stops falling; the row where that happens is the boundary.
            int left = bgn + 1;
            for (int j = r - 1; j >= bgn + 1; --j)
                if (t[at(r)] > trace[j][lane] || trace[j][lane] >= trace[j + 1][lane]) {
                    left = j;
                    break;
                }
            int right = end - 1;
            for (int j = r + 1; j <= end - 1; ++j)
                if (t[at(r)] > trace[j][lane] || trace[j][lane] >= trace[j - 1][lane]) {
                    right = j;
                    break;
                }
            peaks.push_back({r, lane, left, right, 0});
            // The search resumes behind the right flank, so the flanks just walked are not
            // examined again.
            r = right + 1;
        }
    }
    // A stable sort keeps lane order for peaks that share a row.
    std::stable_sort(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.row < b.row; });
    for (auto& p : peaks) {
        // The width count may reach twice as far as the flank: a peak at 100 with left edge 90 is
        // followed down to row 80 at most.
        const int lo = std::max(2 * p.left - p.row, bgn), hi = std::min(2 * p.right - p.row, end);
        const double half = trace[p.row][p.lane] / 2;
        // Counting starts at 2, so three qualifying rows on each side give a width of 8. A row
        // qualifies while the trace does not rise and stays above half height.
        int count = 2;
        for (int j = p.row - 1; j >= lo; --j) {
            const double v = trace[j][p.lane];
            if (!(v <= trace[j + 1][p.lane] && v > half))
                break;
            ++count;
        }
        for (int j = p.row + 1; j <= hi; ++j) {
            const double v = trace[j][p.lane];
            if (!(v <= trace[j - 1][p.lane] && v > half))
                break;
            ++count;
        }
        p.width = count;
    }
    const int n = static_cast<int>(peaks.size());
    m_width.reserve(peaks.size());
    for (int i = 1; i <= n; ++i) {
        // Up to eleven peaks are averaged, fewer at the ends: with 20 peaks, the first entry uses
        // peaks 1 to 6. Peak numbers are 1-based here, hence the - 1 on each access.
        const int a = std::max(i - 5, 1), b = std::min(i + 5, n);
        double sum = 0;
        int nz = 0;
        for (int k = a; k <= b; ++k)
            if (peaks[static_cast<std::size_t>(k - 1)].width != 0) {
                sum += peaks[static_cast<std::size_t>(k - 1)].width;
                ++nz;
            }
        // The gap is the row distance between the outer peaks divided by the intervals between
        // them: 11 peaks spanning 120 rows give 12.
        WidthEntry e{};
        e.fwhm = nz ? static_cast<float>(sum / nz) : 0.0f;
        // A window with fewer than two measured peaks has no spacing to report.
        e.gap = nz > 1 ? static_cast<int>(
                             std::lround(static_cast<double>(peaks[static_cast<std::size_t>(b - 1)].row -
                                                             peaks[static_cast<std::size_t>(a - 1)].row) /
                                         (nz - 1)))
                       : 0;
        e.position = peaks[static_cast<std::size_t>(i - 1)].row;
        m_width.push_back(e);
    }
}

} // namespace qkcore
