// CalcSST.cpp -- the separation matrix from the peaks of the read's envelope.
#include <older/CalcSST.h>
#include <qkcore/Wvfm.h>

#include <numkit/GaussJordan.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qkcore {

// Builds a 4 by 4 matrix from the rows where the largest of the four lane values peaks. One pass
// gathers a smoothed four-lane vector per peak, the next sums their outer products for the
// elimination, and the last assigns each peak to one lane and adds to that lane's column. The
// result is written only after every check has passed, so an early return leaves m_m and m_status
// as they were initialised.
CalcSST::CalcSST(const Wvfm& w)
{
    if (w.lanes() < 4)
        return;
    const int from = std::max(w.sstBgn(), 1), to = std::min(w.sstEnd(), w.scanl());
    const auto envelope = [&](int i) {
        return std::max({w.sc_la(i, 1), w.sc_la(i, 2), w.sc_la(i, 3), w.sc_la(i, 4)});
    };
    using Vec4 = std::array<double, 5>; // 1-based by lane
    std::vector<Vec4> bands;
    // The five-point weights below reach two rows to either side, so the scan stays two rows
    // inside the range.
    for (int p = from + 2; p <= to - 2; ++p) {
        const double e = envelope(p);
        if (!(e > envelope(p - 1) && e > envelope(p + 1)))
            continue;
        Vec4 x{};
        for (int lane = 1; lane <= 4; ++lane)
            x[static_cast<std::size_t>(lane)] = w.sc_la(p - 2, lane) / 16 + w.sc_la(p - 1, lane) / 4 +
                                                3 * w.sc_la(p, lane) / 8 + w.sc_la(p + 1, lane) / 4 +
                                                w.sc_la(p + 2, lane) / 16;
        bands.push_back(x);
    }

    numkit::DMatrix g(4, 4), unused(4, 1);
    for (const Vec4& x : bands)
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                g[r][c] += x[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(c)];
    if (numkit::gaussJordan(g, 4, unused, 1) != numkit::GjResult::Ok)
        return;

    numkit::DMatrix sum(4, 4);
    for (const Vec4& x : bands) {
        Vec4 y{};
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                y[static_cast<std::size_t>(r)] += g[r][c] * x[static_cast<std::size_t>(c)];
        // The lane with the largest solved component owns the peak; on a tie the lower lane keeps
        // it.
        int dye = 1;
        for (int lane = 2; lane <= 4; ++lane)
            if (y[static_cast<std::size_t>(lane)] > y[static_cast<std::size_t>(dye)])
                dye = lane;
        for (int r = 1; r <= 4; ++r)
            sum[r][dye] += y[static_cast<std::size_t>(r)] * x[static_cast<std::size_t>(dye)];
    }
    const double quarter = (sum[1][1] + sum[2][2] + sum[3][3] + sum[4][4]) / 4;
    // A trace of zero leaves no scale: the matrix is not valid rather than infinite.
    if (!(std::fabs(quarter) > 0) || !std::isfinite(quarter))
        return;
    // Dividing by the mean of the diagonal makes the trace 4, so the matrix does not depend on
    // signal strength.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            m_m[r][c] = static_cast<float>(sum[r][c] / quarter);
    m_status = 1;
}

} // namespace qkcore
