// plotkit/2DData.h -- data series: the abstract series with its three interfaces, and the two ways
// of storing x (explicit arrays, or uniform runs of points).
#pragma once

#include "plotkit/SeriesHolder.h"
#include "plotkit/SlopeInteg.h"
#include "plotkit/Types.h"

#include <ui/Document.h>

#include <cstdio>
#include <ostream>
#include <string>

class CDC;
class CPeakList;

class I2DDataAttr {
public:
    virtual ~I2DDataAttr() = default;
    virtual void vSetName(const std::string& name) = 0;
    virtual std::string GetName() const = 0;
    virtual void vSetXUnits(const std::string& units) = 0;
    virtual std::string GetXUnits() const = 0;
    virtual void vSetYUnits(const std::string& units) = 0;
    virtual std::string GetYUnits() const = 0;
    virtual CDblRange GetXValRange() const = 0;
    virtual CDblRange GetYValRange() const = 0;
    virtual int iGetNumXModes() const = 0;
    virtual int iGetNumYModes() const = 0;
    virtual std::string GetXModeName(int mode) const = 0;
    virtual std::string GetYModeName(int mode) const = 0;
    /// Returns the previous mode.
    virtual int iSetXMode(int mode) = 0;
    virtual int iGetXMode() const = 0;
    virtual int iSetYMode(int mode) = 0;
    virtual int iGetYMode() const = 0;
    /// Decimals that x and y text carry.
    virtual int iGetXPrec() const = 0;
    virtual int iGetYPrec() const = 0;
};

/// Point access. Value arrays never grow: adds beyond the capacity and sets beyond the number of
/// points are refused (0, or a smaller count).
class I2DDataValue {
public:
    virtual ~I2DDataValue() = default;
    virtual int iGetNumPts() const = 0;
    virtual int iGetMaxPts() const = 0;
    virtual int iAddValue(const CDblPt& pt) = 0;
    virtual int iAddValue(const CDblPt* pt) = 0;
    virtual int iAddValues(const CDblPtVect& pts) = 0;
    virtual int iAddValues(const CDblPt* pts, int count) = 0;
    virtual int iSetValue(const CDblPt& pt, int index) = 0;
    virtual int iSetValue(const CDblPt* pt, int index) = 0;
    virtual int iSetValues(const CDblPtVect& pts, int start) = 0;
    virtual int iSetValues(const CDblPt* pts, int count, int start) = 0;
    /// (0, 0) outside the series.
    virtual CDblPt GetValue(int index) const = 0;
    virtual void vGetValue(CDblPt& pt, int index) const = 0;
    /// Points first to last (-1: the last point); the caller keeps both inside the series.
    virtual CDblPtVect GetValues(int first, int last) const = 0;
    virtual void vGetValues(CDblPt* pts, int first, int last) const = 0;
};

/// Peak areas and baseline editing; every edit answers 1 when it changed something.
class IArea {
public:
    virtual ~IArea() = default;
    virtual int bIsQuantSupported(int yMode) const = 0;
    virtual CSlopeInteg GetSlopeInteg() const = 0;
    virtual int bIntegrate(CSlopeInteg& params) = 0;
    virtual int bHasPeaks() const = 0;
    virtual int bHasBaseline() const = 0;
    /// Shares the series' own peaks: the caller must not delete them.
    virtual CPeakList GetPeaks() const = 0;
    virtual CDblPtVect GetBaselineValues() const = 0;
    virtual int iGetPeakIndex(double x) const = 0;
    virtual int bSplitPeak(double x) = 0;
    virtual int bInsertPeak(double x1, double x2) = 0;
    virtual int bDeletePeak(int peak) = 0;
    virtual int bSetBaselinePt(int base, const CDblPt& pt) = 0;
    virtual int bDeleteBaselinePt(int base) = 0;
    virtual int bInsertBaselinePt(const CDblPt& pt) = 0;
};

class C2DData : public CDocument, public I2DDataAttr, public I2DDataValue, public IArea {
    DECLARE_DYNAMIC(C2DData)
public:
    ~C2DData() override;

    /// The data document that holds the series (told when the series goes); null for none.
    void vSetDataVect(plotkit::SeriesHolder* doc) { m_dataVect = doc; }
    void vRemoveDataVect() { m_dataVect = nullptr; }
    C2DDataVect* pGetDataVect() const { return m_dataVect ? m_dataVect->pDataDocument() : nullptr; }

    virtual int bLoadCDF(int file, int index);
    virtual int bSaveCDF(int file, int index);
    virtual int bSaveText(std::ostream& out) const;
    virtual CDblPt MapXExact(double x) = 0;
    virtual int iGetIndex(double x) const = 0;
    virtual int bReport(CDC& dc, const CRect& rect, int y, int page) const;
    virtual int bReport(std::ostream& out) const;
    virtual int bReport(std::FILE* out) const;

