// ImageLineData.cpp -- the image line profile: x runs from the polyline, its image record in the
// graph file, text export and peak reports.
#include "plotkit/ImageLineData.h"

#include "plotkit/GraphFile.h"
#include "plotkit/ImageRecord.h"

#include <ui/DC.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <numeric>

// Holds an intensity profile sampled along a polyline on an image, and derives its x axis, file
// record and reports from the vertices. Vertices, resolutions and x mode feed vBuildStep and
// vBuildSegments, which give the millimetres per sample and the x runs that the curve is plotted
// on; a change to any of those inputs needs a rebuild. Loading reads the base curve first, then
// the image record, and recomputes the pixel positions, which are not saved. The text export and
// the three reports read this state without changing it. The report columns and position units sit
// in one static CGrParam shared by all profiles.
IMPLEMENT_DYNAMIC(CImageLineData, CLineData)

CGrParam CImageLineData::m_GraphParam;

namespace cdf = plotkit::cdf;

namespace {

using plotkit::fieldText;
constexpr std::size_t kFileNameLimit = plotkit::kImageFileLimit;
constexpr std::size_t kTimeLimit = plotkit::kImageTimeLimit;
constexpr std::size_t kCommentLimit = plotkit::kImageCommentLimit;

} // namespace

// Every constructor allocates the image record, so the other methods dereference m_info without a
// null check.
CImageLineData::CImageLineData() : m_info(std::make_unique<ImgInfo>())
{
    m_xMode = kDistance;
}

// Copies the vertices, the image record and the positions, so the caller keeps its own buffers. A
// negative vertex count is taken as 0, and positions, when given, must hold n entries. Mode, units
// and resolutions are set before vBuildSegments because it computes the axis from them. The static
// position units matter only at this moment: changing them later leaves the axis of an existing
// profile as it is.
CImageLineData::CImageLineData(int n, double* values, int numVertices, const CPoint* vertices, int lineWidth,
                               const std::string& name, const ImgInfo& info, const CPoint* positions)
    : CLineData(n, values, 0, nullptr, name, "mm", fieldText(info.fileUnits, sizeof info.fileUnits), 1),
      m_info(std::make_unique<ImgInfo>(info)), m_vertices(vertices, vertices + std::max(numVertices, 0)),
      m_lineWidth(lineWidth)
{
    // The report's position units choose the x axis; units 2 (image x and y) have no axis of their
    // own and show pixels.
    m_xMode = m_GraphParam.positionUnits == 1 ? kDistance : kPixel;
    m_xUnits = m_xMode == kPixel ? "Pixel" : "mm";
    if (positions && n > 0)
        m_positions.assign(positions, positions + n);
    // The step divides a length in millimetres by the sample steps, so both resolutions must be in
    // pixels per centimetre before the segments are built.
    m_xRes = plotkit::pixelsPerCentimetre(info.xResolution, info.resolutionUnit);
    m_yRes = plotkit::pixelsPerCentimetre(info.yResolution, info.resolutionUnit);
    vBuildSegments();
}

CImageLineData::CImageLineData(int file, int index)
    : CLineData(file, index), m_info(std::make_unique<ImgInfo>())
{
    // Set before bReadCDF, which picks the x units from the mode and may build segments with it.
    m_xMode = kDistance;
    bReadCDF(file, index);
}

CImageLineData::~CImageLineData() = default;

namespace {

// The coordinate a + k * d / steps rounded half away from zero, exactly: the same pixel of a leg
// rounds alike whichever end the leg starts from, so a leg drawn backwards gives the same pixels.
int along(int a, long long k, long long d, long long steps)
{
    const __int128 num = static_cast<__int128>(a) * steps + static_cast<__int128>(k) * d;
    const __int128 q = (2 * (num < 0 ? -num : num) + steps) / (2 * steps);
    return static_cast<int>(num < 0 ? -q : q);
}

// Sample steps of a leg: the larger of its x and y distances, so (0,0) to (4,2) has 4. The
// operands are widened before subtracting, as the difference of two ints may not fit an int.
long long span(const CPoint& a, const CPoint& b)
{
    return std::max(std::llabs(static_cast<long long>(b.x) - a.x),
                    std::llabs(static_cast<long long>(b.y) - a.y));
}

// Samples along a polyline: 1 + the spans of its legs (0 without vertices).
long long polylineCount(std::span<const CPoint> vertices)
{
    if (vertices.empty())
        return 0;
    long long count = 1;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k)
        count += span(vertices[k], vertices[k + 1]);
    return count;
}

} // namespace

