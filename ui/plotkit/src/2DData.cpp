// 2DData.cpp -- the abstract series, its header record, and the explicit-x series.
#include "plotkit/2DData.h"

#include "plotkit/GraphFile.h"
#include "plotkit/PeakList.h"
#include "PointStore.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>

// Holds the series a graph draws. The base keeps the name, the units and the point counts and
// moves them to and from a numbered header record; the explicit-x series adds two parallel arrays,
// which it owns, and their ranges. Loading replaces the arrays and then recomputes the ranges.
// Lookup by x is a binary search, so the x values must ascend. Edits and bulk reads go through
// shared helpers that receive the counts and a small function touching the arrays. Two distance
// types at the end measure between pixel points.
IMPLEMENT_DYNAMIC(C2DData, CDocument)
IMPLEMENT_DYNAMIC(CXYData, C2DData)
IMPLEMENT_DYNAMIC(CNCurrent, CXYData)

namespace {
// Names, units and the graph type are read into fields of 127 characters.
constexpr std::size_t kNameLimit = 127;
} // namespace

// Count and capacity start equal, so a series built this way has no spare room.
C2DData::C2DData(int n, const std::string& name, const std::string& xUnits, const std::string& yUnits)
    : m_numPts(n), m_maxPts(n), m_name(name), m_xUnits(xUnits), m_yUnits(yUnits)
{ }

// The result of readHeader is dropped: without a header record the name and units keep their
// initial values, and a derived class has to notice the failure itself.
C2DData::C2DData(int file, int index)
{
    readHeader(file, index);
}

C2DData::~C2DData()
{
    // The derived part is already destroyed when this runs, so vRemove must not ask the series for
    // its points.
    if (m_dataVect)
        m_dataVect->vRemove(this);
}

// Success means that the record exists. A missing attribute is no failure: that field keeps the
// value it had.
bool C2DData::readHeader(int file, int index)
{
    const int var = plotkit::cdf::variable(file, plotkit::cdf::varName("data_header", index), false);
    if (var < 0)
        return false;
    if (auto text = plotkit::cdf::getText(file, var, "object_name", kNameLimit))
        m_name = *text;
    if (auto text = plotkit::cdf::getText(file, var, "x_units", kNameLimit))
        m_xUnits = *text;
    if (auto text = plotkit::cdf::getText(file, var, "y_units", kNameLimit))
        m_yUnits = *text;
    return true;
}

int C2DData::bLoadCDF(int file, int index)
{
    return readHeader(file, index) ? 1 : 0;
}

int C2DData::bSaveCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    const int var = cdf::variable(file, cdf::varName("data_header", index), true);
    // The chain stops at the first write that fails; attributes written before it stay in the
    // file.
    return var >= 0 && cdf::putText(file, var, "object_name", m_name) &&
           cdf::putText(file, var, "x_units", m_xUnits) && cdf::putText(file, var, "y_units", m_yUnits);
}

int C2DData::bSaveText(std::ostream& out) const
{
    out << std::fixed << m_name << '\n' << m_xUnits << m_yUnits << '\n';
    return 1;
}

int C2DData::bReport(CDC&, const CRect&, int, int) const
{
    return 0;
}
int C2DData::bReport(std::ostream&) const
{
    return 0;
}
int C2DData::bReport(std::FILE*) const
{
    return 0;
}

CPeakList C2DData::GetPeaks() const
{
    return {};
}

// ---- explicit x ---------------------------------------------------------------------------------

CXYData::CXYData(int n, double* x, double* y, const std::string& name, const std::string& xUnits,
                 const std::string& yUnits)
    : C2DData(n, name, xUnits, yUnits), m_x(x), m_y(y)
{
    // Needs the count and both arrays in place. The arrays now belong to the series and are freed
    // with delete[], so they must come from new[].
    vDetermineRange();
}

CXYData::CXYData(int file, int index) : C2DData(file, index)
{
    // The class is named because a constructor does not reach overrides of classes derived later.
    // On failure both counts become 0, so GetValue and the searches touch no array.
    if (CXYData::bLoadCDF(file, index) == 0)
        m_numPts = m_maxPts = 0;
}

CXYData::~CXYData()
{
    delete[] m_x;
    delete[] m_y;
}

