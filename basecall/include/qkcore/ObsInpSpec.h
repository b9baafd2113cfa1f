// Base caller: what was observed about one input trace while preparing it.
#pragma once

#include <utility>
#include <vector>

namespace qkcore {

class ObsInpSpec {
public:
    /// The rate change taken by preprocessing.
    enum RC_ACTION { RC_NO_CHANGE = 0, RC_DECIMATE = 1, RC_INTERPOLATE = 2 };

    ObsInpSpec() = default;

    // Setters.
    /// Copies at most 6 characters of the dye letters of the channels.
    void laneOrder(const char* order);
    void boundaries(int bgn, int end, int total);
    void lmBoundaries(int bgn, int end, int total);
    void setMeasurementRange(int first, int last);
    void resWaxNWane(int waxes, int wanes);
    /// Adds the truncated width to the region of the peak number (1-100, 101-200, 201-400, 401-).
    void widthDataPt(int peakNr, float width);
    void decimateData(int measuredPeaks, int spacing, float meanWidth, float widthDev);
    /// Peaks the rate test counted in its measurement range.
    void putativePks(int n) { m_totalPeaks = n; }
    void rateChgAction(RC_ACTION action, int changedBy);
    /// ratio(dye, channel) := value (both 0-based); also the peaks behind the ratios and the dye's
    /// frequency and angle. Indices outside 0..3 change nothing.
    void ratio(int dye, int channel, float value, int ratiosUsed, int frequency, int angle);
    /// Discards the zone arrays and gives room for n zones (none when n <= 0).
    void setWZTblLen(int n);
    void setWZTblBndry(int zone, int bgn, int end);
    void setWZTblEntry(int channel, int zone, int signal, int noise);

    // Getters; indices outside their ranges read 0.
    int spacing() const { return m_spacing; }
    int putativePks() const { return m_totalPeaks; }
    RC_ACTION action() const { return m_action; }
    int changedBy() const { return m_changedBy; }
    int angle(int dye) const;
    int frequency(int dye) const;
    float xtalk(int dye, int channel) const;
    int ratiosUsed() const { return m_ratiosUsed; }
    void measRange(int& first, int& last, int& measuredPeaks) const;
    void widthStats(float& meanWidth, float& widthDev) const;
    int wzzones() const { return m_zones; }
    int wzbgn(int zone) const;
    int wzend(int zone) const;
    int wzsignal(int channel, int zone) const;
    int wznoise(int channel, int zone) const;
    const char* lnOrder() const { return m_laneOrder; }

    /// Prints every field to standard output.
    void debug() const;

private:
    struct DyeRatio {
        float ratio[4] = {0, 0, 0, 0};
        int frequency = 0;
        int angle = 0;
    };
    bool zoneOk(int zone) const { return zone >= 0 && zone < m_zones; }

    char m_laneOrder[7] = {}; // six characters and room for a terminator
    int m_bgn = 0, m_end = 0, m_total = 0;
    int m_lmBgn = 0, m_lmEnd = 0, m_lmTotal = 0;
    int m_measFirst = 0, m_measLast = 0;
    int m_totalPeaks = 0;
    int m_widthSum[4] = {};
    int m_widthCount[4] = {};
    int m_measuredPeaks = 0;
    int m_spacing = 0;
    int m_changedBy = 0;
    float m_meanWidth = 0;
    float m_widthDev = 0;
    RC_ACTION m_action = RC_NO_CHANGE;
    int m_ratiosUsed = 0;
    DyeRatio m_dye[4];
    int m_waxes = 0, m_wanes = 0;
    int m_zones = 0;
    std::vector<std::pair<int, int>> m_zoneBounds;
    std::vector<std::pair<int, int>> m_zoneValues[4];
};

} // namespace qkcore