// Walks the longer axis one pixel per step and rounds the other, returning both end points: (0,0)
// to (4,2) gives (0,0), (1,1), (2,1), (3,2), (4,2). Coinciding ends give one point, handled apart
// because along() divides by the step count.
std::vector<CPoint> CImageLineData::GetSegmentPixels(CPoint a, CPoint b)
{
    const long long dx = static_cast<long long>(b.x) - a.x;
    const long long dy = static_cast<long long>(b.y) - a.y;
    const long long steps = std::max(std::llabs(dx), std::llabs(dy));
    std::vector<CPoint> points;
    points.reserve(static_cast<std::size_t>(steps + 1));
    if (steps == 0)
        points.push_back(a);
    for (long long k = 0; steps > 0 && k <= steps; ++k)
        points.emplace_back(along(a.x, k, dx, steps), along(a.y, k, dy, steps));
    return points;
}

std::vector<CPoint> CImageLineData::GetPolylinePixels(std::span<const CPoint> vertices)
{
    std::vector<CPoint> points;
    if (vertices.empty())
        return points;
    points.reserve(static_cast<std::size_t>(polylineCount(vertices)));
    points.push_back(vertices.front());
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        const std::vector<CPoint> leg = GetSegmentPixels(vertices[k], vertices[k + 1]);
        // Each leg starts on the pixel the previous one ended with, so its first point is dropped
        // to keep one entry per sample. A leg has at least one point, which makes begin() + 1
        // valid; a leg between coinciding vertices adds nothing.
        points.insert(points.end(), leg.begin() + 1, leg.end());
    }
    return points;
}

// Indices outside the profile give the nearest end, so the reports can look up an index just
// before or after the samples. The empty case has to be caught first: std::clamp requires a lower
// bound that is not above the upper one.
CPoint CImageLineData::GetPosition(int i) const
{
    if (m_positions.empty())
        return CPoint(0, 0);
    return m_positions[static_cast<std::size_t>(std::clamp(i, 0, iGetNumPositions() - 1))];
}

int CImageLineData::bIsFileType(int file, int index)
{
    return plotkit::isGraphType(file, index, "line_profile") ? 1 : 0;
}

// Unlike GetPosition, an index out of range is not clamped but gives (0,0). That can also be a
// real vertex, so the result alone does not tell whether the index was valid.
CPoint CImageLineData::GetVertex(int i) const
{
    if (i < 0 || i >= iGetNumVert())
        return CPoint(0, 0);
    return m_vertices[static_cast<std::size_t>(i)];
}

std::string CImageLineData::GetXModeName(int mode) const
{
    return mode == kPixel ? "Pixel" : mode == kDistance ? "Distance" : "";
}

std::string CImageLineData::GetYModeName(int) const
{
    return "Intensity";
}

// Returns the mode in force before the call, so a caller can restore it later by passing that
// value back. An unknown mode, or the current one, changes nothing. The segments are rebuilt on a
// change because they store their start and step in x units.
int CImageLineData::iSetXMode(int mode)
{
    const int previous = m_xMode;
    if (mode != m_xMode && (mode == kPixel || mode == kDistance)) {
        m_xMode = mode;
        m_xUnits = mode == kPixel ? "Pixel" : "mm";
        vBuildSegments();
    }
    return previous;
}

