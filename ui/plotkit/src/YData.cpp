// YData.cpp -- the series whose x values come from runs of uniformly spaced points.
#include "plotkit/2DData.h"
#include "plotkit/GraphFile.h"
#include "PointStore.h"

#include <cmath>
#include <iomanip>

// Stores only y values and works out each x from the run of evenly spaced points that covers its
// index. Reads go through segmentOf and xOf, so a point without a run has no x. m_ownsData covers
// both the y array and the runs, so the two are always freed or left alone together. Adding and
// replacing points changes the y array but not the stored ranges, which vDetermineRange
// recalculates.
IMPLEMENT_DYNAMIC(CYData, C2DData)

CYData::CYData(int n, double* y, int numSegments, CXSegment* segments, const std::string& name,
               const std::string& xUnits, const std::string& yUnits, int ownsData)
    : C2DData(n, name, xUnits, yUnits), m_segments(segments), m_y(y),
      m_numSegments(segments ? numSegments : 0), m_ownsData(ownsData)
{
    if (m_numSegments > 0)
        vDetermineRange();
}

CYData::CYData(int file, int index) : C2DData(file, index)
{
    // The qualified name makes plain that this class's version runs, as virtual calls in a
    // constructor never reach a derived class.
    CYData::bLoadCDF(file, index);
}

CYData::~CYData()
{
    if (m_ownsData) {
        delete[] m_y;
        delete[] m_segments;
    }
}

// When the series owns its data, the new array must come from new[], as it will be freed with
// delete[]. Passing the current array again changes only the number of points.
void CYData::replaceYData(double* y, int n)
{
    if (y != m_y) {
        if (m_ownsData)
            delete[] m_y;
        m_y = y;
    }
    m_numPts = n;
}

// Takes over the array under the current ownership flag. An owning series frees its old runs
// first, so it must not be given the array it already holds.
void CYData::vSetSegments(CXSegment* segments, int count)
{
    if (m_ownsData)
        delete[] m_segments;
    m_segments = segments;
    m_numSegments = segments ? count : 0;
}

