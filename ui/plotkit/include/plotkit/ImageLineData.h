// plotkit/ImageLineData.h -- the line profile sampled along a polyline on an image, with the
// image's information record, and its text export and peak reports.
#pragma once

#include "plotkit/LineData.h"

#include <imag/ImgInfo.h>

#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

/// The area-report options: 18 switches, in this order.
struct CGrParam {
    std::int32_t showUserName = 0;
    std::int32_t showGraphName = 0;
    std::int32_t showImageName = 0;
    std::int32_t showImageComment = 0;
    std::int32_t showPresentTime = 0;
    std::int32_t showScanTime = 0;
    std::int32_t showPrepTime = 0;
    std::int32_t peakNumberColumn = 1;
    std::int32_t areaColumn = 1;
    std::int32_t heightColumn = 1;
    std::int32_t percentColumn = 1;
    std::int32_t varianceColumn = 1;
    std::int32_t startColumn = 0;
    std::int32_t apexColumn = 1;
    std::int32_t endColumn = 0;
    std::int32_t separationColumn = 1;
    std::int32_t positionUnits = 0; // 0 pixel, 1 distance, 2 x and y position
    std::int32_t printFormat = 0; // 0 graph and results, 1 results only
};

class CImageLineData : public CLineData {
    DECLARE_DYNAMIC(CImageLineData)
public:
    /// The report switches of every profile.
    static CGrParam m_GraphParam;

    enum { kPixel = 0, kDistance = 1 };

    CImageLineData();
    /// Adopts `values` (new[]); copies the vertices, the image record and, when given, the image
    /// pixel of every sample (`n` points).
    CImageLineData(int n, double* values, int numVertices, const CPoint* vertices, int lineWidth,
                   const std::string& name, const ImgInfo& info, const CPoint* positions = nullptr);
    CImageLineData(int file, int index);
    ~CImageLineData() override;

    /// Whether series `index` of an open graph file is a line profile.
    static int bIsFileType(int file, int index);

    /// The pixels from `a` to `b`, one per step along the longer axis, each coordinate rounded half
    /// away from zero, so that a leg drawn backwards gives the same pixels in reverse order.
    static std::vector<CPoint> GetSegmentPixels(CPoint a, CPoint b);
    /// The pixels of every leg in turn, each leg's first pixel shared with the previous leg's last.
    static std::vector<CPoint> GetPolylinePixels(std::span<const CPoint> vertices);

    const ImgInfo& GetImageInfo() const { return *m_info; }
    int iGetNumVert() const { return static_cast<int>(m_vertices.size()); }
    CPoint GetVertex(int i) const;
    double dGetXRes() const { return m_xRes; }
    double dGetYRes() const { return m_yRes; }
    int iGetLineWidth() const { return m_lineWidth; }
    /// Samples that know their image pixel: all of them, or none.
    int iGetNumPositions() const { return static_cast<int>(m_positions.size()); }
    /// The image pixel of sample i; an index outside the samples gives the nearest one.
    CPoint GetPosition(int i) const;
    /// Millimetres per sample step, one value along the whole polyline.
    double dGetStep() const { return m_step; }

    int iGetNumXModes() const override { return 2; }
    std::string GetXModeName(int mode) const override;
    std::string GetYModeName(int mode) const override;
    int iSetXMode(int mode) override;
    int iGetXPrec() const override { return m_xMode == kDistance ? 2 : 0; }
    int iGetYPrec() const override { return 3; }
    int bLoadCDF(int file, int index) override;
    int bSaveCDF(int file, int index) override;
    int bSaveText(std::ostream& out) const override;
    int bReport(CDC& dc, const CRect& rect, int y, int page) const override;
    int bReport(std::ostream& out) const override;
    int bReport(std::FILE* out) const override;

protected:
    /// The image part of a series; the tail of every read. Always 1.
    int bReadCDF(int file, int index);
    /// One run per polyline leg, in the units of the current x mode.
    void vBuildSegments();
    /// The millimetres per sample step from the vertices and resolutions.
    void vBuildStep();
    /// A point index as millimetres along the line at the x resolution.
    double dToMM(int index) const { return std::abs(index * 10.0 / m_xRes); }
    std::string sepText(const CPeak& peak) const;
    const char* baselineName() const;
    double dTotalArea() const;
    static double dPercent(const CPeak& peak, double total);

    std::unique_ptr<ImgInfo> m_info; // large: kept off the series' own footprint
    std::vector<CPoint> m_vertices;
    double m_xRes = 1.0;
    double m_yRes = 1.0;
    int m_lineWidth = 0;
    double m_step = 0.0;
    std::vector<CPoint> m_positions;
};