    void vSetName(const std::string& name) override { m_name = name; }
    std::string GetName() const override { return m_name; }
    void vSetXUnits(const std::string& units) override { m_xUnits = units; }
    std::string GetXUnits() const override { return m_xUnits; }
    void vSetYUnits(const std::string& units) override { m_yUnits = units; }
    std::string GetYUnits() const override { return m_yUnits; }
    CDblRange GetXValRange() const override { return m_xRange; }
    CDblRange GetYValRange() const override { return m_yRange; }
    int iGetXMode() const override { return m_xMode; }
    int iGetYMode() const override { return m_yMode; }

    int iGetNumPts() const override { return m_numPts; }
    int iGetMaxPts() const override { return m_maxPts; }

    int bIsQuantSupported(int) const override { return 0; }
    CSlopeInteg GetSlopeInteg() const override { return {}; }
    int bIntegrate(CSlopeInteg&) override { return 0; }
    int bHasPeaks() const override { return 0; }
    int bHasBaseline() const override { return 0; }
    CPeakList GetPeaks() const override;
    CDblPtVect GetBaselineValues() const override { return {}; }
    int iGetPeakIndex(double) const override { return -1; }
    int bSplitPeak(double) override { return 0; }
    int bInsertPeak(double, double) override { return 0; }
    int bDeletePeak(int) override { return 0; }
    int bSetBaselinePt(int, const CDblPt&) override { return 0; }
    int bDeleteBaselinePt(int) override { return 0; }
    int bInsertBaselinePt(const CDblPt&) override { return 0; }

protected:
    C2DData() = default;
    C2DData(int n, const std::string& name, const std::string& xUnits, const std::string& yUnits);
    C2DData(int file, int index);

    /// Reads the header record; false when the series has none.
    bool readHeader(int file, int index);

    plotkit::SeriesHolder* m_dataVect = nullptr;
    int m_numPts = 0;
    int m_maxPts = 0;
    std::string m_name;
    std::string m_xUnits;
    std::string m_yUnits;
    CDblRange m_xRange;
    CDblRange m_yRange;
    int m_xMode = 0;
    int m_yMode = 0;
};

/// A run of points with uniform x spacing; the boundary point of two runs belongs to both.
class CXSegment {
public:
    CXSegment() = default;
    CXSegment(double minX, double xInc, int minIndex, int maxIndex)
        : m_minX(minX), m_xInc(xInc), m_minIndex(minIndex), m_maxIndex(maxIndex)
    { }
    double dGetMinX() const { return m_minX; }
    void vSetMinX(double v) { m_minX = v; }
    double dGetXInc() const { return m_xInc; }
    void vSetXInc(double v) { m_xInc = v; }
    int iGetMinIndex() const { return m_minIndex; }
    void vSetMinIndex(int v) { m_minIndex = v; }
    int iGetMaxIndex() const { return m_maxIndex; }
    void vSetMaxIndex(int v) { m_maxIndex = v; }
    double dGetValue(int i) const { return m_minX + (i - m_minIndex) * m_xInc; }
    double dGetMaxX() const { return dGetValue(m_maxIndex); }
    bool bInRange(int i) const { return i >= m_minIndex && i <= m_maxIndex; }
    bool bInRange(double x) const { return m_minX <= x && x <= dGetMaxX(); }
    /// The index of x, which may lie outside the run.
    /// A run without spacing (every point at one x) answers its first index.
    int iGetIndex(double x) const
    {
        return m_xInc == 0 ? m_minIndex : static_cast<int>((x - m_minX) / m_xInc + m_minIndex + 0.5);
    }

private:
    double m_minX = 0.0;
    double m_xInc = 0.0;
    int m_minIndex = 0;
    int m_maxIndex = 0;
};

class CXYData : public C2DData {
    DECLARE_DYNAMIC(CXYData)
public:
    CXYData() = default;
    /// Adopts both arrays (new[], n values each).
    CXYData(int n, double* x, double* y, const std::string& name, const std::string& xUnits,
            const std::string& yUnits);
    CXYData(int file, int index);
    ~CXYData() override;

    int bLoadCDF(int file, int index) override;
    int bSaveCDF(int file, int index) override;
    int bSaveText(std::ostream& out) const override;
    CDblPt MapXExact(double x) override;
    int iGetIndex(double x) const override;

