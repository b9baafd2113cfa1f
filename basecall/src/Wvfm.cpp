// Base caller: the waveform's construction, copying, envelope, sorting, appending and printing.
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace qkcore {
namespace {

// One row per status code: its name, the major and minor numbers reported to callers, and the
// message.
struct StatusInfo {
    const char* name;
    int major, minor;
    const char* text;
};

constexpr const char* kArchaic = "Archaic class access (circa 1996)";
constexpr const char* kNoAngle = "Angle Algorithm and error code no longer used";

// Indexed directly by m_status, so the rows must stay in the numeric order of the codes; a new
// code needs its row at the matching place.
const StatusInfo kStatus[] = {
    {"STS_UNINITD", 1, 0, "Class Wvfm uninitialized"},
    {"STS_INITD", 0, 0, "No problem(s)"},
    {"STS_NO_MEM", 2, 0, "Insufficient memory"},
    {"STS_NO_SIZE", 6, 0, kArchaic},
    {"STS_NO_PARMF", 6, 1, kArchaic},
    {"STS_NO_DATAF", 6, 2, kArchaic},
    {"STS_SCNL_RD_FAIL", 6, 3, kArchaic},
    {"STS_CORRUPT", 3, 2, "Class Wvfm is corrupt"},
    {"STS_NO_LNORD", 6, 4, kArchaic},
    {"STS_IFILE_UN", 6, 5, kArchaic},
    {"STS_NO_PEAKS", 3, 0, "No peaks found during sample rate conversion test"},
    {"STS_BOGUS_BGN_OR_END", 3, 1, "Start/Stop point detection inconclusive"},
    {"STS_SST_FAILURE", 4, 0, "Failed to derive spec separation matrix"},
    {"STS_SST_FEWPEAKS", 4, 1, "Too few peaks to derive spec separation matrix"},
    {"STS_SST_SINGULAR", 4, 2, "Singular cross talk matrix derived"},
    {"STS_SST_FEWBINS", 4, 3, kNoAngle},
    {"STS_SST_EMPTYBIN", 4, 4, kNoAngle},
    {"STS_SST_BADMTRX", 4, 5, "Spec separation matrix has a diagonal element below 0.7"},
    {"STS_SST_BADPATRN", 4, 6, "Cross talk clue found lacking"},
    {"STS_SST_GARBAGE_OUT", 4, 7, "Spec separation qc value exceeds 0.6"},
};

// Indexed by the numeric value of the data source, as kMethods is by the method; debug() checks
// the range before it looks either up.
const char* const kDataSources[8] = {"UNKNOWN", "ABI ", "QVTX", "FLUOR", "DAr3", "VAd4", "DUv5", "COn6"};
const char* const kMethods[2] = {"MAX_INTEGRAL", "MIN_XBANDING"};

// Writes exactly n characters. A shorter source is padded with zeros and not read past its
// terminator; a source with n or more characters leaves dst without one, so n has to count the
// terminator.
void copyUpper(char* dst, const char* src, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const char c = src[i];
        dst[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == '\0') {
            std::fill(dst + i, dst + n, '\0');
            return;
        }
    }
}

} // namespace

Wvfm::Wvfm()
{
    resetFields();
}

// The identity matrix makes the separation step leave lanes unmixed until a real matrix is given
// or derived.
void Wvfm::resetFields()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_ssm[i][j] = i == j ? 1.0 : 0.0;
}

Wvfm::Wvfm(int rows, int cols, const char* laneOrder, DATASRC ds, Method method)
{
    resetFields();
    m_cols = cols;
    m_ds = ds;
    m_method = method;
    if (laneOrder)
        copyUpper(m_lnordr, laneOrder, 5);
    dim(rows); // the storage comes zeroed
    m_obgni = 1;
}

// The assignment does the copying, so a new member has to be added only there.
Wvfm::Wvfm(const Wvfm& o)
{
    resetFields();
    *this = o;
}

