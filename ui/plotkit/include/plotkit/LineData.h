// plotkit/LineData.h -- the line series that can be integrated: peaks, baseline and their edits.
#pragma once

#include "plotkit/2DData.h"
#include "plotkit/PeakList.h"
#include "plotkit/SlopeInteg.h"

// Keeps the integration parameters, peaks and baseline of a series beside the y values inherited
// from its base. Peaks and base points refer to samples by integer index, so they only make sense
// for the y values they were found on. The edit methods take positions as doubles or data points,
// or the number of a peak or base point.
class CLineData : public CYData {
    DECLARE_DYNAMIC(CLineData)
public:
    CLineData() = default;
    CLineData(int n, double* y, int numSegments, CXSegment* segments, const std::string& name,
              const std::string& xUnits, const std::string& yUnits, int ownsData);
    CLineData(int file, int index);
    ~CLineData() override;

    int bIsQuantSupported(int yMode) const override { return yMode == 0; }
    // Returns a copy; after vSetSlopeInteg it can differ from the parameters that produced the
    // present peaks.
    CSlopeInteg GetSlopeInteg() const override { return m_params; }
    /// Stores the parameters for the next integration; the peaks stay as they are.
    void vSetSlopeInteg(const CSlopeInteg& params) { m_params = params; }
    int bIntegrate(CSlopeInteg& params) override;
    int bHasPeaks() const override { return m_peaks.GetSize() > 0; }
    // Tested apart from the peaks, since a series can have base points and no peak.
    int bHasBaseline() const override { return m_baseline.GetSize() > 0; }
    CPeakList GetPeaks() const override { return m_peaks; }
    CDblPtVect GetBaselineValues() const override;
    int iGetPeakIndex(double x) const override;
    int bSplitPeak(double x) override;
    int bInsertPeak(double x1, double x2) override;
    int bDeletePeak(int peak) override;
    int bSetBaselinePt(int base, const CDblPt& pt) override;
    int bDeleteBaselinePt(int base) override;
    int bInsertBaselinePt(const CDblPt& pt) override;

    int bLoadCDF(int file, int index) override;
    int bSaveCDF(int file, int index) override;
    void vDetermineIntensityRange();

    // Refers to the live list, so later baseline edits show through it.
    const CBaseList& GetBaseline() const { return m_baseline; }

protected:
    // Copies samples 0 to m_numPts - 1 into a new vector on each call, so changing the result
    // leaves the series untouched; with m_numPts 3 it holds m_y[0] to m_y[2].
    CValues values() const { return CValues(m_y, m_y + m_numPts); }
    /// Reads parameters, baseline and peaks; each may be absent.
    void vReadLineRecords(int file, int index);
    void vRecalc();
    void vEdited();

    CSlopeInteg m_params;
    CPeakList m_peaks;
    CBaseList m_baseline;
};
