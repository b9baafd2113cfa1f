// Base caller: signal-to-noise measurement per lane in zones of 500 scan lines.
#include <algorithm>
#include <vector>

#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

// Walks the rows once with three states: no slope yet, rising, falling. Peaks and valleys are
// entered provisionally and moved along while the slope lasts, so a flat top or floor is reported
// at its last row. The range first to last covers only peaks with a valley on both sides and is
// empty if there are none. bgn must be at least 1.
void fsmPkdet(const numkit::FVector& x, int bgn, int end, int& first, int& last, numkit::IVector& peaks,
              numkit::IVector& valleys)
{
    if (peaks.lo() != 1 || peaks.hi() < end)
        peaks.resize(1, std::max(end, 1));
    if (valleys.lo() != 1 || valleys.hi() < end)
        valleys.resize(1, std::max(end, 1));
    int state = 0, np = 0, nv = 0;
    for (int i = bgn + 1; i <= end; ++i) {
        const float cur = x[i], prev = x[i - 1];
        switch (state) {
        case 0:
            if (cur > prev) {
                valleys[++nv] = i - 1;
                peaks[++np] = i;
                state = 1;
            } else if (cur < prev) {
                peaks[++np] = i - 1;
                valleys[++nv] = i;
                state = 2;
            }
            break;
        case 1:
            if (cur > prev) {
                peaks[np] = i;
            } else if (cur < prev) {
                peaks[np] = i - 1;
                valleys[++nv] = i;
                state = 2;
            }
            break;
        default:
            if (cur > prev) {
                valleys[nv] = i - 1;
                peaks[++np] = i;
                state = 1;
            } else {
                valleys[nv] = i;
            }
        }
    }
    first = 1;
    last = 0;
    if (np && nv) {
        // Drops a peak at either end that lacks a valley on its outer side. The values 1, 3, 3, 2,
        // 4 in rows 1 to 5 give peaks at 3 and 5 and valleys at 1 and 4; the peak at 5 is dropped.
        first = peaks[1] < valleys[1] ? 2 : 1;
        last = peaks[np] > valleys[nv] ? np - 1 : np;
        if (first > last)
            last = 0;
    }
}

void Wvfm::VoskarMeasurement()
{
    constexpr int kZone = 500;
    if (m_pm.empty() || m_bgni < 1 || m_endi > m_rows || m_endi < m_bgni)
        return;
    // 1700 rows make 3 zones and the last 200 rows belong to none; a read shorter than 500 rows
    // still gets one zone.
    const int zones = std::max((m_endi - m_bgni + 1) / kZone, 1);
    m_ispec.setWZTblLen(zones);
    numkit::FVector x(1, m_endi);
    numkit::IVector peaks, valleys;
    for (int c = 1; c <= m_cols && c <= 4; ++c) {
        for (int i = m_bgni; i <= m_endi; ++i)
            x[i] = static_cast<float>(m_pm[i][c]);
        int first = 1, last = 0;
        // Peaks are searched over the whole read, not zone by zone, so a zone border cannot cut a
        // peak or create one.
        fsmPkdet(x, m_bgni, m_endi, first, last, peaks, valleys);
        for (int k = 1; k <= zones; ++k) {
            const int zb = m_bgni + (k - 1) * kZone, ze = zb + kZone - 1;
            if (c == 1)
                m_ispec.setWZTblBndry(k - 1, zb, ze);
            // The pair 0 and 1 stands unless both figures can be computed. With fewer than four
            // peaks the averaging loop below has nothing to add, so the pair stays.
            m_ispec.setWZTblEntry(c - 1, k - 1, 0, 1);
            std::vector<float> v;
            for (int p = first; p <= last; ++p) {
                const int at = peaks[p];
                if (at >= zb && at <= ze && x[at] > 0)
                    v.push_back(x[at]);
            }
            const int m = static_cast<int>(v.size());
            if (m < 2)
                continue;
            std::sort(v.begin(), v.end());
            auto val = [&v](int i) { return v[static_cast<std::size_t>(i - 1)]; }; // 1-based
            // The level lies a quarter of the way from the smallest to the largest peak, and s two
            // thirds of the way from the first peak reaching it to the top. For 10, 20 ... 100 the
            // level is 32.5, j = 4 and s = (4 + 20) / 3 = 8, so the first figure is 80.
            const float level = (3 * val(1) + val(m)) / 4;
            int j = 1;
            while (j < m && val(j) < level)
                ++j;
            const int s = (j + 2 * m) / 3;
            const int k0 = std::max(m / 20, 1);
            const int h = m / 2;
            double sum = 0, weight = 0;
            // Averages how far the lower half of the peaks rises above a low reference peak, with
            // weights growing towards the middle. For 10, 20 ... 100 the reference is 10 and the
            // sum is 4 + 12 + 24 + 40 = 80 over a weight of 2.8, stored as 28.
            for (int t = k0 + 1; t <= h; ++t) {
                const double diff = static_cast<double>(val(t)) - val(k0);
                if (diff > 0) {
                    const double w = static_cast<double>(t) / h;
                    sum += w * diff;
                    weight += w;
                }
            }
            if (weight != 0)
                m_ispec.setWZTblEntry(c - 1, k - 1, static_cast<int>(val(s)), static_cast<int>(sum / weight));
        }
    }
}

} // namespace qkcore