// The old arrays are released before the new ones are made, so a failed allocation leaves this
// object without samples and with STS_NO_MEM, not with its former contents.
Wvfm& Wvfm::operator=(const Wvfm& o)
{
    if (this == &o)
        return *this;
    clearArrays();
    m_annotate = o.m_annotate;
    m_annotation = o.m_annotation;
    m_status = o.m_status;
    m_rows = o.m_rows;
    m_cols = o.m_cols;
    m_obgni = o.m_obgni;
    m_oendi = o.m_oendi;
    m_bgni = o.m_bgni;
    m_endi = o.m_endi;
    m_ds = o.m_ds;
    m_method = o.m_method;
    m_smplRate = o.m_smplRate;
    m_deriveSsm = o.m_deriveSsm;
    m_mcoefSamples = o.m_mcoefSamples;
    std::memcpy(m_mcoef, o.m_mcoef, sizeof m_mcoef);
    m_peakSpacing = o.m_peakSpacing;
    m_resol[0] = o.m_resol[0];
    m_resol[1] = o.m_resol[1];
    m_ref[0] = o.m_ref[0];
    m_ref[1] = o.m_ref[1];
    m_ispec = o.m_ispec;
    m_hasSstPattern = o.m_hasSstPattern;
    m_rawBgn = o.m_rawBgn;
    m_rawEnd = o.m_rawEnd;
    const bool sameShape =
        o.m_pm.rows() == o.m_rows && o.m_pm.cols() == 4 && o.m_curr.lo() == 1 && o.m_curr.hi() == o.m_rows;
    if (!o.m_pm.empty() && o.m_rows != 0 && o.m_cols != 0 && sameShape) {
        // The shape dim() would give and fill: copied whole rather than zeroed and then filled.
        if (!dim(o.m_pm, o.m_curr))
            return *this;
    } else if (!o.m_pm.empty() && o.m_rows != 0 && o.m_cols != 0) {
        if (!dim(o.m_rows))
            return *this;
        // Copies only the part both shapes share; rows or lanes the source does not have keep the
        // zeros of the new storage.
        const long nr = std::min<long>(m_rows, o.m_pm.rows());
        for (long i = 1; i <= nr; ++i)
            for (long j = 1; j <= 4 && j <= o.m_pm.cols(); ++j)
                m_pm[i][j] = o.m_pm[i][j];
        if (!o.m_curr.empty())
            for (long i = 1; i <= std::min<long>(m_rows, o.m_curr.hi()); ++i)
                m_curr[i] = o.m_curr[i];
    }
    std::memcpy(m_lnordr, o.m_lnordr, sizeof m_lnordr);
    std::memcpy(m_ssm, o.m_ssm, sizeof m_ssm);
    std::copy(o.m_sst, o.m_sst + 4, m_sst);
    // The four envelope arrays are copied as a set or not at all, so a copy never holds part of an
    // envelope.
    if (!o.m_envv.empty() && !o.m_envi.empty() && !o.m_xbnd.empty() && !o.m_buzz.empty()) {
        m_envv = o.m_envv;
        m_envi = o.m_envi;
        m_xbnd = o.m_xbnd;
        m_buzz = o.m_buzz;
    }
    return *this;
}

void Wvfm::clearArrays()
{
    m_pm.release();
    m_curr.release();
    m_envv.release();
    m_envi.release();
    m_xbnd.release();
    m_buzz.release();
}

// Releasing first keeps the old and new storage from existing together. A negative n is refused
// through the same path as a failed allocation.
int Wvfm::dim(int n)
{
    m_pm.release();
    m_curr.release();
    m_cols = 4;
    m_rows = n;
    return dimmed(n >= 0 && m_pm.tryResize(n, 4) && m_curr.tryResize(1, n));
}

// The arguments must not be this object's own arrays, because those are released before the copy
// is made.
int Wvfm::dim(const numkit::DMatrix& samples, const numkit::FVector& current)
{
    m_pm.release();
    m_curr.release();
    m_cols = 4;
    m_rows = static_cast<int>(samples.rows());
    bool copied = true;
    try {
        m_pm = samples;
        m_curr = current;
    } catch (const std::bad_alloc&) {
        copied = false;
    }
    return dimmed(copied);
}

// Common end of both dim() forms. Success resets the read to all rows and the status to STS_INITD,
// so a caller that wants another range must set it afterwards. Failure releases both arrays, so
// samples never remain without their current.
int Wvfm::dimmed(bool ok)
{
    if (!ok) {
        m_pm.release();
        m_curr.release();
        m_rows = 0;
        m_status = STS_NO_MEM;
        return 0;
    }
    m_bgni = 1;
    m_endi = m_rows;
    m_status = STS_INITD;
    return 1;
}

