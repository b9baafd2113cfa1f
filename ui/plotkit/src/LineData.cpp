// LineData.cpp -- the line series: integration entry, edits, and its records in the graph file.
#include "plotkit/LineData.h"

#include "plotkit/GraphFile.h"

// Keeps the integration of one curve: its settings, its baseline points and its peaks, which have
// to change together. Integrating fills all three from the values, and an edit alters one list and
// then has the peaks measured again with the stored settings. Peaks refer to base points by
// position, so a changed baseline needs that recalculation before the peak data fits it again. The
// list records at the end save each list as parallel arrays under one variable, and loading checks
// the indices against the series before anything uses them.
IMPLEMENT_DYNAMIC(CLineData, CYData)

namespace cdf = plotkit::cdf;

CLineData::CLineData(int n, double* y, int numSegments, CXSegment* segments, const std::string& name,
                     const std::string& xUnits, const std::string& yUnits, int ownsData)
    : CYData(n, y, numSegments, segments, name, xUnits, yUnits, ownsData)
{ }

CLineData::CLineData(int file, int index) : CYData(file, index)
{
    // While the base constructor runs, no call can reach this class's overrides, so the line
    // records are read here, once the lists exist.
    vReadLineRecords(file, index);
}

CLineData::~CLineData()
{
    // The lists hold plain pointers to elements made with new; vClean deletes the elements before
    // emptying the list.
    m_peaks.vClean();
    m_baseline.vClean();
}

int CLineData::bLoadCDF(int file, int index)
{
    const int ok = CYData::bLoadCDF(file, index);
    vReadLineRecords(file, index);
    return ok;
}

void CLineData::vReadLineRecords(int file, int index)
{
    // The base class must have loaded the series first, because the checks below compare with
    // m_numPts.
    m_params.bLoadCDF(file, index);
    m_baseline.bLoadCDF(file, index);
    m_peaks.bLoadCDF(file, index);
    // Stored indices are outside input: what does not fit this series' points is dropped, so
    // later recalculation and drawing never read beyond the values.
    for (int k = m_baseline.GetUpperBound(); k >= 0; --k)
        if (m_baseline[k]->iGetIndex() < 0 || m_baseline[k]->iGetIndex() >= m_numPts) {
            // Walking from the back keeps the positions still to be visited valid, since RemoveAt
            // shifts just the later ones.
            delete m_baseline[k];
            m_baseline.RemoveAt(k);
        }
    for (int k = m_peaks.GetUpperBound(); k >= 0; --k) {
        const CPeak& p = *m_peaks[k];
        // A kept peak has 0 <= start < end < m_numPts and its apex within start..end. With 100
        // points, a peak 90..100 is dropped because 99 is the last index. The base point numbers
        // are not tested here: vCalcPeakData clamps them and the drawing loops skip those out of
        // range.
        if (p.iGetStart() < 0 || p.iGetEnd() >= m_numPts || p.iGetStart() >= p.iGetEnd() ||
            p.iGetApex() < p.iGetStart() || p.iGetApex() > p.iGetEnd()) {
            delete m_peaks[k];
            m_peaks.RemoveAt(k);
        }
    }
}

int CLineData::bSaveCDF(int file, int index)
{
    // The chain stops at the first part that fails. An empty list returns 1, so a series without
    // peaks still gets its baseline saved.
    return CYData::bSaveCDF(file, index) && m_params.bSaveCDF(file, index) && m_peaks.bSaveCDF(file, index) &&
           m_baseline.bSaveCDF(file, index);
}

void CLineData::vDetermineIntensityRange()
{
    // The range starts inverted so that the first value sets both ends; a series without points
    // keeps it inverted.
    m_yRange = CDblRange(DBL_MAX, -DBL_MAX);
    for (int i = 0; i < m_numPts; ++i)
        m_yRange |= CDblRange(m_y[i], m_y[i]);
}

int CLineData::bIntegrate(CSlopeInteg& params)
{
    // iCreate may change params: it can switch on the automatic noise, fill in the estimate and
    // shorten the kernel. Copying them afterwards stores the settings that were really used.
    m_peaks.iCreate(values(), params, m_baseline);
    m_params = params;
    SetModifiedFlag(1);
    return 1;
}

void CLineData::vRecalc()
{
    // Recalculating also applies the area limits, so an edit can make peaks disappear as well as
    // change their numbers.
    m_peaks.vRecalcPeaks(values(), m_params, m_baseline);
}

