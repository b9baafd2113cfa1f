// Base caller: spectral-separation estimation: peak selection and the pseudo-inverse route.
#include <qkcore/SQSpecSep.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include <numkit/GaussJordan.h>
#include <qkcore/AttenOutliers.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

namespace {
constexpr int kMinPeaks = 40;
// The first detected peaks lie in the primer peak region and are left out.
constexpr int kSkipPeaks = 10;
} // namespace

// Limits the detected peaks by how many are resolved. 300 detected with 200 resolved gives 200;
// with 80 resolved it gives a third, 100; with 120 resolved it gives 120, as the third may not
// fall below the resolved count. Under 120 detected, with fewer than 175 resolved, the count stays
// as it is.
int SQSpecSep::usablePeakCount(int detected, int resolved)
{
    int n = detected;
    if (n > resolved) {
        if (resolved >= 175) {
            n = resolved;
        } else if (n >= 120) {
            n /= 3;
            if (n < resolved)
                n = resolved;
        }
    }
    return n;
}

// Collects the peak intensities, then tries the routes in turn: a pattern supplied with the trace
// goes straight to panalyze; otherwise analyze runs first, and profile with panalyze follows if
// that fails. The outcome is left in m_status.
SQSpecSep::SQSpecSep(Wvfm& w)
{
    m_status = STS_SUCCESS;
    // The peaks are found and read on a copy, which is the object handed to AttenOutliers.
    Wvfm copy(w);
    copy.bgni(w.bgni());
    copy.endi(w.endi());
    if (copy.status() == Wvfm::STS_NO_MEM) {
        m_status = STS_NOMEM;
        return;
    }
    AttenOutliers atten(copy, 1);
    if (Annotate* a = w.getAnnotation())
        a->setTraces(Annotate::TR_ATTENUATED, w.pwvfm());
    if (atten.status() == 1) {
        m_status = STS_NOMEM;
        return;
    }

    int n = atten.npk();
    if (n < kMinPeaks) {
        m_status = STS_FEWPEAKS;
        return;
    }
    atten.resolution();
    n = usablePeakCount(n, atten.resolvedCount());
    if (n < kMinPeaks) {
        m_status = STS_FEWPEAKS;
        return;
    }
    // At least kMinPeaks peaks are left at this point, so the table gets 30 entries or more after
    // the skipped ones.
    m_peaks.assign(static_cast<std::size_t>(n - kSkipPeaks), XXX{});
    for (int k = 0; k < n - kSkipPeaks; ++k)
        for (int c = 0; c < 4; ++c)
            pk_fl(k, c, static_cast<float>(copy.sc_la(atten.peak(k + kSkipPeaks), c + 1)));

    if (w.hasSSTPattern()) {
        panalyze(w.sstlut());
        return;
    }
    // Zero means there is nothing more to try, not that a matrix was found: analyze also returns
    // it with STS_MISSING_FLUOR set.
    if (analyze() == 0)
        return;
    // analyze has left its failure in m_status, and profile writes the status on failure alone, so
    // without this reset its success could not be told apart.
    m_status = STS_SUCCESS;
    profile();
    if (m_status == STS_SUCCESS) {
        const SSTLUT table[4] = {m_final[0], m_final[1], m_final[2], m_final[3]};
        panalyze(table);
        if (m_status != STS_SUCCESS)
            m_status = STS_BOGUS_SST_ELEM;
    } else {
        m_status = STS_BOGUS_SST_ELEM;
    }
}

const char* SQSpecSep::errmsg() const
{
    // The names are indexed by the status value, so their order must follow the status constants.
    static const char* const kNames[] = {"STS_FAILURE",         "STS_NOMEM",          "STS_FEWPEAKS",
                                         "STS_SINGULAR1",       "STS_SINGLUAR2",      "STS_FEW_HISTO_DISTR",
                                         "STS_EMPTY_HISTO_BIN", "STS_BOGUS_SST_ELEM", "STS_MISSING_FLUOR",
                                         "STS_SUCCESS"};
    if (m_status < 0 || m_status > 9)
        return "STS_UNKNOWN!";
    return kNames[m_status];
}

void SQSpecSep::singular(int gjResult)
{
    m_status = gjResult == static_cast<int>(numkit::GjResult::PivotTwice) ? STS_SINGULAR1 : STS_SINGLUAR2;
}

