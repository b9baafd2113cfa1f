// Base caller: the run-annotation record a waveform carries (what the processing steps did).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <numkit/Matrix.h>
#include <numkit/Vector.h>

namespace qkcore {

/// One segment of the mobility control table (12 bytes): begin and end scan line counted from the
/// read's begin index (1 = the begin index) and one shift per lane in scan lines.
struct MobCtrlTbl {
    std::int16_t begin = 0;
    std::int16_t end = 0;
    std::int16_t shift[4] = {0, 0, 0, 0};
};

class Annotate {
public:
    /// Stages at which the four lanes are recorded.
    enum TraceId { TR_DECIMATED = 0, TR_BASELINE = 1, TR_SPECSEP = 2, TR_ATTENUATED = 3 };
    /// Index of the scan-line counts after each change of the time axis (4 is not used). Any int
    /// is a value of it, so a stage out of range can be refused rather than be undefined.
    enum TAxisChg : int {
        TAX_INPUT = 0,
        TAX_CURRFIX = 1,
        TAX_DECIMATE = 2,
        TAX_INTERPOLATE = 3,
        TAX_READER = 5,
        TAX_RESIZE = 6,
        TAX_QUALCAL = 7
    };

    Annotate();
    Annotate(const Annotate& o);
    Annotate& operator=(const Annotate& o);
    ~Annotate() = default;
    /// Frees every table; counts return to 0.
    void release();

    // Current-sag repairs.
    void recordCurrFix(long begin, long end, int newLen, int oldLen);
    void getCurrFix(int i, long& begin, long& end, int& newLen, int& oldLen) const;
    int getNumCurrFix() const { return m_currFixCount; }
    int currFixCapacity() const { return m_currFixCapacity; }
    void setCurrFixResult(int r) { m_currFixResult = r; }
    int getCurrFixResult() const { return m_currFixResult; }

    // Raw peak widths (from measRawRes).
    int getFwhmGapBpLen() const { return static_cast<int>(m_width.size()); }
    void getFwhmGapBp(int i, float& fwhm, int& gap, int& position) const;

    // Signal-to-noise zones: begin, end, then signal and noise of lanes 0 to 3.
    void setWZlen(int n);
    int getWZlen() const { return m_wzLen; }
    void setWZData(int i, int bgn, int end, int s0, int n0, int s1, int n1, int s2, int n2, int s3, int n3);
    void getWZData(int i, int& bgn, int& end, int& s0, int& n0, int& s1, int& n1, int& s2, int& n2, int& s3,
                   int& n3) const;
    void setWZOrdr(const char* order);
    const char* getWZOrdr() const { return m_wzOrder; }

    // Recorded traces [1..rows][1..cols] and current.
    void setMtrxDim(long rows, long cols);
    void getMtrxDim(long& rows, long& cols) const;
    void setTraces(TraceId id, const numkit::DMatrix& m);
    const numkit::DMatrix* getTrace(TraceId id) const;
    void setCurrent(const numkit::FVector& c);
    const numkit::FVector* getCurrent() const { return m_hasCurrent ? &m_current : nullptr; }

    // Spectral separation.
    void setSpecSepDepth(int d) { m_ssDepth = d; }
    int getSpecSepDepth() const { return m_ssDepth; }
    void setSpecSepQual(float overall, const float lanes[4]);
    void getSpecSepQual(float& overall, float lanes[4]) const;

    // Power spectra [1..4][1..size] before and after spectral separation.
    int getPsdSz() const { return m_psdSize; }
    void setPsd1(numkit::DMatrix&& m);
    void setPsd2(numkit::DMatrix&& m);
    /// The spectrum or null; n := size / 2 + 1, the meaningful frequency bins.
    const numkit::DMatrix* getPsd1(int& n) const;
    const numkit::DMatrix* getPsd2(int& n) const;

    void setDecimData(int bgn, int end, int peaks, float meanWidth, float widthDev);
    void getDecimData(int& bgn, int& end, int& peaks, float& meanWidth, float& widthDev) const;

    void setNScnl(TAxisChg k, int n);
    /// Count recorded at stage k; 0 for k outside 0..7.
    void getNScnl(TAxisChg k, int& n) const;

    void setMobTbl(std::span<const MobCtrlTbl> table, int n);
    int getMobTblLen() const { return static_cast<int>(m_mob.size()); }
    void getMobTblEntry(int i, MobCtrlTbl& e) const;

    /// Spectral-separation quality of trace[row][lane] over rows bgn..end (at most 1000 rows);
    /// 9.99 overall when a lane never dominates or a reference value is 0.
    void qualifySST(const numkit::DMatrix& trace, int bgn, int end);
    /// Fills the width table with the widths and spacing of the raw peaks over bgn..end.
    void measRawRes(const numkit::DMatrix& trace, int bgn, int end);

private:
    struct CurrFix {
        long begin, end;
        int newLen, oldLen;
    };
    struct WidthEntry {
        float fwhm;
        int gap;
        int position;
    };

    int m_currFixCapacity = 0;
    int m_currFixCount = 0;
    int m_currFixResult = 0;
    std::vector<CurrFix> m_currFix;
    std::vector<WidthEntry> m_width;
    int m_wzLen = 0;
    char m_wzOrder[7] = {};
    std::vector<std::array<int, 10>> m_wz;
    long m_rows = 0, m_cols = 0;
    std::array<numkit::DMatrix, 4> m_traces;
    bool m_hasCurrent = false;
    numkit::FVector m_current;
    int m_ssDepth = 0;
    float m_ssQual = 9.9f;
    float m_ssLaneQual[4] = {9.9f, 9.9f, 9.9f, 9.9f};
    int m_psdSize = 256;
    numkit::DMatrix m_psd1, m_psd2;
    int m_decimBgn = 0, m_decimEnd = 0, m_decimPeaks = 0;
    int m_reserved1 = -1, m_reserved2 = 0;
    float m_decimWidth = 0, m_decimDev = 0;
    int m_nscnl[8] = {};
    std::vector<MobCtrlTbl> m_mob;
};

} // namespace qkcore