void CLineData::vEdited()
{
    vRecalc();
    SetModifiedFlag(1);
}

// Point k of the result is base point k of the list; drawing relies on this when it follows a
// peak's base point numbers.
CDblPtVect CLineData::GetBaselineValues() const
{
    const int count = m_baseline.GetSize();
    if (count == 0)
        return {};
    auto* pts = new CDblPt[static_cast<std::size_t>(count)];
    for (int k = 0; k < count; ++k) {
        double x = 0.0;
        xOf(m_baseline[k]->iGetIndex(), x);
        pts[k] = CDblPt(x, m_baseline[k]->dGetIntensity());
    }
    return {count, pts};
}

int CLineData::iGetPeakIndex(double x) const
{
    const int count = m_peaks.GetSize();
    const int i = iGetIndex(x);
    if (count == 0 || i < 0 || i >= m_numPts)
        return -1;
    auto contains = [&](int k) { return m_peaks[k]->iGetStart() <= i && i <= m_peaks[k]->iGetEnd(); };
    if (contains(0))
        return 0;
    // Binary search over peaks sorted by start. The upper end may still be untested when the two
    // bounds become neighbours, so one more pass follows, which is what `closed` counts. With
    // peaks 0..10, 20..30 and 40..50 and i = 45, probe 1 moves lower to 1, and the extra pass
    // probes 2 and finds it.
    int lower = 0;
    int upper = count - 1;
    int closed = 0;
    while (closed < 2) {
        const int probe = lower + (upper - lower + 1) / 2;
        if (contains(probe))
            return probe;
        if (i < m_peaks[probe]->iGetStart())
            upper = probe;
        else
            lower = probe;
        if (upper - lower <= 1)
            ++closed;
    }
    return -1;
}

int CLineData::bSplitPeak(double x)
{
    const int k = iGetPeakIndex(x);
    if (k < 0 || !m_peaks.bSplitPeak(k, iGetIndex(x), values(), m_params, m_baseline))
        return 0;
    // The list has already recalculated its peaks, so just the flag is left to set.
    SetModifiedFlag(1);
    return 1;
}

int CLineData::bInsertPeak(double x1, double x2)
{
    if (!m_peaks.bInsertPeak(iGetIndex(x1), iGetIndex(x2), values(), m_params, m_baseline))
        return 0;
    SetModifiedFlag(1);
    return 1;
}

int CLineData::bDeletePeak(int k)
{
    if (k < 0 || k >= m_peaks.GetSize())
        return 0;
    delete m_peaks[k];
    m_peaks.RemoveAt(k);
    vEdited();
    return 1;
}

int CLineData::bSetBaselinePt(int k, const CDblPt& pt)
{
    const int i = iGetIndex(pt.dGetX());
    if (k < 0 || k >= m_baseline.GetSize() || i < 0 || i >= m_numPts)
        return 0;
    m_baseline[k]->vSetIndex(i);
    m_baseline[k]->vSetIntensity(pt.dGetY());
    vEdited();
    return 1;
}

int CLineData::bDeleteBaselinePt(int k)
{
    // The first and last base points cannot be deleted, so the baseline keeps both its ends.
    if (k <= 0 || k >= m_baseline.GetUpperBound())
        return 0;
    delete m_baseline[k];
    m_baseline.RemoveAt(k);
    vEdited();
    return 1;
}

int CLineData::bInsertBaselinePt(const CDblPt& pt)
{
    const int i = iGetIndex(pt.dGetX());
    if (i < 0 || i >= m_numPts)
        return 0;
    for (int k = 0; k < m_baseline.GetSize(); ++k)
        if (m_baseline[k]->iGetIndex() == i)
            return 0; // a second base point on one index would make the baseline vertical there
    // The search starts at 1 and needs a later point, so a new point goes strictly between two
    // others. With points at 0, 50 and 99, index 60 is inserted at position 2.
    for (int k = 1; k < m_baseline.GetSize(); ++k)
        if (m_baseline[k]->iGetIndex() > i) {
            m_baseline.InsertAt(k, new CBasePt(i, pt.dGetY()));
            vEdited();
            return 1;
        }
    return 0;
}

// ---- records of the lists -----------------------------------------------------------------------