int CYData::bLoadCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    if (!readHeader(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_values", index), false);
    if (var < 0)
        return 0;
    bool read = false;
    if (auto raw = cdf::getDoubles(file, var, "raw_data"); raw && !raw->empty()) {
        auto* y = new double[raw->size()];
        std::copy(raw->begin(), raw->end(), y);
        if (m_ownsData) {
            delete[] m_y;
        } else {
            // Arrays read from a file are owned; the caller's runs are copied so both can be freed.
            auto* own = m_numSegments > 0 ? new CXSegment[static_cast<std::size_t>(m_numSegments)] : nullptr;
            std::copy_n(m_segments, m_numSegments, own);
            m_segments = own;
            m_ownsData = 1;
        }
        m_y = y;
        // Capacity equals the number of points read, so there is no spare room and iAddValue
        // returns 0 on a freshly loaded series.
        m_numPts = m_maxPts = static_cast<int>(raw->size());
        read = true;
    }
    auto minX = cdf::getDoubles(file, var, "min_x");
    auto xInc = cdf::getDoubles(file, var, "x_inc");
    auto maxIndex = cdf::getInts(file, var, "max_index");
    // Runs are replaced only along with new y values and only when the three lists have equal,
    // nonzero length. Otherwise the earlier runs stay, and the load still succeeds if y values
    // were read.
    if (read && minX && xInc && maxIndex && !minX->empty() && minX->size() == xInc->size() &&
        minX->size() == maxIndex->size()) {
        const auto count = minX->size();
        auto* segments = new CXSegment[count];
        int first = 0;
        for (std::size_t k = 0; k < count; ++k) {
            // Only the end index of each run is stored; its start is the end of the run before.
            // Ends of 100 and 250 give runs from 0 to 100 and from 100 to 250.
            segments[k] = CXSegment((*minX)[k], (*xInc)[k], first, (*maxIndex)[k]);
            first = (*maxIndex)[k];
        }
        vSetSegments(segments, static_cast<int>(count));
    }
    if (m_numSegments > 0)
        vDetermineRange();
    return read ? 1 : 0;
}

int CYData::bSaveCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    if (!C2DData::bSaveCDF(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_values", index), true);
    if (var < 0 || !cdf::putDoubles(file, var, "raw_data", {m_y, static_cast<std::size_t>(m_numPts)}))
        return 0;
    if (m_numSegments <= 0)
        return 1;
    std::vector<double> minX;
    std::vector<double> xInc;
    std::vector<std::int32_t> maxIndex;
    for (int k = 0; k < m_numSegments; ++k) {
        minX.push_back(m_segments[k].dGetMinX());
        xInc.push_back(m_segments[k].dGetXInc());
        maxIndex.push_back(m_segments[k].iGetMaxIndex());
    }
    return cdf::putDoubles(file, var, "min_x", minX) && cdf::putDoubles(file, var, "x_inc", xInc) &&
           cdf::putInts(file, var, "max_index", maxIndex);
}

int CYData::bSaveText(std::ostream& out) const
{
    out << std::fixed << "Data Points\n" << m_xUnits << '\t' << m_yUnits << '\n';
    for (int i = 0; i < m_numPts; ++i) {
        double x = 0.0;
        xOf(i, x);
        out << std::setprecision(iGetXPrec()) << x << '\t' << std::setprecision(iGetYPrec()) << m_y[i]
            << '\n';
    }
    return 1;
}

// Runs are searched in order, so the first one wins where two share an index.
const CXSegment* CYData::segmentOf(int i) const
{
    for (int k = 0; k < m_numSegments; ++k)
        if (m_segments[k].bInRange(i))
            return &m_segments[k];
    return nullptr;
}

bool CYData::xOf(int i, double& x) const
{
    const CXSegment* segment = segmentOf(i);
    if (segment)
        x = segment->dGetValue(i);
    return segment != nullptr;
}

void CYData::vDetermineRange()
{
    if (m_numSegments <= 0)
        return;
    // The limits start reversed, so the first y value replaces both. The x range needs only the
    // first and last points, which relies on x rising along the series.
    m_xRange = CDblRange(DBL_MAX, -DBL_MAX);
    m_yRange = CDblRange(DBL_MAX, -DBL_MAX);
    const double first = m_segments[0].dGetValue(0);
    m_xRange.vSetMin(first);
    if (m_numPts > 0) {
        double last = 0.0;
        if (xOf(m_numPts - 1, last))
            m_xRange.vSetMax(last);
    }
    for (int i = 0; i < m_numPts; ++i)
        m_yRange |= CDblRange(m_y[i], m_y[i]);
}

int CYData::iGetYPrec() const
{
    const double r = m_yRange.dGetMax() - m_yRange.dGetMin();
    // Written as a negation so that a NaN range also ends here, along with a flat or still
    // reversed one, before log10 is taken.
    if (!(r > 0))
        return 0;
    // A wider range gets fewer decimals: 250 has a logarithm near 2.4, cut to 2, which gives 2
    // decimals. A range of 0.001 would give 7 and is held at 5.
    return std::clamp(4 - static_cast<int>(std::log10(r)), 0, 5);
}

// The result is not limited to existing points. An x before the first run is passed to that run
// and an x that no run contains goes to the last one, so callers must check the index, as
// MapXExact does.
int CYData::iGetIndex(double x) const
{
    if (m_numSegments <= 0)
        return 0;
    if (x < m_segments[0].dGetMinX())
        return m_segments[0].iGetIndex(x);
    for (int k = 0; k < m_numSegments; ++k)
        if (m_segments[k].bInRange(x))
            return m_segments[k].iGetIndex(x);
    return m_segments[m_numSegments - 1].iGetIndex(x);
}

CDblPt CYData::MapXExact(double x)
{
    if (m_numSegments <= 0 || m_numPts <= 0)
        return {};
    const int i = iGetIndex(x);
    // Left of the data the first point is returned; an index with no run or no stored point falls
    // through to the last point below.
    if (i < m_segments[0].iGetMinIndex())
        return {m_segments[0].dGetMinX(), m_y[0]};
    if (const CXSegment* segment = segmentOf(i); segment && i < m_numPts)
        return {segment->dGetValue(i), m_y[i]};
    return {m_segments[m_numSegments - 1].dGetMaxX(), m_y[m_numPts - 1]};
}

namespace {
// The arrays stay put while points are copied in, so the pointers are taken once per call.
auto storeY(double* y)
{
    // The x of the given point is dropped, since x follows from the index alone.
    return [y](int i, const CDblPt& p) { y[i] = p.dGetY(); };
}
} // namespace

int CYData::iAddValue(const CDblPt& pt)
{
    return plotkit_detail::appendPoint(m_numPts, m_maxPts, pt, storeY(m_y));
}

// Stores as many points as fit and returns that number: with 95 of 100 places used, adding 8
// stores 5.
int CYData::iAddValues(const CDblPt* pts, int count)
{
    return plotkit_detail::appendPoints(m_numPts, m_maxPts, pts, count, storeY(m_y));
}

int CYData::iSetValue(const CDblPt& pt, int index)
{
    return plotkit_detail::replacePoint(m_numPts, pt, index, storeY(m_y));
}

// Overwrites existing points and never lengthens the series: 5 points from index 98 of 100 replace
// only 2.
int CYData::iSetValues(const CDblPt* pts, int count, int start)
{
    return plotkit_detail::replacePoints(m_numPts, pts, count, start, storeY(m_y));
}

CDblPt CYData::GetValue(int index) const
{
    double x = 0.0;
    if (index < 0 || index >= m_numPts || !xOf(index, x))
        return {};
    return {x, m_y[index]};
}

// An index outside the series resets pt, but a valid index that no run covers leaves pt as it was,
// whereas GetValue returns a default point there.
void CYData::vGetValue(CDblPt& pt, int index) const
{
    double x = 0.0;
    if (index >= 0 && index < m_numPts && xOf(index, x))
        pt = CDblPt(x, m_y[index]);
    else if (index < 0 || index >= m_numPts)
        pt = CDblPt();
}

// The points come in an array made with new[]; an empty span allocates nothing. With 10 points,
// first 2 and last -1 give the 8 points from 2 to 9.
CDblPtVect CYData::GetValues(int first, int last) const
{
    return plotkit_detail::newPoints(m_numPts, first, last,
                                     [this](CDblPt* pts, int from, int to) { vGetValues(pts, from, to); });
}

// Point first lands in pts[0], so the caller's array needs room for last - first + 1 points.
// Indices outside the series yield default points through GetValue.
void CYData::vGetValues(CDblPt* pts, int first, int last) const
{
    plotkit_detail::readPoints(m_numPts, pts, first, last, [this](int i) { return GetValue(i); });
}