// Divides the total length by the total number of sample steps. Legs of 3 mm over 30 steps and 4
// mm over 40 steps give 7 / 70 = 0.1 mm. Without vertices, or when they all coincide, there are no
// steps and the result is 0 rather than a division by zero.
void CImageLineData::vBuildStep()
{
    // One step for the whole polyline: the profile's distance axis is linear even where the legs
    // turn or differ in length.
    long long steps = 0;
    double mm = 0.0;
    for (std::size_t k = 0; k + 1 < m_vertices.size(); ++k) {
        steps += span(m_vertices[k], m_vertices[k + 1]);
        mm += CMMDist(m_vertices[k], m_vertices[k + 1], m_xRes, m_yRes);
    }
    m_step = steps > 0 ? mm / static_cast<double>(steps) : 0.0;
}

// Turns the polyline into x runs, one for each leg that has a length, replacing the earlier ones.
// Vertices, resolutions, x mode and, for coinciding vertices, the sample count must be set before
// the call. vBuildStep comes first because the distance axis is scaled by m_step.
void CImageLineData::vBuildSegments()
{
    vBuildStep();
    const bool distance = m_xMode == kDistance;
    std::vector<CXSegment> legs;
    int first = 0;
    for (std::size_t k = 0; k + 1 < m_vertices.size(); ++k) {
        const int d = CPixelDist(m_vertices[k], m_vertices[k + 1]);
        // Two vertices on one pixel make no leg: it has no length to spread its points over.
        if (d == 0)
            continue;
        // A profile indexes its points with int: legs past that range could not be addressed.
        if (d >= std::numeric_limits<int>::max() - first)
            break;
        // Neighbouring legs share the sample at their common vertex. With d = 30 and then 40, the
        // runs are 0 to 30 and 30 to 70; at 0.1 mm per step the second starts at x = 3.0 in
        // distance mode and at x = 30 in pixel mode.
        legs.emplace_back(distance ? first * m_step : first, distance ? m_step : 1.0, first, first + d);
        first += d;
    }
    // Vertices that all coincide put every sample at x 0.
    if (legs.empty() && m_vertices.size() >= 2)
        legs.emplace_back(0.0, 0.0, 0, std::max(m_numPts - 1, 0));
    // Without legs a null pointer and a count of 0 are passed. Otherwise the new array goes to
    // vSetSegments and is not freed here.
    CXSegment* segments = nullptr;
    if (!legs.empty()) {
        segments = new CXSegment[legs.size()];
        std::copy(legs.begin(), legs.end(), segments);
    }
    vSetSegments(segments, static_cast<int>(legs.size()));
    vDetermineRange();
}

int CImageLineData::bLoadCDF(int file, int index)
{
    // The base part has to be loaded first, as bReadCDF looks at the number of segments and
    // samples.
    if (!CLineData::bLoadCDF(file, index))
        return 0;
    return bReadCDF(file, index);
}

// Reads the image part over the current state and returns 1 even when the header or the
// coordinates are absent: a curve without them still counts as loaded and keeps the values it had.
// A negative file handle skips the lookup.
int CImageLineData::bReadCDF(int file, int index)
{
    m_xUnits = m_xMode == kPixel ? "Pixel" : "mm";
    const int var = file < 0 ? -1 : cdf::variable(file, cdf::varName("data_header", index), false);
    if (var < 0)
        return 1;
    // Starts from the current members, because getImageRecord leaves a value alone when the file
    // has no usable one.
    plotkit::ImageRecordValues values{m_lineWidth, m_xRes, m_yRes};
    plotkit::getImageRecord(file, var, *m_info, values);
    m_lineWidth = values.lineWidth;
    m_xRes = values.xRes;
    m_yRes = values.yRes;
    auto xs = cdf::getInts(file, var, "coord_x");
    if (!xs)
        return 1;
    // Coordinates that do not pair up describe no polyline.
    auto ys = cdf::getInts(file, var, "coord_y");
    m_vertices.clear();
    m_positions.clear();
    if (ys && ys->size() == xs->size())
        for (std::size_t k = 0; k < xs->size(); ++k)
            m_vertices.emplace_back((*xs)[k], (*ys)[k]);
    // Segments that are already there are kept and only the step is recomputed, since the distance
    // columns of the reports need it either way. Without segments the x axis is built from the
    // polyline just read.
    if (m_numSegments == 0)
        vBuildSegments();
    else
        vBuildStep();
    // Positions are kept only when there is one per sample: the reports index them by sample.
    if (!m_vertices.empty() && polylineCount(m_vertices) == m_numPts)
        m_positions = GetPolylinePixels(m_vertices);
    vRecalc();
    return 1;
}