// Channel 0 is set against 2, and 1 against 3, which makes two axes. A pure signal in channel 1,
// 0, 3 or 2 lies at 0, 90, 180 or 270 degrees. Equal opposite channels give angle 90 with radius
// 0.
void SQSpecSep::angleInDegrees(XXX& r)
{
    const double dx = static_cast<double>(r.v[0]) - r.v[2];
    const double dy = static_cast<double>(r.v[1]) - r.v[3];
    double a;
    if (dy == 0) {
        a = dx >= 0 ? 90.0 : 270.0;
    } else {
        // atan covers just half a turn, so the signs pick the quadrant: dx = 1, dy = -1 gives -45
        // and so 135, while dx = -1, dy = 1 gives -45 and so 315.
        const double t = std::atan(dx / dy) * 180.0 / std::acos(-1.0);
        if (dx >= 0 && dy >= 0)
            a = t;
        else if (dy < 0)
            a = 180.0 + t;
        else
            a = 360.0 + t;
    }
    r.angle = static_cast<float>(a);
    r.radius = static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Ranks the channels without changing r.v, and also fills in the angle and radius. Values 5, 20,
// 1, 9 give the order 1, 3, 0; the weakest channel is not recorded.
void SQSpecSep::bsort(XXX& r)
{
    float v[4] = {r.v[0], r.v[1], r.v[2], r.v[3]};
    int idx[4] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (v[j] < v[i]) {
                std::swap(v[i], v[j]);
                std::swap(idx[i], idx[j]);
            }
    r.order[0] = static_cast<signed char>(idx[3]);
    r.order[1] = static_cast<signed char>(idx[2]);
    r.order[2] = static_cast<signed char>(idx[1]);
    angleInDegrees(r);
}

// On a tie the lowest channel wins, because a later one must be strictly larger.
int maxChannel(const float v[4])
{
    int best = 0;
    for (int c = 1; c < 4; ++c)
        if (v[c] > v[best])
            best = c;
    return best;
}

// Returns 0 when each column has an entry of at least threshold, in whatever row, and 1 as soon as
// a column has none.
int checkSst(const float m[4][4], float threshold)
{
    for (int j = 0; j < 4; ++j) {
        float top = m[0][j];
        bool ok = top >= threshold;
        for (int i = 1; i < 4 && !ok; ++i) {
            top = std::max(top, m[i][j]);
            ok = top >= threshold;
        }
        if (!ok)
            return 1;
    }
    return 0;
}

// Assigns each peak to the row of y with its largest value, then takes the mean and deviation of
// those values per dye. y is 1-based with peaks in columns, while dye and the other outputs are
// 0-based. Returns 1 if some dye got no peak; its mean and deviation are then 0.
int classifyPeaks(const numkit::FMatrix& y, int n, std::vector<int>& dye, std::vector<float>& u,
                  double mean[4], double sd[4])
{
    dye.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    u.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    double sum[4] = {}, sum2[4] = {};
    int count[4] = {};
    for (int j = 1; j <= n; ++j) {
        int c = 1;
        for (int i = 2; i <= 4; ++i)
            if (y[i][j] > y[c][j])
                c = i;
        dye[static_cast<std::size_t>(j - 1)] = c - 1;
        u[static_cast<std::size_t>(j - 1)] = y[c][j];
        sum[c - 1] += y[c][j];
        sum2[c - 1] += static_cast<double>(y[c][j]) * y[c][j];
        ++count[c - 1];
    }
    int missing = 0;
    for (int c = 0; c < 4; ++c) {
        if (count[c] == 0) {
            mean[c] = sd[c] = 0.0;
            missing = 1;
            continue;
        }
        mean[c] = sum[c] / count[c];
        // Rounding can take the difference slightly below zero when the values are nearly equal,
        // and the root would then be NaN.
        sd[c] = std::sqrt(std::max(sum2[c] / count[c] - mean[c] * mean[c], 0.0));
    }
    return missing;
}

// Computes y = (XᵀX)⁻¹Xᵀ, the pseudo-inverse of the peak table, which gives every peak one weight
// per dye. y must have 4 rows and a column for each peak. A singular product sets m_status and
// returns 1.
int SQSpecSep::domath3a(const numkit::FMatrix& x, numkit::FMatrix& y, int rows)
{
    numkit::FMatrix g(4, 4), ones(4, 1);
    for (int i = 1; i <= 4; ++i) {
        ones[i][1] = 1.0f;
        for (int j = 1; j <= 4; ++j) {
            float s = 0;
            for (int k = 1; k <= rows; ++k)
                s += x[k][i] * x[k][j];
            g[i][j] = s;
        }
    }
    // The inverse left in g is what is needed; the column of ones merely serves as the right-hand
    // side the solver takes.
    const auto gj = numkit::gaussJordan(g, 4, ones, 1);
    if (gj != numkit::GjResult::Ok) {
        singular(static_cast<int>(gj));
        return 1;
    }
    for (int i = 1; i <= 4; ++i)
        for (int k = 1; k <= rows; ++k) {
            float s = 0;
            for (int j = 1; j <= 4; ++j)
                s += g[i][j] * x[k][j];
            y[i][k] = s;
        }
    return 0;
}

// Least-squares solution of x · m = t through the normal equations XᵀX · m = XᵀT. The solver
// replaces h with the solution, which is copied to m_sst; a singular system leaves m_sst as it
// was.
int SQSpecSep::domath(const numkit::FMatrix& x, const numkit::FMatrix& t, int rows)
{
    numkit::FMatrix g(4, 4), h(4, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            float sg = 0, sh = 0;
            for (int k = 1; k <= rows; ++k) {
                sg += x[k][i] * x[k][j];
                sh += x[k][i] * t[k][j];
            }
            g[i][j] = sg;
            h[i][j] = sh;
        }
    const auto gj = numkit::gaussJordan(g, 4, h, 4);
    if (gj != numkit::GjResult::Ok) {
        singular(static_cast<int>(gj));
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_sst[i][j] = h[i + 1][j + 1];
    return 0;
}

// Uses the inverse of the ratio table as the separation matrix. m_sst is overwritten before the
// threshold check, so a return of 1 may leave a rejected matrix there.
int SQSpecSep::invertSstlut(const SSTLUT table[4], float threshold)
{
    numkit::FMatrix a(4, 4), ones(4, 1);
    for (int i = 1; i <= 4; ++i) {
        ones[i][1] = 1.0f;
        for (int j = 1; j <= 4; ++j)
            a[i][j] = table[i - 1].ratio[j - 1];
    }
    const auto gj = numkit::gaussJordan(a, 4, ones, 1);
    if (gj != numkit::GjResult::Ok) {
        singular(static_cast<int>(gj));
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m_sst[i][j] = a[i + 1][j + 1];
    return checkSst(m_sst, threshold);
}

// Tries three ways to a matrix and records the successful one in m_depth: a fit to the selected
// peaks, the inverse of the clearest peak per dye, and the inverse of averaged patterns. A nonzero
// return sends the constructor on to profile.
int SQSpecSep::analyze()
{
    const int n = peakCount();
    numkit::FMatrix x, t, y;
    if (!x.tryResize(n, 4) || !t.tryResize(n, 4) || !y.tryResize(4, n)) {
        m_status = STS_NOMEM;
        return 1;
    }
    for (int k = 1; k <= n; ++k)
        for (int c = 1; c <= 4; ++c)
            x[k][c] = m_peaks[static_cast<std::size_t>(k - 1)].v[c - 1];
    if (domath3a(x, y, n))
        return 1;

    std::vector<int> dyeOf;
    std::vector<float> u;
    double mean[4], sd[4];
    if (classifyPeaks(y, n, dyeOf, u, mean, sd) != 0) {
        m_status = STS_MISSING_FLUOR;
        return 0;
    }

    m_goodRatios = 0;
    std::fill(m_ratioFreq, m_ratioFreq + 4, 0);
    double bestMargin[4] = {-1.0, -1.0, -1.0, -1.0};
    double avg[4][4] = {};
    int avgCount[4] = {};
    unsigned seen = 0, averaged = 0;
    int rows = 0;
    for (int j = 1; j <= n; ++j) {
        XXX& p = m_peaks[static_cast<std::size_t>(j - 1)];
        const int c = dyeOf[static_cast<std::size_t>(j - 1)];
        const double uj = u[static_cast<std::size_t>(j - 1)];
        // A dye whose values are all alike has no spread; its peaks get 0 and are kept.
        const double z = sd[c] == 0 ? 0.0 : (uj - mean[c]) / sd[c];
        // Keeps middling to strong peaks of the dye. With mean 1.0 and deviation 0.2 that is from
        // just above 0.9 to about 1.4.
        if (!(z > -0.5 && z <= 2.0))
            continue;
        ++rows;
        for (int k = 1; k <= 4; ++k) {
            // Selected peaks are packed to the front of x. This is possible because rows never
            // exceeds j, y is already computed, and the values come from m_peaks.
            x[rows][k] = p.v[k - 1];
            t[rows][k] = 0;
        }
        // The target keeps the peak's own channel and is zero elsewhere, so the fit learns to
        // remove the spill into the other channels.
        t[rows][c + 1] = p.v[c];
        ++m_goodRatios;
        ++m_ratioFreq[c];
        seen |= 1u << c;
        // The averages take in just those peaks whose strongest raw channel agrees with the
        // assigned dye.
        if (maxChannel(p.v) == c) {
            for (int k = 0; k < 4; ++k)
                avg[c][k] += p.v[k];
            ++avgCount[c];
            averaged |= 1u << c;
        }
        double other = -100.0;
        for (int i = 1; i <= 4; ++i)
            if (i != c + 1)
                other = std::max(other, static_cast<double>(y[i][j]));
        // The margin shows how clearly a peak belongs to its dye: 1.1 against a best rival of 0.2
        // gives 0.9. It cannot be negative, as uj is the column's maximum, so the first peak kept
        // for a dye replaces the initial -1.
        const double margin = uj - other;
        if (margin > bestMargin[c]) {
            bestMargin[c] = margin;
            const float top = p.v[maxChannel(p.v)];
            m_final[c].dye = static_cast<signed char>(c + 1);
            for (int k = 0; k < 4; ++k)
                m_final[c].ratio[k] = top != 0 ? p.v[k] / top : 0.0f;
            angleInDegrees(p);
            m_angle[c] = static_cast<int>(p.angle + 0.5f);
        }
    }

    m_status = STS_MISSING_FLUOR;
    if (seen != 0xF)
        return 0;
    auto ownChannelsAreOne = [this] {
        // The exact comparison works because a channel that is the largest was divided by itself,
        // giving precisely 1.
        for (int c = 0; c < 4; ++c)
            if (m_final[c].ratio[c] != 1.0f)
                return false;
        return true;
    };
    int result = domath(x, t, rows);
    if (result == 0 && checkSst(m_sst, 0.7f) == 0) {
        m_depth = 1;
        m_status = STS_SUCCESS;
        return 0;
    }
    m_status = STS_BOGUS_SST_ELEM;
    result = 1;
    if (ownChannelsAreOne()) {
        result = invertSstlut(m_final, 0.7f);
        if (result == 0) {
            m_depth = 2;
            m_status = STS_SUCCESS;
            return 0;
        }
    }
    // Every dye needs at least one averaged peak, or the division by avgCount below would be by
    // zero.
    if (averaged == 0xF) {
        for (int c = 0; c < 4; ++c) {
            float a[4], top = 0;
            for (int k = 0; k < 4; ++k) {
                a[k] = static_cast<float>(avg[c][k] / avgCount[c]);
                top = std::max(top, a[k]);
            }
            // The frequencies now count the peaks behind the averages instead of those selected
            // for the fit.
            m_ratioFreq[c] = avgCount[c];
            m_final[c].dye = static_cast<signed char>(c + 1);
            for (int k = 0; k < 4; ++k)
                m_final[c].ratio[k] = top != 0 ? a[k] / top : 0.0f;
            XXX rec;
            std::copy(a, a + 4, rec.v);
            angleInDegrees(rec);
            m_angle[c] = static_cast<int>(rec.angle + 0.5f);
        }
        if (ownChannelsAreOne()) {
            result = invertSstlut(m_final, 0.7f);
            if (result == 0) {
                m_depth = 3;
                m_status = STS_SUCCESS;
                return 0;
            }
        }
    }
    return result == 0 ? 1 : result;
}

} // namespace qkcore