int CXYData::bLoadCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    if (!readHeader(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_values", index), false);
    if (var < 0)
        return 0;
    auto x = cdf::getDoubles(file, var, "x_raw_data");
    auto y = cdf::getDoubles(file, var, "y_raw_data");
    // Both arrays must be there, hold something and match in length, since one index serves both.
    // Until this test passes the old points stay untouched, though the name and units may already
    // be the new ones.
    if (!x || !y || x->empty() || x->size() != y->size())
        return 0;
    delete[] m_x;
    delete[] m_y;
    const int n = static_cast<int>(x->size());
    m_x = new double[x->size()];
    m_y = new double[x->size()];
    std::copy(x->begin(), x->end(), m_x);
    std::copy(y->begin(), y->end(), m_y);
    m_numPts = m_maxPts = n;
    vDetermineRange();
    return 1;
}

int CXYData::bSaveCDF(int file, int index)
{
    namespace cdf = plotkit::cdf;
    if (!C2DData::bSaveCDF(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_values", index), true);
    const auto n = static_cast<std::size_t>(m_numPts);
    return var >= 0 && cdf::putDoubles(file, var, "x_raw_data", {m_x, n}) &&
           cdf::putDoubles(file, var, "y_raw_data", {m_y, n});
}

// Writes one line per point, x and y parted by a tab, each with its own number of decimals; the
// base's name and units lines are not included.
int CXYData::bSaveText(std::ostream& out) const
{
    out << std::fixed;
    for (int i = 0; i < m_numPts; ++i)
        out << std::setprecision(iGetXPrec()) << m_x[i] << '\t' << std::setprecision(iGetYPrec()) << m_y[i]
            << '\n';
    return 1;
}

void CXYData::vDetermineRange()
{
    // The ranges start inside out so that the first point sets both ends; starting at (0, 0) would
    // pull zero into every range. With no points they stay inside out. A NaN coordinate fails both
    // comparisons and changes nothing.
    m_xRange = CDblRange(DBL_MAX, -DBL_MAX);
    m_yRange = CDblRange(DBL_MAX, -DBL_MAX);
    for (int i = 0; i < m_numPts; ++i) {
        m_xRange |= CDblRange(m_x[i], m_x[i]);
        m_yRange |= CDblRange(m_y[i], m_y[i]);
    }
}

// Finds the point nearest to x by halving [lo, hi]. With x values 1, 2, 4, 8 and x = 5, mid starts
// at 2, lo moves there, and 4 is nearer than 8, so the result is 2. For x = 3 the distances tie
// and the lower index, 1, wins. An x beyond either end gives the end point. An empty series also
// returns 0, which is then no valid index.
int CXYData::iGetIndex(double x) const
{
    if (m_numPts <= 0)
        return 0;
    int lo = 0;
    int hi = m_numPts - 1;
    int mid = m_numPts / 2;
    for (;;) {
        if (x == m_x[mid])
            return mid;
        if (x < m_x[mid])
            hi = mid;
        else
            lo = mid;
        if (hi - lo <= 1)
            return std::fabs(x - m_x[lo]) <= std::fabs(m_x[hi] - x) ? lo : hi;
        // Rounds up, and since hi - lo is at least 2 here, mid falls strictly between them; every
        // pass therefore shrinks the interval and the loop ends.
        mid = lo + (hi - lo + 1) / 2;
    }
}

// Gives the nearest stored point, without interpolating; an empty series gives (0, 0).
CDblPt CXYData::MapXExact(double x)
{
    if (m_numPts <= 0)
        return {};
    const int i = std::clamp(iGetIndex(x), 0, m_numPts - 1);
    return {m_x[i], m_y[i]};
}

namespace {
// The arrays stay put while points are copied in, so the pointers are taken once per call.
auto storeXY(double* x, double* y)
{
    return [x, y](int i, const CDblPt& p) {
        x[i] = p.dGetX();
        y[i] = p.dGetY();
    };
}
} // namespace

int CXYData::iAddValue(const CDblPt& pt)
{
    // The helper gets the count, the capacity and a function that writes one point into both
    // arrays, so x and y stay in step.
    return plotkit_detail::appendPoint(m_numPts, m_maxPts, pt, storeXY(m_x, m_y));
}

int CXYData::iAddValues(const CDblPt* pts, int count)
{
    return plotkit_detail::appendPoints(m_numPts, m_maxPts, pts, count, storeXY(m_x, m_y));
}

int CXYData::iSetValue(const CDblPt& pt, int index)
{
    return plotkit_detail::replacePoint(m_numPts, pt, index, storeXY(m_x, m_y));
}

int CXYData::iSetValues(const CDblPt* pts, int count, int start)
{
    return plotkit_detail::replacePoints(m_numPts, pts, count, start, storeXY(m_x, m_y));
}

// An index out of range gives (0, 0), which a caller cannot tell from a real point at the origin.
CDblPt CXYData::GetValue(int index) const
{
    if (index < 0 || index >= m_numPts)
        return {};
    return {m_x[index], m_y[index]};
}

void CXYData::vGetValue(CDblPt& pt, int index) const
{
    pt = GetValue(index);
}

CDblPtVect CXYData::GetValues(int first, int last) const
{
    // The helper is handed vGetValues as the step that fills the new array.
    return plotkit_detail::newPoints(m_numPts, first, last,
                                     [this](CDblPt* pts, int from, int to) { vGetValues(pts, from, to); });
}

void CXYData::vGetValues(CDblPt* pts, int first, int last) const
{
    plotkit_detail::readPoints(m_numPts, pts, first, last, [this](int i) { return GetValue(i); });
}

// ---- distances ----------------------------------------------------------------------------------

// Vertices come from files: their differences are taken wide, so far-apart ones cannot overflow.
CPixelDist::CPixelDist(const CPoint& a, const CPoint& b)
    : m_dist(static_cast<int>(std::min<long long>(std::max(std::llabs(static_cast<long long>(b.x) - a.x),
                                                           std::llabs(static_cast<long long>(b.y) - a.y)),
                                                  std::numeric_limits<int>::max())))
{ }

// Each direction is scaled by its own resolution before the two are combined, so unequal
// resolutions still give a true length. With both at 100, offsets of 30 and 40 become 3 and 4, and
// the distance is 5. Neither resolution may be 0. Subtracting as doubles avoids integer overflow.
CMMDist::CMMDist(const CPoint& a, const CPoint& b, double xRes, double yRes)
{
    const double dx = 10.0 * (static_cast<double>(b.x) - a.x) / xRes;
    const double dy = 10.0 * (static_cast<double>(b.y) - a.y) / yRes;
    m_dist = std::sqrt(dx * dx + dy * dy);
}