// Takes over the caller's arrays and drops the envelope, which belonged to the old samples. n must
// not exceed the rows in samples, since later loops trust m_rows; an end beyond n is cut to n. The
// status and m_cols are left alone.
void Wvfm::pm(numkit::DMatrix&& samples, numkit::FVector&& current, int n, int bgn, int end)
{
    clearArrays();
    m_pm = std::move(samples);
    m_curr = std::move(current);
    m_rows = n;
    m_bgni = bgn;
    m_endi = std::min(end, n);
}

// Six characters hold four lane letters, the dash that follows them and the terminator. A null
// order keeps the present one.
void Wvfm::lnordr(const char* order)
{
    if (!order)
        return;
    copyUpper(m_lnordr, order, 6);
}

// The 16 numbers come row by row, so m[6] lands in m_ssm[1][2]. A nonzero derive lets specSep()
// replace them with its own estimate.
void Wvfm::ssm(const double* m, int derive)
{
    for (int i = 0; i < 16; ++i)
        m_ssm[i / 4][i % 4] = m[i];
    m_deriveSsm = static_cast<unsigned char>(derive);
}

void Wvfm::setSSTPattern(const SSTLUT records[4])
{
    std::copy(records, records + 4, m_sst);
    m_hasSstPattern = 1;
}

// The sample count is shared by the four lanes and is stored even when the lane number, 0 to 3, is
// out of range and the coefficients are ignored.
void Wvfm::setMCoef(int lane, int samples, float a, float b, float c)
{
    m_mcoefSamples = samples;
    if (lane < 0 || lane > 3)
        return;
    m_mcoef[lane][0] = a;
    m_mcoef[lane][1] = b;
    m_mcoef[lane][2] = c;
}

// For every row, lines up the four lanes by their shifts and stores the highest value, its lane
// number from 1 to 4, and two measures of how close the other lanes come. Lane k of row i is read
// at row i - s.s(k).
void Wvfm::envelope(const ShftVect& s) const
{
    if (m_pm.empty())
        return;
    const long n = m_rows;
    // Arrays of the right size are reused with their old contents, which is why each row must be
    // either cleared or written below. If one allocation fails all four are released, so no
    // partial envelope is left.
    auto ensure = [n](auto& v) { return (v.lo() == 1 && v.hi() == n) || v.tryResize(1, n); };
    if (!ensure(m_envv) || !ensure(m_envi) || !ensure(m_xbnd) || !ensure(m_buzz)) {
        m_envv.release();
        m_envi.release();
        m_xbnd.release();
        m_buzz.release();
        m_status = STS_NO_MEM;
        return;
    }
    // With a largest shift of 4, a smallest of -8 and 1000 rows, only rows 5 to 992 can be read in
    // all lanes: row 4 would need row 0, and row 993 would need row 1001.
    const int first = s.maxshft() + 1;
    // A negative shift would read past the last row: those rows keep 0 like the leading ones.
    const int last = m_rows + std::min<int>(0, s.minshft());
    // The rows outside first..last get 0; every other row is written below.
    const int lo = std::max(first, 1);
    auto clear = [&](int i) {
        m_envv[i] = 0;
        m_envi[i] = 0;
        m_xbnd[i] = 0;
        m_buzz[i] = 0;
    };
    for (int i = 1; i <= m_rows && i < lo; ++i)
        clear(i);
    // Starting no earlier than lo keeps this loop clear of the leading rows and covers everything
    // else when the shifts leave no usable row.
    for (int i = std::max(last + 1, lo); i <= m_rows; ++i)
        clear(i);
    for (int i = lo; i <= last; ++i) {
        float v[4];
        for (int k = 1; k <= 4; ++k)
            v[k - 1] = static_cast<float>(m_pm[i - s.s(k)][k]);
        // The lowest, the second highest and the highest lane of the four in a stable ascending
        // order (equal values keep their lane order, so of equal tops the last lane is the top),
        // picked without sorting.
        int top = 0;
        for (int k = 1; k < 4; ++k)
            if (v[k] >= v[top])
                top = k;
        // Starts from the lowest lane that is not the top, so the top can never be chosen as its
        // own runner-up.
        int second = top == 0 ? 1 : 0;
        for (int k = second + 1; k < 4; ++k)
            if (k != top && v[k] >= v[second])
                second = k;
        int low = 0;
        for (int k = 1; k < 4; ++k)
            if (v[k] < v[low])
                low = k;
        float lowest = v[low], secondHigh = v[second];
        const float highest = v[top];
        if (lowest < 0)
            lowest = 0;
        if (secondHigh < 0)
            secondHigh = 0;
        // Compares the runner-up's height above the lowest lane with its distance from the top:
        // 10, 4 and 1 give 3 / 6 = 0.5. Equal tops would divide by 0 and get 0.5 instead; large
        // ratios are capped at 9.99.
        float b = highest == secondHigh ? 0.5f : (secondHigh - lowest) / (highest - secondHigh);
        if (b > 9.99f)
            b = 9.99f;
        m_buzz[i] = b;
        m_envv[i] = highest;
        m_envi[i] = top + 1;
        // The tiny floor keeps the divisions below defined when the runner-up is 0.
        const double d = std::max(static_cast<double>(secondHigh), 2.220446049250313e-16);
        // A strong top is divided by the runner-up, so 9 over 6 gives 1.5 and 10 over 4 is cut to
        // 2. Below 0.1 the square root is used: 0.04 over 0.01 gives 0.4 + 1 = 1.4.
        double x = highest >= 0.1f ? highest / d : highest / std::sqrt(d) + 1.0;
        m_xbnd[i] = std::clamp(x, 1.0, 2.0);
    }
}

