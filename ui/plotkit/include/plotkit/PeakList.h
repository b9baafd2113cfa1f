// plotkit/PeakList.h -- the peaks and the baseline of an integrated series, and how they are found
// (PeakFinding.cpp) and kept in a graph file (LineData.cpp). They know nothing of the series that
// holds them: an integration works on the values alone.
#pragma once

#include "plotkit/SlopeInteg.h"
#include "plotkit/Types.h"

#include <cstdint>
#include <vector>

class CPeakList;

class CPeak : public CObject {
public:
    int bIsUserModified() const { return m_userModified; }
    void vSetUserModified(int v) { m_userModified = v; }
    double dGetArea() const { return m_area; }
    void vSetArea(double v) { m_area = v; }
    double dGetHeight() const { return m_height; }
    void vSetHeight(double v) { m_height = v; }
    double dGetBaseAtStart() const { return m_baseAtStart; }
    void vSetBaseAtStart(double v) { m_baseAtStart = v; }
    double dGetBaseAtEnd() const { return m_baseAtEnd; }
    void vSetBaseAtEnd(double v) { m_baseAtEnd = v; }
    /// Bit 1: the start lies on the baseline; bit 2: the end does.
    unsigned long ulGetSeparation() const { return m_separation; }
    void vSetSeparation(unsigned long v) { m_separation = static_cast<std::uint32_t>(v); }
    int iGetStart() const { return m_start; }
    void vSetStart(int v) { m_start = v; }
    int iGetEnd() const { return m_end; }
    void vSetEnd(int v) { m_end = v; }
    int iGetApex() const { return m_apex; }
    void vSetApex(int v) { m_apex = v; }
    int iGetLastBase() const { return m_lastBase; }
    void vSetLastBase(int v) { m_lastBase = v; }
    int iGetNextBase() const { return m_nextBase; }
    void vSetNextBase(int v) { m_nextBase = v; }
    double dGetSize() const { return m_size; }
    void vSetSize(double v) { m_size = v; }

private:
    int m_userModified = 0;
    double m_area = 0.0;
    double m_height = 0.0;
    double m_baseAtStart = 0.0;
    double m_baseAtEnd = 0.0;
    std::uint32_t m_separation = 0;
    int m_start = 0;
    int m_end = 0;
    int m_apex = 0;
    int m_lastBase = 0;
    int m_nextBase = 0;
    double m_size = 0.0;
};

class CBasePt : public CObject {
public:
    CBasePt() = default;
    CBasePt(int index, double intensity) : m_index(index), m_intensity(intensity) { }
    int iGetIndex() const { return m_index; }
    void vSetIndex(int v) { m_index = v; }
    double dGetIntensity() const { return m_intensity; }
    void vSetIntensity(double v) { m_intensity = v; }

private:
    int m_index = 0;
    double m_intensity = 0.0;
};

/// The values an integration works on.
using CValues = std::vector<double>;

class CBaseList : public CTypedPtrArray<CBasePt> {
public:
    virtual int bLoadCDF(int file, int index);
    virtual int bSaveCDF(int file, int index);
    void vClean();
    /// Builds the baseline for the parameters' baseline type; returns the number of base points.
    int iCreate(const CValues& y, const CSlopeInteg& params, const CPeakList& peaks);

private:
    int iElimNegBase(const CValues& y, const CSlopeInteg& params);
};

class CPeakList : public CTypedPtrArray<CPeak> {
public:
    virtual int bLoadCDF(int file, int index);
    virtual int bSaveCDF(int file, int index);
    void vClean();
    /// Finds the peaks and builds `baseline`; `params` may change (kernel, noise). Returns the count.
    int iCreate(const CValues& y, CSlopeInteg& params, CBaseList& baseline);
    void vRecalcPeaks(const CValues& y, const CSlopeInteg& params, const CBaseList& baseline);
    int bSplitPeak(int peak, int index, const CValues& y, const CSlopeInteg& params,
                   const CBaseList& baseline);
    int bInsertPeak(int start, int end, const CValues& y, const CSlopeInteg& params,
                    const CBaseList& baseline);

private:
    int iFindPeaks(const CValues& y, const CSlopeInteg& params);
    void vSetPeaksBaseline(const CBaseList& baseline);
    void vSetPeakBaseline(CPeak& peak, const CBaseList& baseline);
    void vCalcPeaks(const CValues& y, const CSlopeInteg& params, const CBaseList& baseline);
    void vCalcPeakData(CPeak& peak, const CValues& y, const CBaseList& baseline);
};

/// The noise of a series, rounded to one significant digit (whole numbers above 1), at least
/// 0.001. Fewer than three values give that floor.
class CNoise {
public:
    explicit CNoise(const CValues& y);
    operator double() const { return m_noise; }
    /// The rounding applied to the estimate.
    static double dRound(double noise);

private:
    double m_noise = 0.001;
};
