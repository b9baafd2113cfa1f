// graphs/CImageHistogramData.h -- the region histogram series: how often each pixel value occurs
// inside a draw object, with the image's information block, the object's corners and the image's
// resolutions; kept in graph files beside the line profiles and written as text.
#pragma once

#include <plotkit/2DData.h>

#include <imag/ImgInfo.h>

#include <array>
#include <memory>
#include <optional>

class CImageHistogramData : public CXYData {
    DECLARE_DYNCREATE(CImageHistogramData)
public:
    /// The "graph_type" of its series in a graph file, written with its zero byte.
    static constexpr const char* kGraphType = "histogram";

    /// Empty: X mode 1, resolutions 1.0, no corners, line width 0.
    CImageHistogramData();
    /// Adopts `x` and `y` (new[], n values each: the pixel values and their counts). The X units are
    /// the image's units text, the Y units "Frequency"; the corners are (x1, y1) and (x2, y2).
    CImageHistogramData(int n, double* x, double* y, const ImgInfo& info, const std::string& name, int x1,
                        int y1, int x2, int y2);
    /// Series `index` of an open graph file; it has no corners.
    CImageHistogramData(int file, int index);
    ~CImageHistogramData() override;

    /// 1 when series `index` of an open graph file is a region histogram: its "graph_type" begins
    /// with "histogram" in any letter case; else 0.
    static int bIsFileType(int file, int index);

    int bLoadCDF(int file, int index) override;
    /// The values, then the image attributes on the series' header variable; 0 at the first write
    /// that fails. The corners are not stored.
    int bSaveCDF(int file, int index) override;
    /// Always 1.
    int bSaveText(std::ostream& out) const override;

    std::string GetXModeName(int) const override { return m_xUnits; }
    std::string GetYModeName(int) const override { return m_yUnits; }
    /// Modes 0 and 1 differ only in the decimals of X; the X units are taken again from the image's
    /// units text. Returns the previous mode; another mode changes nothing.
    int iSetXMode(int mode) override;
    int iGetXPrec() const override { return m_xMode == 0 ? 0 : 2; }
    int iGetYPrec() const override { return 3; }

    ImgInfo GetImageInfo() const { return *m_info; }
    /// (x1, y1, x2, y2), or nothing for a series read from a file or pasted.
    std::optional<std::array<int, 4>> GetCorners() const;
    double dGetXRes() const { return m_xRes; }
    double dGetYRes() const { return m_yRes; }
    int iGetLineWidth() const { return m_lineWidth; }

protected:
    /// The image part of the series' header; missing attributes change nothing. Always 1.
    int bReadCDF(int file, int index);

    std::unique_ptr<ImgInfo> m_info; // large: kept off the series' own footprint
    std::unique_ptr<std::array<CPoint, 2>> m_corners;
    double m_xRes = 1.0;
    double m_yRes = 1.0;
    int m_lineWidth = 0;
};