// Adds up the highest lane of each shifted row without storing an envelope, which is the score
// mcalign() maximises. An empty range gives 0.
double Wvfm::sumEnvLite(const ShftVect& s, int from, int to) const
{
    double sum = 0;
    // The start moves up by the largest shift, so from = 299 with a largest shift of 8 begins at
    // row 307; the second bound keeps the lookup from going before row 1.
    const int lo = std::max(from + s.maxshft(), 1 + s.maxshft());
    const int hi = std::min(to, m_rows + std::min<int>(0, s.minshft()));
    for (int i = lo; i <= hi; ++i) {
        double best = m_pm[i - s.s(1)][1];
        for (int k = 2; k <= m_cols && k <= 4; ++k)
            best = std::max(best, m_pm[i - s.s(k)][k]);
        sum += best;
    }
    return sum;
}

// Sorts each lane by itself in ascending order, so afterwards the values in one row no longer
// belong to the same scan line. With no more rows than columns, each row is taken as a lane and
// sorted instead.
void Wvfm::sort()
{
    if (m_pm.empty())
        return;
    if (m_rows <= m_cols) {
        for (int i = 1; i <= m_rows; ++i)
            std::sort(m_pm[i] + 1, m_pm[i] + 1 + m_pm.cols());
        return;
    }
    // A lane's values lie one row apart in m_pm, so they are gathered into one vector, sorted
    // there and written back.
    std::vector<double> col(static_cast<std::size_t>(m_rows));
    for (int j = 1; j <= m_cols && j <= m_pm.cols(); ++j) {
        for (int i = 1; i <= m_rows; ++i)
            col[static_cast<std::size_t>(i - 1)] = m_pm[i][j];
        std::sort(col.begin(), col.end());
        for (int i = 1; i <= m_rows; ++i)
            m_pm[i][j] = col[static_cast<std::size_t>(i - 1)];
    }
}

// Keeps the first n rows and adds rows m to the end of the other read, with n and m clamped to
// what exists. With n = 100, m = 51 and an end of 200, 150 rows follow and row 101 comes from row
// 51.
void Wvfm::append(const Wvfm& other, int n, int m)
{
    n = std::clamp(n, 0, m_pm.empty() ? 0 : m_rows);
    m = std::max(m, 1);
    const int e = std::min(other.m_endi, other.m_pm.empty() ? 0 : other.m_rows);
    const int tail = std::max(0, e - m + 1);
    // The result is built apart and moved in at the end, so a failed allocation leaves the present
    // samples intact, and appending a waveform to itself works.
    Wvfm t(n + tail, 4, m_lnordr, m_ds, m_method);
    if (t.status() != STS_INITD) {
        m_status = STS_NO_MEM;
        return;
    }
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= 4; ++j)
            t.m_pm[i][j] = m_pm[i][j];
        t.m_curr[i] = getCurr(i);
    }
    for (int i = 0; i < tail; ++i) {
        for (int j = 1; j <= 4; ++j)
            t.m_pm[n + 1 + i][j] = other.m_pm[m + i][j];
        t.m_curr[n + 1 + i] = other.getCurr(m + i);
    }
    const int rows = t.m_rows;
    pm(std::move(t.m_pm), std::move(t.m_curr), rows, 1, rows);
    m_cols = 4;
    // pm() has released the old envelope, so it is rebuilt for the joined samples.
    envelope(ShftVect());
}