int CPeakList::bSaveCDF(int file, int index)
{
    if (GetSize() == 0)
        return 1;
    const int var = cdf::variable(file, cdf::varName("peaks", index), true);
    if (var < 0)
        return 0;
    // Element k of each array belongs to peak k. Height, area and base values are not stored, as
    // vCalcPeakData derives them again.
    std::vector<std::int32_t> start, end, apex, last, next, separation;
    for (const CPeak* p : *this) {
        start.push_back(p->iGetStart());
        end.push_back(p->iGetEnd());
        apex.push_back(p->iGetApex());
        last.push_back(p->iGetLastBase());
        next.push_back(p->iGetNextBase());
        separation.push_back(static_cast<std::int32_t>(p->ulGetSeparation()));
    }
    return cdf::putInts(file, var, "start", start) && cdf::putInts(file, var, "end", end) &&
           cdf::putInts(file, var, "apex", apex) && cdf::putInts(file, var, "last_base", last) &&
           cdf::putInts(file, var, "next_base", next) &&
           cdf::putInts(file, var, "separation_code", separation);
}

int CPeakList::bLoadCDF(int file, int index)
{
    const int var = cdf::variable(file, cdf::varName("peaks", index), false);
    if (var < 0)
        return 1;
    auto start = cdf::getInts(file, var, "start");
    if (!start || start->empty())
        return 1;
    auto get = [&](const char* name) {
        return cdf::getInts(file, var, name).value_or(std::vector<std::int32_t>());
    };
    const auto end = get("end"), apex = get("apex"), last = get("last_base"), next = get("next_base");
    const auto code = cdf::getInts(file, var, "separation_code");
    const auto legacy = code ? std::nullopt : cdf::getText(file, var, "separation", SIZE_MAX);
    // The start array decides how many peaks there are; a shorter or absent companion array
    // supplies 0.
    auto at = [](const std::vector<std::int32_t>& v, std::size_t k) { return k < v.size() ? v[k] : 0; };
    vClean();
    for (std::size_t k = 0; k < start->size(); ++k) {
        auto* peak = new CPeak;
        peak->vSetStart((*start)[k]);
        peak->vSetEnd(at(end, k));
        peak->vSetApex(at(apex, k));
        peak->vSetLastBase(at(last, k));
        peak->vSetNextBase(at(next, k));
        unsigned long separation = 0;
        if (code) {
            // Going through 32 unsigned bits undoes the cast made on saving without extending the
            // sign where unsigned long is wider.
            separation = static_cast<std::uint32_t>(at(*code, k));
        } else if (legacy && legacy->size() >= 4 * (k + 1)) {
            // The text holds four characters per peak, so peak 2 begins at offset 8 and needs 12
            // characters. A leading 'T' shifts the two flags by one place: "TBB" gives 1 + 2 = 3.
            const char* c = legacy->data() + 4 * k;
            if (c[0] == 'T')
                separation = (c[1] == 'B' ? 1 : 0) + (c[2] == 'B' ? 2 : 0);
            else
                separation = (c[0] == 'B' ? 1 : 0) + (c[1] == 'B' ? 2 : 0);
        }
        peak->vSetSeparation(separation);
        Add(peak);
    }
    return 1;
}

int CBaseList::bSaveCDF(int file, int index)
{
    if (GetSize() == 0)
        return 1;
    const int var = cdf::variable(file, cdf::varName("baseline_points", index), true);
    if (var < 0)
        return 0;
    std::vector<std::int32_t> indices;
    std::vector<double> intensities;
    for (const CBasePt* p : *this) {
        indices.push_back(p->iGetIndex());
        intensities.push_back(p->dGetIntensity());
    }
    return cdf::putInts(file, var, "basept_index", indices) &&
           cdf::putDoubles(file, var, "baseline_value", intensities);
}

int CBaseList::bLoadCDF(int file, int index)
{
    const int var = cdf::variable(file, cdf::varName("baseline_points", index), false);
    if (var < 0)
        return 1;
    auto indices = cdf::getInts(file, var, "basept_index");
    if (!indices || indices->empty())
        return 1;
    const auto values = cdf::getDoubles(file, var, "baseline_value").value_or(std::vector<double>());
    vClean();
    // Indices are taken as read; vReadLineRecords removes those outside the series afterwards.
    for (std::size_t k = 0; k < indices->size(); ++k)
        Add(new CBasePt((*indices)[k], k < values.size() ? values[k] : 0.0));
    return 1;
}
