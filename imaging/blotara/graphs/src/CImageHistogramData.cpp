// CImageHistogramData.cpp -- the region histogram series: construction from counts and from graph
// files, its image attributes in the file, the X modes and the text export.
#include "graphs/CImageHistogramData.h"

#include <plotkit/GraphFile.h>
#include <plotkit/ImageRecord.h>

#include <algorithm>
#include <cstring>
#include <iomanip>

// Holds a region's histogram as an XY series together with the attributes of the image it came
// from, and moves both to and from graph files and text. The base class handles the points, names
// and units; the code here adds the image record, kept in the "data_header" variable of the same
// index. On reading, the base part has to come first, because the image's units are recovered from
// the X units it loaded. The region's corners are known only to a series built from counts.
IMPLEMENT_DYNCREATE(CImageHistogramData, CXYData)

namespace cdf = plotkit::cdf;

namespace {

// Restores the caller's number format however the export ends.
class StreamFormat {
public:
    explicit StreamFormat(std::ostream& out) : m_out(out), m_flags(out.flags()), m_precision(out.precision())
    { }
    ~StreamFormat()
    {
        m_out.flags(m_flags);
        m_out.precision(m_precision);
    }
    // A copy would put the format back a second time, when it ended.
    StreamFormat(const StreamFormat&) = delete;
    StreamFormat& operator=(const StreamFormat&) = delete;

private:
    std::ostream& m_out;
    std::ios::fmtflags m_flags;
    std::streamsize m_precision;
};

std::string unitsOf(const ImgInfo& info)
{
    // The limit leaves out the field's last byte, matching the terminator that bReadCDF puts
    // there.
    return plotkit::fieldText(info.fileUnits, sizeof info.fileUnits - 1);
}

} // namespace

CImageHistogramData::CImageHistogramData() : m_info(std::make_unique<ImgInfo>())
{
    m_xMode = 1;
}

// Keeps its own copy of `info`, so the caller's record may change or go away afterwards. The X
// units come from that record, and both resolutions are converted to pixels per centimetre from
// the record's own resolution unit.
CImageHistogramData::CImageHistogramData(int n, double* x, double* y, const ImgInfo& info,
                                         const std::string& name, int x1, int y1, int x2, int y2)
    : CXYData(n, x, y, name, unitsOf(info), "Frequency"), m_info(std::make_unique<ImgInfo>(info)),
      m_corners(
          std::make_unique<std::array<CPoint, 2>>(std::array<CPoint, 2>{CPoint(x1, y1), CPoint(x2, y2)})),
      m_xRes(plotkit::pixelsPerCentimetre(info.xResolution, info.resolutionUnit)),
      m_yRes(plotkit::pixelsPerCentimetre(info.yResolution, info.resolutionUnit))
{
    m_xMode = 1;
}

// The base constructor has already read the points, so only the image record is left to read;
// going through bLoadCDF would load the points again. The corners stay unset.
CImageHistogramData::CImageHistogramData(int file, int index)
    : CXYData(file, index), m_info(std::make_unique<ImgInfo>())
{
    m_xMode = 1;
    bReadCDF(file, index);
}

CImageHistogramData::~CImageHistogramData() = default;

int CImageHistogramData::bIsFileType(int file, int index)
{
    return plotkit::isGraphType(file, index, kGraphType) ? 1 : 0;
}

std::optional<std::array<int, 4>> CImageHistogramData::GetCorners() const
{
    if (!m_corners)
        return std::nullopt;
    const auto& [a, b] = *m_corners;
    return std::array<int, 4>{a.x, a.y, b.x, b.y};
}

int CImageHistogramData::bLoadCDF(int file, int index)
{
    if (!CXYData::bLoadCDF(file, index))
        return 0;
    return bReadCDF(file, index);
}

// A negative file or a missing header variable is no failure: the image attributes keep their
// present values and the result is still 1.
int CImageHistogramData::bReadCDF(int file, int index)
{
    const int var = file < 0 ? -1 : cdf::variable(file, cdf::varName("data_header", index), false);
    if (var < 0)
        return 1;
    // The file does not store the image's units text: its X units stand for it, so a change of X
    // mode keeps them.
    const std::size_t units = std::min(m_xUnits.size(), sizeof m_info->fileUnits - 1);
    // The length was cut to one less than the field, so the terminator written next always fits.
    std::memcpy(m_info->fileUnits, m_xUnits.data(), units);
    m_info->fileUnits[units] = '\0';
    // Starts from the present members, so a value the record read leaves alone is copied back
    // unchanged.
    plotkit::ImageRecordValues values{m_lineWidth, m_xRes, m_yRes};
    plotkit::getImageRecord(file, var, *m_info, values);
    m_lineWidth = values.lineWidth;
    m_xRes = values.xRes;
    m_yRes = values.yRes;
    return 1;
}

// Both parts must succeed for a result of 1. The points are written first, so they may already be
// in the file when the image record fails.
int CImageHistogramData::bSaveCDF(int file, int index)
{
    if (file < 0 || !CXYData::bSaveCDF(file, index))
        return 0;
    const int var = cdf::variable(file, cdf::varName("data_header", index), true);
    return var >= 0 && plotkit::putImageRecord(file, var, kGraphType, *m_info, {m_lineWidth, m_xRes, m_yRes})
               ? 1
               : 0;
}

// Returns the mode that was set before, also when the request is refused or changes nothing. Modes
// 0 and 1 both take the image's units; the range is worked out again after the mode is stored.
int CImageHistogramData::iSetXMode(int mode)
{
    const int previous = m_xMode;
    if (mode == m_xMode || (mode != 0 && mode != 1))
        return previous;
    m_xMode = mode;
    m_xUnits = unitsOf(*m_info);
    vDetermineRange();
    return previous;
}

int CImageHistogramData::bSaveText(std::ostream& out) const
{
    // Must live until the return, since the fixed notation and precisions set below stay on the
    // stream.
    StreamFormat keep(out);
    out << "Histogram\n"
        << "Image File\t" << plotkit::fieldText(m_info->fileName, plotkit::kImageFileLimit) << '\n'
        << "Name\t" << m_name << '\n'
        << "Coordinates\tX1\tY1\tX2\tY2\n";
    // A series read from a file or pasted has no corners: their line stays empty.
    if (const auto corners = GetCorners())
        out << '\t' << (*corners)[0] << '\t' << (*corners)[1] << '\t' << (*corners)[2] << '\t'
            << (*corners)[3];
    out << '\n'
        << "Raw Data\n"
        << "rfu\tFrequency\n"
        << std::fixed;
    // X and Y have their own precision, and a precision lasts until the next one, so it is set
    // before each number.
    for (int i = 0; i < m_numPts; ++i)
        out << std::setprecision(iGetXPrec()) << m_x[i] << '\t' << std::setprecision(iGetYPrec()) << m_y[i]
            << '\n';
    out << '\n';
    return 1;
}