// A status outside the table gives -1 for both numbers, so the table is never read out of range.
// The text is a constant that the caller must not free.
void Wvfm::majorMinorCode(StsMajor& major, int& minor, const char*& text) const
{
    if (m_status < 0 || m_status >= static_cast<int>(std::size(kStatus))) {
        major = -1;
        minor = -1;
        text = "Unknown class status";
        return;
    }
    const auto& s = kStatus[m_status];
    major = s.major;
    minor = s.minor;
    text = s.text;
}

const char* Wvfm::errmsg() const
{
    if (m_status < 0 || m_status >= static_cast<int>(std::size(kStatus)))
        return "STS_UNKNOWN!";
    return kStatus[m_status].name;
}

void Wvfm::debug(const char* title) const
{
    std::printf("Wvfm @ %p\n", static_cast<const void*>(this));
    if (title)
        std::printf("  %s\n", title);
    const char* method = m_method >= 0 && m_method <= 1 ? kMethods[m_method] : "?";
    std::printf("\trows=%u cols=%u bgni=%u endi=%u method=%s\n", static_cast<unsigned>(m_rows),
                static_cast<unsigned>(m_cols), static_cast<unsigned>(m_bgni), static_cast<unsigned>(m_endi),
                method);
    std::printf("datasrc: [%s]\n", m_ds >= 0 && m_ds <= 7 ? kDataSources[m_ds] : "?");
    std::printf("lnordr:  [%s]\n", m_lnordr);
    m_ispec.debug();
    // The matrix is printed only for these sources; the range test relies on DAr3 to COn6 having
    // consecutive values.
    if (m_ds == ABI || m_ds == QVTX || (m_ds >= DAr3 && m_ds <= COn6)) {
        std::printf("specsep: Calculated? %s\n", m_deriveSsm ? "Yes" : "No");
        for (const auto& row : m_ssm) {
            std::printf("  ");
            for (double v : row)
                std::printf("%9.6f ", v);
            std::printf("\n");
        }
    }
    std::printf("MCoef:\n");
    std::printf("  smpls=%3d\n", m_mcoefSamples);
    for (const auto& c : m_mcoef)
        std::printf("  %7.4f %7.4f %11.8f\n", static_cast<double>(c[0]), static_cast<double>(c[1]),
                    static_cast<double>(c[2]));
    if (m_pm.empty()) {
        std::printf("  pm = (null)\n");
        return;
    }
    std::printf("  pm @ %p\n", static_cast<const void*>(&m_pm));
    // With no more rows than columns the lanes are taken as rows, as in sort(), so the printed
    // index runs along the columns and lanes that do not exist print as 0.
    const bool transposed = m_rows <= m_cols;
    const int lo = std::max(m_bgni, 1);
    const int hi = std::min<int>(m_endi, transposed ? static_cast<int>(m_pm.cols()) : m_rows);
    for (int i = lo; i <= hi; ++i) {
        double v[4] = {0, 0, 0, 0};
        for (int j = 1; j <= 4; ++j) {
            if (transposed)
                v[j - 1] = j <= m_pm.rows() ? m_pm[j][i] : 0.0;
            else
                v[j - 1] = m_pm[i][j];
        }
        // The current may have fewer entries than the printed range, above all in the transposed
        // case, so indexes past its end print 0.
        std::printf("%4ld %6.2lf %6.2lf %6.2lf %6.2lf %6.2f\n", static_cast<long>(i), v[0], v[1], v[2], v[3],
                    static_cast<double>(i <= m_curr.hi() ? getCurr(i) : 0.0f));
    }
}

} // namespace qkcore