// Writes the base curve, then the image record and the vertices, and returns 0 as soon as one step
// fails. The two coordinate lists always have equal length, which bReadCDF requires. Neither the x
// mode nor the pixel positions are written here; the positions are recomputed from the vertices on
// load.
int CImageLineData::bSaveCDF(int file, int index)
{
    if (!CLineData::bSaveCDF(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_header", index), true);
    if (var < 0)
        return 0;
    std::vector<std::int32_t> xs;
    std::vector<std::int32_t> ys;
    for (const CPoint& p : m_vertices) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    return plotkit::putImageRecord(file, var, "line_profile", *m_info, {m_lineWidth, m_xRes, m_yRes}) &&
           cdf::putInts(file, var, "coord_x", xs) && cdf::putInts(file, var, "coord_y", ys);
}

// The first letter comes from bit 1 and the second from bit 2, B when set and V when clear: 0
// gives VV, 1 gives BV, 2 gives VB and 3 gives BB.
std::string CImageLineData::sepText(const CPeak& peak) const
{
    std::string text;
    text += peak.ulGetSeparation() & 1 ? 'B' : 'V';
    text += peak.ulGetSeparation() & 2 ? 'B' : 'V';
    return text;
}

// Writes tab-separated sections: header, raw data, then peaks and baseline if there are any. The
// number format is changed along the way and not restored, so a caller that goes on using the
// stream has to set its own.
int CImageLineData::bSaveText(std::ostream& out) const
{
    const bool mm = m_xMode == kDistance;
    const int xp = iGetXPrec();
    const ImgInfo& info = *m_info;
    out << "Line Profile" << std::endl
        << "Image File\t" << fieldText(info.fileName, kFileNameLimit) << std::endl
        << "Scan Time\t" << fieldText(info.dateTime, kTimeLimit) << std::endl
        << "Prep Time\t" << fieldText(info.prepTime, kTimeLimit) << std::endl
        << "Prep Date\t" << fieldText(info.prepDate, kTimeLimit) << std::endl
        << "Comments\t" << fieldText(info.sampleInfo, kCommentLimit) << std::endl
        << "Name\t" << m_name << std::endl
        << "Coordinates\tX \tY " << std::endl;
    for (const CPoint& p : m_vertices)
        out << '\t' << p.x << '\t' << p.y << std::endl;
    out << "Width (" << m_xUnits << ")\t" << m_lineWidth << std::endl;
    // The resolutions keep the notation the caller's stream came with.
    out << "X Resolution (pixels/centimeter)\t" << m_xRes << std::endl
        << "Y Resolution (pixels/centimeter)\t" << m_yRes << std::endl;
    out << "Raw Data" << std::endl << "Pixel\t X\t Y\t mm\t rfu(Z)" << std::endl;
    // From here on setprecision counts decimals instead of significant digits. The noise line
    // further down switches this off for itself, and the sensitivity line switches it on again.
    out << std::fixed;
    if (!m_positions.empty()) {
        for (int i = 0; i < m_numPts; ++i) {
            const CPoint p = GetPosition(i);
            // Pixels are numbered from 1, while the distance starts at 0 for the first sample. The
            // distance is written in either x mode; only its number of decimals depends on the
            // mode.
            out << i + 1 << '\t' << p.x << '\t' << p.y << '\t' << std::setprecision(mm ? xp : 3) << i * m_step
                << '\t' << std::setprecision(iGetYPrec()) << m_y[i] << std::endl;
        }
    }
    out << std::endl;
    // The image pixel of a sample; lookups before the first or past the last sample give the
    // nearest one, and a profile without pixels leaves both fields empty.
    auto position = [&](int index) {
        if (!m_positions.empty()) {
            const CPoint p = GetPosition(index);
            out << p.x << '\t' << p.y << '\t';
        } else {
            out << "\t\t";
        }
    };
    if (m_peaks.GetSize() > 0) {
        out << "Quantitation Parameters" << std::endl;
        out << std::defaultfloat << std::setprecision(4) << "Noise\t" << m_params.dGetNoise() << std::endl;
        out << "Auto Noise Detect\t" << (m_params.bGetAutoNoise() ? "Yes" : "No") << std::endl;
        out << std::fixed << std::setprecision(0) << "Sensitivity\t" << m_params.dGetSensitivity()
            << std::endl;
        out << "Kernel\t" << m_params.iGetKernel() << std::endl;
        out << "Baseline Type\t" << baselineName() << std::endl;
        out << std::setprecision(4) << "Minimum Area\t" << m_params.dGetMinArea() << std::endl
            << "Maximum Area\t" << m_params.dGetMaxArea() << std::endl;
        out << "Peak Data" << std::endl << "Pixel\tX\tY\tmm\tArea\tHeight\tVariance\tSeparation" << std::endl;
        for (const CPeak* peak : m_peaks) {
            out << peak->iGetApex() << '\t';
            if (mm) {
                position(peak->iGetApex() - 1);
                out << std::setprecision(xp) << dToMM(peak->iGetApex()) << '\t' << dToMM(peak->iGetStart())
                    << '\t' << dToMM(peak->iGetEnd() - 1) << '\t';
            } else {
                out << peak->iGetStart() << '\t' << peak->iGetEnd() - 1 << '\t';
            }
            out << std::setprecision(3) << peak->dGetArea() << '\t' << peak->dGetHeight() << '\t'
                << sepText(*peak) << std::endl;
        }
        out << std::endl;
        out << "Peak Points" << std::endl
            << "Start\t\t\t\tStop" << std::endl
            << "Pixel\tX\tY\tmm\tPixel\tX\tY\tmm" << std::endl;
        out << std::setprecision(3);
        // Unlike the peak table above, these rows carry both pixel positions and millimetres
        // whatever the x mode.
        for (const CPeak* peak : m_peaks) {
            out << peak->iGetStart() << '\t';
            position(peak->iGetStart() - 1);
            out << dToMM(peak->iGetStart()) << '\t' << peak->iGetEnd() << '\t';
            position(peak->iGetEnd() - 1);
            out << dToMM(peak->iGetEnd()) << '\t' << std::endl;
        }
    }
    if (m_baseline.GetSize() > 0) {
        out << "Baseline Points" << std::endl << "Pixel\tX\tY\tmm\tCounts(Z)" << std::endl;
        for (const CBasePt* point : m_baseline) {
            out << point->iGetIndex();
            if (mm) {
                out << '\t';
                position(point->iGetIndex());
                out << std::setprecision(xp) << dToMM(point->iGetIndex()) << '\t' << point->dGetIntensity();
            }
            out << std::endl;
        }
    }
    return 1;
}

// Clamps the type into the name table, so a negative type gives the first name and one past the
// end gives the last instead of reading outside the array.
const char* CImageLineData::baselineName() const
{
    return CSlopeInteg::m_DefBaseline[std::clamp(m_params.iGetBaselineType(), 0,
                                                 CSlopeInteg::m_iNumBaseline - 1)];
}

// The denominator for the percent column. Each report computes it once before its rows; without
// peaks it is 0.
double CImageLineData::dTotalArea() const
{
    double total = 0.0;
    for (const CPeak* peak : m_peaks)
        total += peak->dGetArea();
    return total;
}

// An area of 2 in a total of 8 gives 25. A negative total also gives 0.
double CImageLineData::dPercent(const CPeak& peak, double total)
{
    // Peaks that all have area 0 share nothing: each shows 0.
    return total > 0 ? peak.dGetArea() * 100 / total : 0.0;
}

namespace {

// The headings of the peak tables in column order; position columns follow the report's units.
std::vector<std::string> peakHeadings(const CGrParam& g)
{
    std::vector<std::string> headings{"Peak #"};
    if (g.areaColumn)
        headings.emplace_back("Area");
    if (g.heightColumn)
        headings.emplace_back("Height");
    if (g.percentColumn)
        headings.emplace_back("Percent");
    for (auto [on, name] :
         {std::pair{g.startColumn, "Start"}, {g.apexColumn, "Apex"}, {g.endColumn, "End"}}) {
        if (!on)
            continue;
        const std::string word = name;
        if (g.positionUnits == 1)
            headings.push_back(word + "(mm)");
        else if (g.positionUnits == 0)
            headings.push_back(word + "(pixel)");
        else {
            headings.push_back(word + " X");
            headings.push_back(word + " Y");
        }
    }
    return headings;
}

// Needs a format with exactly one conversion for a double. The result is cut to 63 characters if
// the number is longer, which "%.4f" can reach with very large values.
std::string printf1(const char* spec, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, spec, value);
    return text;
}

} // namespace

int CImageLineData::bReport(std::FILE* out) const
{
    const CGrParam& g = m_GraphParam;
    std::fprintf(out, "%s %s\n", m_name.c_str(),
                 ("Line Width: " + std::to_string(m_lineWidth) + " Pixels").c_str());
    std::fprintf(out, "Sensitivity\tNoise\tMin. Area\tMax. Area\tAuto Noise\tBaseline\tKernel\n");
    std::fprintf(out, "%12.0lf\t", m_params.dGetSensitivity());
    std::fprintf(out, "%12.4lf\t", m_params.dGetNoise());
    // A limit that is not positive leaves its cell empty, but the tab is still written so that the
    // later columns stay under their headings.
    for (double area : {m_params.dGetMinArea(), m_params.dGetMaxArea()}) {
        if (area > 0)
            std::fprintf(out, "%12.4lf\t", area);
        else
            std::fprintf(out, "\t");
    }
    std::fprintf(out, "%s", m_params.bGetAutoNoise() ? "Yes\t" : "No\t");
    std::fprintf(out, "%s\t", baselineName());
    std::fprintf(out, "%d\n", m_params.iGetKernel());
    const std::vector<std::string> headings = peakHeadings(g);
    std::fprintf(out, "%s", headings[0].c_str());
    for (std::size_t c = 1; c < headings.size(); ++c)
        std::fprintf(out, "\t%s", headings[c].c_str());
    if (g.separationColumn)
        std::fprintf(out, "\tSeparation");
    std::fprintf(out, "\n");
    const double total = dTotalArea();
    // Writes two cells for units other than 0 and 1, just as peakHeadings emits two headings for
    // them; a change to one needs the same change in the other.
    auto position = [&](int index) {
        if (g.positionUnits == 1) {
            std::fprintf(out, "%12.0lf\t", dToMM(index));
        } else if (g.positionUnits == 0) {
            std::fprintf(out, "%d\t", index);
        } else {
            const CPoint p = GetPosition(index);
            std::fprintf(out, "%d\t%d\t", p.x, p.y);
        }
    };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        std::fprintf(out, "%d\t", number++);
        if (g.areaColumn)
            std::fprintf(out, "%12.3lf\t", peak->dGetArea());
        if (g.heightColumn)
            std::fprintf(out, "%12.3lf\t", peak->dGetHeight());
        if (g.percentColumn)
            std::fprintf(out, "%12.3lf\t", dPercent(*peak, total));
        if (g.startColumn)
            position(peak->iGetStart());
        if (g.apexColumn)
            position(peak->iGetApex());
        if (g.endColumn)
            position(peak->iGetEnd() - 1);
        if (g.separationColumn)
            std::fprintf(out, "%s", sepText(*peak).c_str());
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
    return 1;
}

// Same tables as the stdio version, but without the line width and with unpadded numbers. The
// stream keeps the format flags and precision set here.
int CImageLineData::bReport(std::ostream& out) const
{
    const CGrParam& g = m_GraphParam;
    out << m_name << std::endl;
    out << "Sensitivity\tNoise\tMin. Area\tMax. Area\tAuto Noise\tBaseline\tKernel" << std::endl;
    out << std::fixed << std::setprecision(0) << m_params.dGetSensitivity() << '\t';
    // Noise is written with 4 significant digits, so 12.3456 shows as 12.35; fixed notation is
    // turned on again right after it and stays on for the peak rows.
    out << std::defaultfloat << std::setprecision(4) << m_params.dGetNoise() << '\t';
    out << std::fixed << std::setprecision(4);
    for (double area : {m_params.dGetMinArea(), m_params.dGetMaxArea()}) {
        if (area > 0)
            out << area;
        out << '\t';
    }
    out << (m_params.bGetAutoNoise() ? "Yes\t" : "No\t") << baselineName() << '\t' << std::setprecision(0)
        << static_cast<double>(m_params.iGetKernel()) << std::endl;
    const std::vector<std::string> headings = peakHeadings(g);
    out << headings[0];
    for (std::size_t c = 1; c < headings.size(); ++c)
        out << '\t' << headings[c];
    if (g.separationColumn)
        out << "\tSeparation";
    out << std::endl;
    const double total = dTotalArea();
    // Millimetres follow the decimals the value columns left on the stream.
    const int mmDecimals = g.areaColumn || g.heightColumn || g.percentColumn ? 3 : 0;
    auto position = [&](int index) {
        if (g.positionUnits == 1) {
            out << std::setprecision(mmDecimals) << dToMM(index) << '\t';
        } else if (g.positionUnits == 0) {
            out << index << '\t';
        } else {
            const CPoint p = GetPosition(index);
            out << p.x << '\t' << p.y << '\t';
        }
    };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        out << number++ << '\t' << std::setprecision(3);
        if (g.areaColumn)
            out << peak->dGetArea() << '\t';
        if (g.heightColumn)
            out << peak->dGetHeight() << '\t';
        if (g.percentColumn)
            out << dPercent(*peak, total) << '\t';
        if (g.startColumn)
            position(peak->iGetStart());
        if (g.apexColumn)
            position(peak->iGetApex());
        if (g.endColumn)
            position(peak->iGetEnd() - 1);
        if (g.separationColumn)
            out << sepText(*peak);
        out << std::endl;
    }
    out << std::endl;
    return 1;
}

