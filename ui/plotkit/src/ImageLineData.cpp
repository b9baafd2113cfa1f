// ImageLineData.cpp -- the image line profile: x runs from the polyline, its image record in the
// graph file, text export and peak reports.
#include "plotkit/ImageLineData.h"

#include "plotkit/GraphFile.h"

#include <ui/DC.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <numeric>

IMPLEMENT_DYNAMIC(CImageLineData, CLineData)

CGrParam CImageLineData::m_GraphParam;

namespace cdf = plotkit::cdf;

namespace {

// Field sizes of the image record, less the zero byte.
constexpr std::size_t kFileNameLimit = 255;
constexpr std::size_t kTimeLimit = 127;
constexpr std::size_t kCommentLimit = 4095;
constexpr double kInchToCm = 0.3937007874;

template <std::size_t N>
void copyField(char (&field)[N], const std::string& text, std::size_t limit)
{
    const std::size_t length = std::min({text.size(), limit, N - 1});
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

// A resolution in pixels per centimetre; a missing or zero ratio keeps 1.0 so that no distance is
// divided by zero.
double resolution(const Rational& r, std::uint16_t unit)
{
    if (r.denominator == 0 || r.numerator / r.denominator == 0)
        return 1.0;
    const double perUnit = r.numerator / r.denominator;
    return unit == 2 ? perUnit * kInchToCm : perUnit;
}

} // namespace

CImageLineData::CImageLineData() : m_info(std::make_unique<ImgInfo>())
{
    m_xMode = kDistance;
}

CImageLineData::CImageLineData(int n, double* values, int numVertices, const CPoint* vertices, int lineWidth,
                               const std::string& name, const ImgInfo& info)
    : CLineData(n, values, 0, nullptr, name, "mm", fieldText(info.fileUnits, sizeof info.fileUnits), 1),
      m_info(std::make_unique<ImgInfo>(info)), m_vertices(vertices, vertices + std::max(numVertices, 0)),
      m_lineWidth(lineWidth)
{
    m_xRes = resolution(info.xResolution, info.resolutionUnit);
    m_yRes = resolution(info.yResolution, info.resolutionUnit);
    m_xMode = kDistance;
    vBuildSegments();
}

CImageLineData::CImageLineData(int file, int index)
    : CLineData(file, index), m_info(std::make_unique<ImgInfo>())
{
    m_xMode = kDistance;
    bReadCDF(file, index);
}

CImageLineData::~CImageLineData() = default;

int CImageLineData::bIsFileType(int file, int index)
{
    const int var = cdf::variable(file, cdf::varName("data_header", index), false);
    if (var < 0)
        return 0;
    auto type = cdf::getText(file, var, "graph_type", 127);
    return type && type->size() >= 12 && strncasecmp(type->c_str(), "line_profile", 12) == 0 ? 1 : 0;
}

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

void CImageLineData::vBuildSegments()
{
    std::vector<CXSegment> legs;
    int first = 0;
    double minX = 0.0;
    for (std::size_t k = 0; k + 1 < m_vertices.size(); ++k) {
        const int d = CPixelDist(m_vertices[k], m_vertices[k + 1]);
        // Two vertices on one pixel make no leg: it has no length to spread its points over.
        if (d == 0)
            continue;
        // A profile indexes its points with int: legs past that range could not be addressed.
        if (d >= std::numeric_limits<int>::max() - first)
            break;
        const double mm = CMMDist(m_vertices[k], m_vertices[k + 1], m_xRes, m_yRes);
        if (m_xMode == kPixel)
            legs.emplace_back(first, 1.0, first, first + d);
        else
            legs.emplace_back(minX, mm / d, first, first + d);
        minX += mm;
        first += d;
    }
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
    const int ok = CLineData::bLoadCDF(file, index);
    bReadCDF(file, index);
    return ok;
}

void CImageLineData::bReadCDF(int file, int index)
{
    m_xUnits = m_xMode == kPixel ? "Pixel" : "mm";
    const int var = cdf::variable(file, cdf::varName("data_header", index), false);
    if (var >= 0) {
        ImgInfo& info = *m_info;
        if (auto text = cdf::getText(file, var, "image_file", kFileNameLimit))
            copyField(info.fileName, *text, kFileNameLimit);
        if (auto text = cdf::getText(file, var, "scan_timedate", kTimeLimit))
            copyField(info.dateTime, *text, kTimeLimit);
        if (auto text = cdf::getText(file, var, "prep_time", kTimeLimit))
            copyField(info.prepTime, *text, kTimeLimit);
        if (auto text = cdf::getText(file, var, "prep_date", kTimeLimit))
            copyField(info.prepDate, *text, kTimeLimit);
        if (auto text = cdf::getText(file, var, "comments", kCommentLimit))
            copyField(info.sampleInfo, *text, kCommentLimit);
        if (auto width = cdf::getInts(file, var, "line_width"); width && !width->empty())
            m_lineWidth = width->front();
        // A resolution of zero (or none) would make every millimetre infinite.
        if (auto res = cdf::getDoubles(file, var, "x_pixels_per_centimeter");
            res && !res->empty() && res->front() > 0)
            m_xRes = res->front();
        if (auto res = cdf::getDoubles(file, var, "y_pixels_per_centimeter");
            res && !res->empty() && res->front() > 0)
            m_yRes = res->front();
        auto xs = cdf::getInts(file, var, "coord_x");
        auto ys = cdf::getInts(file, var, "coord_y");
        if (xs && ys) {
            m_vertices.clear();
            for (std::size_t k = 0; k < std::min(xs->size(), ys->size()); ++k)
                m_vertices.emplace_back((*xs)[k], (*ys)[k]);
        }
    }
    if (m_numSegments == 0)
        vBuildSegments();
    vRecalc();
}

int CImageLineData::bSaveCDF(int file, int index)
{
    if (!CLineData::bSaveCDF(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_header", index), true);
    if (var < 0)
        return 0;
    const ImgInfo& info = *m_info;
    std::vector<std::int32_t> xs;
    std::vector<std::int32_t> ys;
    for (const CPoint& p : m_vertices) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    const std::int32_t width = m_lineWidth;
    return cdf::putText(file, var, "graph_type", "line_profile") &&
           cdf::putText(file, var, "image_file", fieldText(info.fileName, kFileNameLimit)) &&
           cdf::putText(file, var, "scan_timedate", fieldText(info.dateTime, kTimeLimit)) &&
           cdf::putText(file, var, "prep_time", fieldText(info.prepTime, kTimeLimit)) &&
           cdf::putText(file, var, "prep_date", fieldText(info.prepDate, kTimeLimit)) &&
           cdf::putText(file, var, "comments", fieldText(info.sampleInfo, kCommentLimit)) &&
           cdf::putInts(file, var, "line_width", {&width, 1}) &&
           cdf::putDoubles(file, var, "x_pixels_per_centimeter", {&m_xRes, 1}) &&
           cdf::putDoubles(file, var, "y_pixels_per_centimeter", {&m_yRes, 1}) &&
           cdf::putInts(file, var, "coord_x", xs) && cdf::putInts(file, var, "coord_y", ys);
}

std::string CImageLineData::sepText(const CPeak& peak) const
{
    std::string text;
    text += peak.ulGetSeparation() & 1 ? 'B' : 'V';
    text += peak.ulGetSeparation() & 2 ? 'B' : 'V';
    return text;
}

int CImageLineData::bSaveText(std::ostream& out) const
{
    const bool mm = m_xMode == kDistance;
    const int xp = iGetXPrec();
    out << std::fixed;
    out << "Line Profile\n"
        << "Image File\t" << fieldText(m_info->fileName, kFileNameLimit) << '\n'
        << "Name\t" << m_name << "\n\n"
        << "Coordinates\n"
        << "X (" << m_xUnits << ")\tY (" << m_xUnits << ")\n";
    for (const CPoint& p : m_vertices) {
        if (mm)
            out << std::setprecision(xp) << std::abs(static_cast<double>(p.x)) * 10.0 / m_xRes << '\t'
                << std::abs(static_cast<double>(p.y)) * 10.0 / m_yRes << '\n';
        else
            out << p.x << '\t' << p.y << '\n';
    }
    out << "\nWidth (" << m_xUnits << ")\t" << m_lineWidth << '\n';
    out << std::setprecision(6) << "X Resolution (pixels/centimeter)\t" << m_xRes << '\n'
        << "Y Resolution (pixels/centimeter)\t" << m_yRes << "\n\n";
    out << "Data Points\n"
        << GetXModeName(m_xMode) << " (" << m_xUnits << ")\t" << GetYModeName(0) << " (" << m_yUnits << ")\n";
    for (int i = 0; i < m_numPts; ++i) {
        double x = 0.0;
        xOf(i, x);
        out << std::setprecision(xp) << x << '\t' << std::setprecision(iGetYPrec()) << m_y[i] << '\n';
    }
    out << '\n';
    auto position = [&](int index) {
        if (mm)
            out << std::setprecision(xp) << dToMM(index);
        else
            out << index;
        out << '\t';
    };
    if (m_peaks.GetSize() > 0) {
        out << "Quantitation Parameters\n";
        out << std::defaultfloat << std::setprecision(4) << "Noise\t" << m_params.dGetNoise() << '\n'
            << std::fixed;
        out << "Auto Noise Detect\t" << (m_params.bGetAutoNoise() ? "Yes" : "No") << '\n';
        out << std::setprecision(0) << "Sensitivity\t" << m_params.dGetSensitivity() << '\n';
        out << "Kernel\t" << m_params.iGetKernel() << '\n';
        const int type = std::clamp(m_params.iGetBaselineType(), 0, CSlopeInteg::m_iNumBaseline - 1);
        out << "Baseline Type\t" << CSlopeInteg::m_DefBaseline[type] << '\n';
        out << std::setprecision(4) << "Minimum Area\t" << m_params.dGetMinArea() << '\n'
            << "Maximum Area\t" << m_params.dGetMaxArea() << "\n\n";
        out << "Peak Data\n"
            << "Apex (" << m_xUnits << ")\tStart (" << m_xUnits << ")\tEnd (" << m_xUnits
            << ")\tArea\tHeight\tSeparation\n";
        for (const CPeak* peak : m_peaks) {
            position(peak->iGetApex());
            position(peak->iGetStart());
            position(peak->iGetEnd() - 1);
            out << std::setprecision(3) << peak->dGetArea() << '\t' << peak->dGetHeight() << '\t'
                << sepText(*peak) << '\n';
        }
        out << '\n';
    }
    if (m_baseline.GetSize() > 0) {
        out << "Baseline Points\n" << m_xUnits << '\n';
        for (const CBasePt* point : m_baseline) {
            if (mm)
                out << std::setprecision(xp) << dToMM(point->iGetIndex()) << '\n';
            else
                out << point->iGetIndex() << '\n';
        }
    }
    return 1;
}

int CImageLineData::bReport(std::FILE* out) const
{
    const CGrParam& g = m_GraphParam;
    const bool mm = g.positionUnits == 1;
    const int type = std::clamp(m_params.iGetBaselineType(), 0, CSlopeInteg::m_iNumBaseline - 1);
    std::fprintf(out, "%s\n", m_name.c_str());
    std::fprintf(out, "Sensitivity\tNoise\tMin. Area\tMax. Area\tAuto Noise\tBaseline\tKernel\n");
    std::fprintf(out, "%12.0lf\t", m_params.dGetSensitivity());
    std::fprintf(out, "%12.4lf\t", m_params.dGetNoise());
    for (double area : {m_params.dGetMinArea(), m_params.dGetMaxArea()}) {
        if (area > 0)
            std::fprintf(out, "%12.4lf\t", area);
        else
            std::fprintf(out, "\t");
    }
    std::fprintf(out, "%s", m_params.bGetAutoNoise() ? "Yes\t" : "No\t");
    std::fprintf(out, "%s\t", CSlopeInteg::m_DefBaseline[type]);
    std::fprintf(out, "%d\n", m_params.iGetKernel());
    const char* unit = mm ? "(mm)" : "(pixel)";
    std::fprintf(out, "Peak #");
    if (g.areaColumn)
        std::fprintf(out, "\tArea");
    if (g.heightColumn)
        std::fprintf(out, "\tHeight");
    if (g.percentColumn)
        std::fprintf(out, "\tPercent");
    if (g.startColumn)
        std::fprintf(out, "\tStart%s", unit);
    if (g.apexColumn)
        std::fprintf(out, "\tApex%s", unit);
    if (g.endColumn)
        std::fprintf(out, "\tEnd%s", unit);
    if (g.separationColumn)
        std::fprintf(out, "\tSeparation");
    std::fprintf(out, "\n");
    double total = 0.0;
    for (const CPeak* peak : m_peaks)
        total += peak->dGetArea();
    auto position = [&](int index) {
        if (mm)
            std::fprintf(out, "%12.0lf\t", dToMM(index));
        else
            std::fprintf(out, "%d\t", index);
    };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        std::fprintf(out, "%d\t", number++);
        if (g.areaColumn)
            std::fprintf(out, "%12.3lf\t", peak->dGetArea());
        if (g.heightColumn)
            std::fprintf(out, "%12.3lf\t", peak->dGetHeight());
        if (g.percentColumn)
            std::fprintf(out, "%12.3lf\t", total > 0 ? peak->dGetArea() * 100 / total : 0.0);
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

int CImageLineData::bReport(std::ostream& out) const
{
    const CGrParam& g = m_GraphParam;
    const bool mm = g.positionUnits == 1;
    const int type = std::clamp(m_params.iGetBaselineType(), 0, CSlopeInteg::m_iNumBaseline - 1);
    out << m_name << '\n' << "Sensitivity\tNoise\tMin. Area\tMax. Area\tAuto Noise\tBaseline\tKernel\n";
    out << std::fixed << std::setprecision(0) << m_params.dGetSensitivity() << '\t';
    out << std::defaultfloat << std::setprecision(4) << m_params.dGetNoise() << '\t' << std::fixed;
    for (double area : {m_params.dGetMinArea(), m_params.dGetMaxArea()}) {
        if (area > 0)
            out << area;
        out << '\t';
    }
    out << (m_params.bGetAutoNoise() ? "Yes\t" : "No\t") << CSlopeInteg::m_DefBaseline[type] << '\t'
        << m_params.iGetKernel() << '\n';
    const char* unit = mm ? "(mm)" : "(pixel)";
    out << "Peak #";
    if (g.areaColumn)
        out << "\tArea";
    if (g.heightColumn)
        out << "\tHeight";
    if (g.percentColumn)
        out << "\tPercent";
    if (g.startColumn)
        out << "\tStart" << unit;
    if (g.apexColumn)
        out << "\tApex" << unit;
    if (g.endColumn)
        out << "\tEnd" << unit;
    if (g.separationColumn)
        out << "\tSeparation";
    out << '\n';
    double total = 0.0;
    for (const CPeak* peak : m_peaks)
        total += peak->dGetArea();
    auto position = [&](int index) {
        if (mm)
            out << dToMM(index) << '\t';
        else
            out << index << '\t';
    };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        out << number++ << '\t' << std::setprecision(3);
        if (g.areaColumn)
            out << peak->dGetArea() << '\t';
        if (g.heightColumn)
            out << peak->dGetHeight() << '\t';
        if (g.percentColumn)
            out << (total > 0 ? peak->dGetArea() * 100 / total : 0.0) << '\t';
        if (g.startColumn)
            position(peak->iGetStart());
        if (g.apexColumn)
            position(peak->iGetApex());
        if (g.endColumn)
            position(peak->iGetEnd() - 1);
        if (g.separationColumn)
            out << sepText(*peak);
        out << '\n';
    }
    out << '\n';
    return 1;
}

namespace {

std::string printf1(const char* spec, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, spec, value);
    return text;
}

// One table of the printed report: headings, then rows of cells, columns as wide as their widest.
struct Table {
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lefts;
    std::vector<int> widths;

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
    // Headings centred with a rule under each, 1.25 lines below the row.
    void drawHeadings(CDC& dc, int y, int h) const
    {
        for (std::size_t c = 0; c < headings.size(); ++c) {
            CRect box(lefts[c], y, lefts[c] + widths[c], y + h);
            dc.DrawText(headings[c], &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
            dc.MoveTo(lefts[c], y + 5 * h / 4);
            dc.LineTo(lefts[c] + widths[c], y + 5 * h / 4);
        }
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

int CImageLineData::bReport(CDC& dc, const CRect& rect, int startY, int page) const
{
    const CGrParam& g = m_GraphParam;
    const bool mm = g.positionUnits == 1;
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int h = std::max<int>(tm.tmHeight, 1);
    const int gap = tm.tmAveCharWidth;
    const int type = std::clamp(m_params.iGetBaselineType(), 0, CSlopeInteg::m_iNumBaseline - 1);

    Table params;
    params.headings = {"Sensitivity", "Noise", "Min. Area", "Max. Area", "Auto Noise", "Baseline", "Kernel"};
    params.rows.push_back({printf1("%.0f", m_params.dGetSensitivity()), printf1("%.4g", m_params.dGetNoise()),
                           m_params.dGetMinArea() > 0 ? printf1("%.4f", m_params.dGetMinArea()) : "",
                           m_params.dGetMaxArea() > 0 ? printf1("%.4f", m_params.dGetMaxArea()) : "",
                           m_params.bGetAutoNoise() ? "Yes" : "No", CSlopeInteg::m_DefBaseline[type],
                           std::to_string(m_params.iGetKernel())});
    params.layout(dc, rect.left, gap);
    int y = startY > rect.top ? startY + 2 * h : startY;
    params.drawHeadings(dc, y, h);
    y += 3 * h / 2;
    params.drawRow(dc, params.rows[0], y, h, DT_CENTER);

    Table peaks;
    const std::string unit = mm ? "(mm)" : "(pixel)";
    peaks.headings.push_back("Peak #");
    const bool columns[] = {g.areaColumn != 0,      g.heightColumn != 0, g.percentColumn != 0,
                            g.startColumn != 0,     g.apexColumn != 0,   g.endColumn != 0,
                            g.separationColumn != 0};
    const std::string names[] = {"Area",        "Height",     "Percent", "Start" + unit,
                                 "Apex" + unit, "End" + unit, "Sep."};
    for (int c = 0; c < 7; ++c)
        if (columns[c])
            peaks.headings.push_back(names[c]);
    double total = 0.0;
    for (const CPeak* peak : m_peaks)
        total += peak->dGetArea();
    auto position = [&](int index) { return mm ? printf1("%.3f", dToMM(index)) : std::to_string(index); };
    int number = 1;
    for (const CPeak* peak : m_peaks) {
        std::vector<std::string> row{std::to_string(number++)};
        const std::string cells[] = {printf1("%.3f", peak->dGetArea()),
                                     printf1("%.3f", peak->dGetHeight()),
                                     printf1("%.3f", total > 0 ? peak->dGetArea() * 100 / total : 0.0),
                                     position(peak->iGetStart()),
                                     position(peak->iGetApex()),
                                     position(peak->iGetEnd() - 1),
                                     sepText(*peak)};
        for (int c = 0; c < 7; ++c)
            if (columns[c])
                row.push_back(cells[c]);
        peaks.rows.push_back(std::move(row));
    }
    peaks.layout(dc, rect.left, gap);
    auto footer = [&](int pageNumber) {
        const std::string text = "---Page " + std::to_string(pageNumber) + "---";
        CRect box(rect.left, rect.bottom + h, rect.right, rect.bottom + 2 * h);
        dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
    };
    y += 2 * h;
    peaks.drawHeadings(dc, y, h);
    y += 3 * h / 2;
    const int firstPage = page;
    for (const auto& row : peaks.rows) {
        if (y + h >= rect.bottom - h) {
            footer(page);
            dc.EndPage();
            dc.StartPage();
            ++page;
            y = rect.top;
            peaks.drawHeadings(dc, y, h);
            y += 3 * h / 2;
        }
        peaks.drawRow(dc, row, y, h, DT_RIGHT);
        y += h;
    }
    if (page > firstPage)
        footer(page);
    return 1;
}
