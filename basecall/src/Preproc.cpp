// Base caller: preprocessing of a raw trace for the reader passes: current repair, start and end,
// rate test and decimation, separation, mobility table, interpolation, and the final touches.
#include <qkcore/MobilityTable.h>
#include <qkcore/Wvfm.h>

#include <algorithm>

namespace qkcore {

namespace {

// Option bits that qvtxpre tests: smoothing, and the mobility correction.
constexpr std::uint32_t kSmooth = 2;
constexpr std::uint32_t kMobility = 32;
constexpr int kMinReadAfterDecimation = 2049;

} // namespace

void Wvfm::noZeros()
{
    // Works only inside the read, with the bounds clamped to rows that exist. Exact zeros become a
    // tiny positive value, and other samples stay as they are.
    for (int r = std::max(m_bgni, 1); r <= std::min(m_endi, m_rows); ++r)
        for (int lane = 1; lane <= 4; ++lane)
            if (m_pm[r][lane] == 0.0)
                m_pm[r][lane] = 2.220446049250313e-16;
}

// Smooths each lane in place with weights 1/4, 1/2, 1/4: the samples 4, 8, 4 turn the middle one
// into 8 / 4 + 8 / 2 = 6. The first and last rows have one neighbour only and are not changed.
void Wvfm::prbevington()
{
    for (int lane = 1; lane <= 4; ++lane) {
        double before = m_rows >= 1 ? m_pm[1][lane] : 0.0;
        for (int r = 2; r < m_rows; ++r) {
            // The row above has already been overwritten, so its unsmoothed value is carried along
            // in before.
            const double here = m_pm[r][lane];
            m_pm[r][lane] = (before + m_pm[r + 1][lane]) / 4 + here / 2;
            before = here;
        }
    }
}

int Wvfm::qvtxpre(TestOptions& opt)
{
    if (m_annotate)
        m_annotation.setNScnl(Annotate::TAX_INPUT, m_rows);
    const int fix = fixCurrent();
    if (m_annotate) {
        m_annotation.setNScnl(Annotate::TAX_CURRFIX, m_rows);
        m_annotation.setCurrFixResult(fix);
    }
    // The lane order and the full row range are handed over before bgnEnd() looks for the read.
    m_ispec.laneOrder(m_lnordr);
    m_ispec.boundaries(1, m_rows, m_rows);
    if (!bgnEnd(opt))
        return 0;
    narrowToRead();
    // The raw bounds are saved here, ahead of decimation, which can change the row numbering.
    m_rawBgn = m_bgni;
    m_rawEnd = m_endi;

    const int decimated = decimateP(1);
    if (decimated) {
        const int bgn = m_bgni, end = m_endi;
        const Status status = m_status;
        // With a start of 1, the bgnEnd() in Qkcore.cpp does not accept the bounds as given, so it
        // searches the decimated trace afresh. The old bounds and status are kept because a failed
        // search overwrites them.
        m_bgni = 1;
        m_endi = m_rows;
        // A read that cannot be found again keeps its decimated bounds.
        if (bgnEnd(opt)) {
            narrowToRead();
        } else {
            m_bgni = bgn;
            m_endi = end;
            m_status = status;
        }
    }
    // A short read is extended to the right, as far as the trace allows. A read from 100 to 1500
    // spans 1400 rows, so its end moves to 2149, or to the last row if that comes first.
    if (m_endi - m_bgni < kMinReadAfterDecimation)
        m_endi = std::min(m_bgni + kMinReadAfterDecimation, m_rows);
    decimateP(0);
    if (m_peakSpacing == 0) {
        m_status = STS_NO_PEAKS;
        return 0;
    }

    if (m_annotate) {
        m_annotation.setNScnl(Annotate::TAX_DECIMATE, m_rows);
        m_annotation.setMtrxDim(m_rows, m_cols);
        m_annotation.setTraces(Annotate::TR_DECIMATED, m_pm);
        m_annotation.setCurrent(m_curr);
        int first = 0, last = 0, peaks = 0;
        float mean = 0.0f, dev = 0.0f;
        m_ispec.measRange(first, last, peaks);
        m_ispec.widthStats(mean, dev);
        m_annotation.setDecimData(first, last, peaks, mean, dev);
    }
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
    if (opt.has(kSmooth))
        prbevington();
    if (!specSep(opt))
        return 0;

    if (opt.has(kMobility)) {
        // The mobility step works on a copy holding just the read, where row r stands for trace
        // row m_bgni + r - 1. With m_bgni = 201, row 1 of the copy is row 201 of the trace, and
        // the results go back the same way.
        const int n = m_endi - m_bgni + 1;
        numkit::DMatrix read;
        std::vector<MobCtrlTbl> table;
        if (n >= 1 && read.tryResize(n, 4)) {
            for (int r = 1; r <= n; ++r)
                for (int lane = 1; lane <= 4; ++lane)
                    read[r][lane] = m_pm[m_bgni + r - 1][lane];
            table = buildMobilityTable(read, n);
        }
        if (table.empty()) {
            // An empty table, also the outcome when the copy could not be made, skips the
            // correction and clears the bit, so the holder of opt can tell that it was not
            // applied.
            opt.bits &= ~kMobility;
        } else {
            if (m_annotate)
                m_annotation.setMobTbl(table, static_cast<int>(table.size()));
            applyMobilityTable(read, n, table);
            for (int r = 1; r <= n; ++r)
                for (int lane = 1; lane <= 4; ++lane)
                    m_pm[m_bgni + r - 1][lane] = read[r][lane];
        }
    }

    // Only the result of the first decimateP() call counts here: a trace decimated there is not
    // interpolated again.
    if (m_ds != VAd4 && !decimated && m_peakSpacing < 8 && m_smplRate != INTERP_NONE) {
        if (!interpolate(true))
            return 0;
        if (m_annotate)
            m_annotation.setNScnl(Annotate::TAX_INTERPOLATE, m_rows);
    }
    // Set a second time because interpolation may have changed the rows and bounds given above.
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
    return 1;
}

} // namespace qkcore