    int iGetNumXModes() const override { return 1; }
    int iGetNumYModes() const override { return 1; }
    std::string GetXModeName(int) const override { return {}; }
    std::string GetYModeName(int) const override { return {}; }
    int iSetXMode(int) override { return 0; }
    int iSetYMode(int) override { return 0; }
    int iGetXPrec() const override { return 3; }
    int iGetYPrec() const override { return 3; }

    int iAddValue(const CDblPt& pt) override;
    int iAddValue(const CDblPt* pt) override { return iAddValue(*pt); }
    int iAddValues(const CDblPtVect& pts) override { return iAddValues(pts.data(), pts.iGetNumPts()); }
    int iAddValues(const CDblPt* pts, int count) override;
    int iSetValue(const CDblPt& pt, int index) override;
    int iSetValue(const CDblPt* pt, int index) override { return iSetValue(*pt, index); }
    int iSetValues(const CDblPtVect& pts, int start) override
    {
        return iSetValues(pts.data(), pts.iGetNumPts(), start);
    }
    int iSetValues(const CDblPt* pts, int count, int start) override;
    CDblPt GetValue(int index) const override;
    void vGetValue(CDblPt& pt, int index) const override;
    CDblPtVect GetValues(int first, int last) const override;
    void vGetValues(CDblPt* pts, int first, int last) const override;

protected:
    void vDetermineRange();

    double* m_x = nullptr;
    double* m_y = nullptr;
};

class CNCurrent : public CXYData {
    DECLARE_DYNAMIC(CNCurrent)
public:
    using CXYData::CXYData;
    using CXYData::vDetermineRange;
};

class CYData : public C2DData {
    DECLARE_DYNAMIC(CYData)
public:
    CYData() = default;
    /// Takes over both arrays (new[]); frees them only when `ownsData` is set.
    CYData(int n, double* y, int numSegments, CXSegment* segments, const std::string& name,
           const std::string& xUnits, const std::string& yUnits, int ownsData);
    CYData(int file, int index);
    ~CYData() override;

    /// Adopts `y` when it is another array (freeing the old one when owned); the count becomes n.
    void replaceYData(double* y, int n);

    int bLoadCDF(int file, int index) override;
    int bSaveCDF(int file, int index) override;
    int bSaveText(std::ostream& out) const override;
    CDblPt MapXExact(double x) override;
    int iGetIndex(double x) const override;

    int iGetNumXModes() const override { return 1; }
    int iGetNumYModes() const override { return 1; }
    std::string GetXModeName(int) const override { return {}; }
    std::string GetYModeName(int) const override { return {}; }
    int iSetXMode(int) override { return 0; }
    int iSetYMode(int) override { return 0; }
    int iGetXPrec() const override { return 0; }
    int iGetYPrec() const override;

    int iAddValue(const CDblPt& pt) override;
    int iAddValue(const CDblPt* pt) override { return iAddValue(*pt); }
    int iAddValues(const CDblPtVect& pts) override { return iAddValues(pts.data(), pts.iGetNumPts()); }
    int iAddValues(const CDblPt* pts, int count) override;
    int iSetValue(const CDblPt& pt, int index) override;
    int iSetValue(const CDblPt* pt, int index) override { return iSetValue(*pt, index); }
    int iSetValues(const CDblPtVect& pts, int start) override
    {
        return iSetValues(pts.data(), pts.iGetNumPts(), start);
    }
    int iSetValues(const CDblPt* pts, int count, int start) override;
    CDblPt GetValue(int index) const override;
    void vGetValue(CDblPt& pt, int index) const override;
    CDblPtVect GetValues(int first, int last) const override;
    void vGetValues(CDblPt* pts, int first, int last) const override;

    int iGetNumSegments() const { return m_numSegments; }
    const CXSegment* pGetSegments() const { return m_segments; }
    const double* pGetYValues() const { return m_y; }

protected:
    void vDetermineRange();
    /// The first run holding point i; null when none does.
    const CXSegment* segmentOf(int i) const;
    /// x of point i from its run; false when no run holds it.
    bool xOf(int i, double& x) const;
    /// Replaces the runs (adopted, new[]).
    void vSetSegments(CXSegment* segments, int count);

    CXSegment* m_segments = nullptr;
    double* m_y = nullptr;
    int m_numSegments = 0;
    int m_ownsData = 1;
};

/// The larger of |dx| and |dy| in pixels.
class CPixelDist {
public:
    CPixelDist(const CPoint& a, const CPoint& b);
    operator int() const { return m_dist; }

private:
    int m_dist;
};

/// The distance of two pixels in millimetres, resolutions in pixels per centimetre.
class CMMDist {
public:
    CMMDist(const CPoint& a, const CPoint& b, double xRes, double yRes);
    operator double() const { return m_dist; }

private:
    double m_dist;
};