namespace {

// One table of the printed report: headings, then rows of cells, columns as wide as their widest.
struct Table {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lefts;
    std::vector<int> widths;

    // Measures with the font selected in dc, so the same font must be in use when drawing. A
    // column at 10 that is 40 wide, with a gap of 5, puts the next one at 55. Positions are
    // appended, so a second call would not replace the first layout.
    void layout(CDC& dc, int left, int gap)
    {
        for (std::size_t c = 0; c < headings.size(); ++c) {
            int width = dc.GetTextExtent(headings[c]).cx;
            for (const auto& row : rows)
                width = std::max(width, static_cast<int>(dc.GetTextExtent(row[c]).cx));
            lefts.push_back(left);
            widths.push_back(width);
            left += width + gap;
        }
    }
    // Headings centred with a rule under each, 1.25 lines below the row; returns the next row's y.
    int drawHeadings(CDC& dc, int y, int h) const
    {
        for (std::size_t c = 0; c < headings.size(); ++c) {
            CRect box(lefts[c], y, lefts[c] + widths[c], y + h);
            dc.DrawText(headings[c], &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
            dc.MoveTo(lefts[c], y + 5 * h / 4);
            dc.LineTo(lefts[c] + widths[c], y + 5 * h / 4);
        }
        return y + 3 * h / 2;
    }
    void drawRow(CDC& dc, const std::vector<std::string>& row, int y, int h, UINT align) const
    {
        for (std::size_t c = 0; c < row.size(); ++c) {
            CRect box(lefts[c], y, lefts[c] + widths[c], y + h);
            dc.DrawText(row[c], &box, align | DT_SINGLELINE | DT_NOCLIP);
        }
    }
};

} // namespace

// Draws the parameter table and then the peak table, breaking pages between peak rows. The caller
// must have started the first page and has to end the last one, since pages are ended here only at
// a break. The footer lies between one and two text lines below rect, so that margin must be left
// free.
int CImageLineData::bReport(CDC& dc, const CRect& rect, int startY, int page) const
{
    const CGrParam& g = m_GraphParam;
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    // Kept at 1 or more so that y moves on with each row and the page break test can be reached.
    const int h = std::max<int>(tm.tmHeight, 1);
    const int gap = tm.tmMaxCharWidth;

    Table params;
    params.headings = {"Sensitivity", "Noise", "Min. Area", "Max. Area", "Auto Noise", "Baseline", "Kernel"};
    params.rows.push_back({printf1("%.0f", m_params.dGetSensitivity()), printf1("%.4g", m_params.dGetNoise()),
                           m_params.dGetMinArea() > 0 ? printf1("%.4f", m_params.dGetMinArea()) : "",
                           m_params.dGetMaxArea() > 0 ? printf1("%.4f", m_params.dGetMaxArea()) : "",
                           m_params.bGetAutoNoise() ? "Yes" : "No", baselineName(),
                           std::to_string(m_params.iGetKernel())});
    params.layout(dc, rect.left, gap);
    // Below the top of the page something is already printed, so two lines are left free: startY
    // 300 with h = 20 gives 340. At the top no gap is added.
    int y = startY > rect.top ? startY + 2 * h : startY;
    y = params.drawHeadings(dc, y, h);
    params.drawRow(dc, params.rows[0], y, h, DT_CENTER);
    y += 2 * h;

    Table peaks;
    peaks.headings = peakHeadings(g);
    if (g.separationColumn)
        peaks.headings.emplace_back("Sep.");
    const double total = dTotalArea();
    auto position = [&](std::vector<std::string>& row, int index) {
        if (g.positionUnits == 1) {
            row.push_back(printf1("%.3f", dToMM(index)));
        } else if (g.positionUnits == 0) {
            row.push_back(std::to_string(index));
        } else {
            const CPoint p = GetPosition(index);
            row.push_back(std::to_string(p.x));
            row.push_back(std::to_string(p.y));
        }
    };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        std::vector<std::string> row{std::to_string(number++)};
        if (g.areaColumn)
            row.push_back(printf1("%.3f", peak->dGetArea()));
        if (g.heightColumn)
            row.push_back(printf1("%.3f", peak->dGetHeight()));
        if (g.percentColumn)
            row.push_back(printf1("%.3f", dPercent(*peak, total)));
        if (g.startColumn)
            position(row, peak->iGetStart());
        if (g.apexColumn)
            position(row, peak->iGetApex());
        if (g.endColumn)
            position(row, peak->iGetEnd() - 1);
        if (g.separationColumn)
            row.push_back(sepText(*peak));
        peaks.rows.push_back(std::move(row));
    }
    // Runs after all rows are collected, so the column widths fit every row and stay the same on
    // each page.
    peaks.layout(dc, rect.left, gap);
    auto footer = [&](int pageNumber) {
        const std::string text = "---Page " + std::to_string(pageNumber) + "---";
        CRect box(rect.left, rect.bottom + h, rect.right, rect.bottom + 2 * h);
        dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    };
    y = peaks.drawHeadings(dc, y, h);
    for (const auto& row : peaks.rows) {
        peaks.drawRow(dc, row, y, h, DT_RIGHT);
        y += h;
        // Breaks when another row would cross the bottom: with bottom = 1000 and h = 20 a row may
        // still start at 980, but not at 981. The footer must be drawn before EndPage to land on
        // the page just filled, and the headings are repeated on the new one.
        if (y > rect.bottom - h) {
            footer(page);
            ++page;
            dc.EndPage();
            dc.StartPage();
            y = peaks.drawHeadings(dc, rect.top, h);
        }
    }
    // A report that starts at page 1 and fits on it gets no page number; one that broke, or
    // started on a later page, gets its last footer here.
    if (page > 1)
        footer(page);
    return 1;
}
