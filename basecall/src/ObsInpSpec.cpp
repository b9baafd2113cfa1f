// Base caller: ObsInpSpec (what the observed input looks like): setters, getters and debug print.
#include <qkcore/ObsInpSpec.h>

#include <cstdio>
#include <cstring>

#include <qkcore/Fits.h>

namespace qkcore {

// Holds figures that describe an input trace and prints them as a report. The setters store what
// the caller has measured; only widthDataPt() gathers running sums, which debug() turns into
// averages. Setters that take a dye, channel or zone drop the call when an index is out of range,
// and the matching getters answer 0 for it. The zone table has an order of calls: setWZTblLen()
// sizes and empties it, so bounds and entries must be set after it.
void ObsInpSpec::laneOrder(const char* order)
{
    // A null order keeps the lane order stored before.
    if (!order)
        return;
    std::strncpy(m_laneOrder, order, 6);
}

void ObsInpSpec::boundaries(int bgn, int end, int total)
{
    m_bgn = bgn;
    m_end = end;
    m_total = total;
}

// Kept apart from boundaries() so that debug() can show the scan lines both before and after
// interpolation or decimation.
void ObsInpSpec::lmBoundaries(int bgn, int end, int total)
{
    m_lmBgn = bgn;
    m_lmEnd = end;
    m_lmTotal = total;
}

void ObsInpSpec::setMeasurementRange(int first, int last)
{
    m_measFirst = first;
    m_measLast = last;
}

void ObsInpSpec::resWaxNWane(int waxes, int wanes)
{
    m_waxes = waxes;
    m_wanes = wanes;
}

// Adds one band width to the region its peak number falls in. Sum and count are kept instead of a
// mean, so widths may arrive in any order and debug() divides at the end.
void ObsInpSpec::widthDataPt(int peakNr, float width)
{
    // The regions end at peaks 100, 200 and 400, each end included: peak 100 goes to region 0, 101
    // to 1, 400 to 2 and 401 to 3.
    const int region = peakNr < 101 ? 0 : peakNr < 201 ? 1 : peakNr > 400 ? 3 : 2;
    // The fraction is cut off before adding, so widths 9.8 and 10.6 add 9 + 10 = 19.
    m_widthSum[region] += static_cast<int>(width);
    ++m_widthCount[region];
}

void ObsInpSpec::decimateData(int measuredPeaks, int spacing, float meanWidth, float widthDev)
{
    m_measuredPeaks = measuredPeaks;
    m_spacing = spacing;
    m_meanWidth = meanWidth;
    m_widthDev = widthDev;
}

void ObsInpSpec::rateChgAction(RC_ACTION action, int changedBy)
{
    m_action = action;
    m_changedBy = changedBy;
}

// Stores one cell of the dye by channel table. Frequency and angle belong to the whole dye and
// ratiosUsed to the whole object, so each further call overwrites them and the last one counts.
void ObsInpSpec::ratio(int dye, int channel, float value, int ratiosUsed, int frequency, int angle)
{
    // A bad index drops the whole call, ratiosUsed included.
    if (dye < 0 || dye > 3 || channel < 0 || channel > 3)
        return;
    m_dye[dye].ratio[channel] = value;
    m_ratiosUsed = ratiosUsed;
    m_dye[dye].frequency = frequency;
    m_dye[dye].angle = angle;
}

// Starts a new zone table of n zones and discards the old one, even when n is unchanged.
void ObsInpSpec::setWZTblLen(int n)
{
    m_zoneBounds.clear();
    for (auto& v : m_zoneValues)
        v.clear();
    // A negative length counts as 0 and leaves the table empty.
    m_zones = n > 0 ? n : 0;
    if (m_zones == 0)
        return;
    // Bounds and channel values get the same length, so one check of the zone number serves both.
    // Zones not filled in later read as 0.
    m_zoneBounds.assign(static_cast<std::size_t>(m_zones), {0, 0});
    for (auto& v : m_zoneValues)
        v.assign(static_cast<std::size_t>(m_zones), {0, 0});
}

void ObsInpSpec::setWZTblBndry(int zone, int bgn, int end)
{
    if (!zoneOk(zone))
        return;
    m_zoneBounds[static_cast<std::size_t>(zone)] = {bgn, end};
}

void ObsInpSpec::setWZTblEntry(int channel, int zone, int signal, int noise)
{
    if (!zoneOk(zone) || channel < 0 || channel > 3)
        return;
    // The pair is signal first, noise second; wzsignal() and wznoise() rely on that order.
    m_zoneValues[channel][static_cast<std::size_t>(zone)] = {signal, noise};
}

// An unknown dye gives 0, which a caller can't tell from a stored angle of 0.
int ObsInpSpec::angle(int dye) const
{
    return dye >= 0 && dye < 4 ? m_dye[dye].angle : 0;
}

int ObsInpSpec::frequency(int dye) const
{
    return dye >= 0 && dye < 4 ? m_dye[dye].frequency : 0;
}

float ObsInpSpec::xtalk(int dye, int channel) const
{
    if (dye < 0 || dye > 3 || channel < 0 || channel > 3)
        return 0.0f;
    return m_dye[dye].ratio[channel];
}

// Joins values from two setters: the range comes from setMeasurementRange(), the peak count from
// decimateData().
void ObsInpSpec::measRange(int& first, int& last, int& measuredPeaks) const
{
    first = m_measFirst;
    last = m_measLast;
    measuredPeaks = m_measuredPeaks;
}

void ObsInpSpec::widthStats(float& meanWidth, float& widthDev) const
{
    meanWidth = m_meanWidth;
    widthDev = m_widthDev;
}

int ObsInpSpec::wzbgn(int zone) const
{
    return zoneOk(zone) ? m_zoneBounds[static_cast<std::size_t>(zone)].first : 0;
}

int ObsInpSpec::wzend(int zone) const
{
    return zoneOk(zone) ? m_zoneBounds[static_cast<std::size_t>(zone)].second : 0;
}

int ObsInpSpec::wzsignal(int channel, int zone) const
{
    if (!zoneOk(zone) || channel < 0 || channel > 3)
        return 0;
    return m_zoneValues[channel][static_cast<std::size_t>(zone)].first;
}

int ObsInpSpec::wznoise(int channel, int zone) const
{
    if (!zoneOk(zone) || channel < 0 || channel > 3)
        return 0;
    return m_zoneValues[channel][static_cast<std::size_t>(zone)].second;
}

// Prints the whole object to standard output and changes nothing, so it can be called at any
// stage.
void ObsInpSpec::debug() const
{
    // Indexed by the value of m_action, so the names must stay in the order of the RC_ACTION
    // values 0 to 2.
    static const char* const kActions[] = {"No Change", "Decimate", "Interpolate"};
    // A value outside the names prints as "?" instead of reading past the array.
    const char* action = m_action >= 0 && m_action <= 2 ? kActions[m_action] : "?";
    std::printf("ObsInpSpec @ %p\n", static_cast<const void*>(this));
    std::printf("  GENERAL INFORMATION:\n");
    std::printf("    laneOrder : %s\n", m_laneOrder);
    std::printf("    bgnScnl   : %5d\n", m_bgn);
    std::printf("    endScnl   : %5d\n", m_end);
    std::printf("    totScnl   : %5d\n", m_total);
    std::printf("\t  meas. rng : [%4d..%4d]\n", m_measFirst, m_measLast);
    std::printf("  POST INTERPOLATION/DECIMATION:\n");
    std::printf("    bgnScnl   : %5d\n", m_lmBgn);
    std::printf("    endScnl   : %5d\n", m_lmEnd);
    std::printf("    totScnl   : %5d\n", m_lmTotal);
    std::printf("\n  BAND DENSITY MEASUREMENTS USED IN DECIMATE/INTERPOLATE CALL:\n");
    std::printf("    #Peaks, total  : %4d\n", m_totalPeaks);
    std::printf("    #Peaks, check :  %3d\n", m_measuredPeaks);
    std::printf("    checked uWidth:  %.1f\n", static_cast<double>(m_meanWidth));
    std::printf("    checked stdev:   %.2f\n", static_cast<double>(m_widthDev));
    std::printf("    action taken:    %s (by %d)\n", action, m_changedBy);
    std::printf("\n  OVERALL BAND DENSITY PROFILES, %d REGIONS\n", 4);
    std::printf("    BgnPk EndPk scnlPerBand bandsPerRegion\n");
    for (int r = 0; r < 4; ++r) {
        const int n = m_widthCount[r];
        // A region without widths gets a fixed row, which also keeps the division below from
        // dividing by 0.
        if (n == 0) {
            static const char* const kZeroRows[] = {
                "        1   100       0            0\n", "      101   200       0            0\n",
                "      201   400       0            0\n", "      401     N       0            0\n"};
            std::fputs(kZeroRows[r], stdout);
            continue;
        }
        // Whole-number division drops the fraction: a sum of 19 over 2 bands prints as 9.
        const int perBand = m_widthSum[r] / n;
        switch (r) {
        case 0:
            std::printf("        1   100     %3d          %3d\n", perBand, n);
            break;
        case 1:
            std::printf("      101   200     %3d          %3d\n", perBand, n);
            break;
        case 2:
            std::printf("      201   400     %3d          %3d\n", perBand, n);
            break;
        default:
            // The last region has no fixed end, so the total peak count is printed as its last
            // peak.
            std::printf("      401  %4d     %3d          %3d\n", m_totalPeaks, perBand, n);
        }
    }
    std::printf("\n  WAX AND WANE OF BAND RESOLUTION\n");
    std::printf("    waxes @ %4d\n    wanes @ %4d\n", m_waxes, m_wanes);
    std::printf("\n  OBSERVED FLUOR RATIOS :\n");
    std::printf("    #ratios used: %3d\n", m_ratiosUsed);
    std::printf("        %c    %c    %c    %c   freq  uAngl\n", m_laneOrder[0], m_laneOrder[1],
                m_laneOrder[2], m_laneOrder[3]);
    for (const auto& d : m_dye)
        std::printf("      %.2f %.2f %.2f %.2f  %3d    %3d\n", static_cast<double>(d.ratio[0]),
                    static_cast<double>(d.ratio[1]), static_cast<double>(d.ratio[2]),
                    static_cast<double>(d.ratio[3]), d.frequency, d.angle);
    std::printf("\n  CORRCOEF OF FLUOR_RATIOS :\n");
    for (int i = 0; i < 4; ++i) {
        std::printf("     ");
        for (int j = 0; j < 4; ++j) {
            // Compares the four channel ratios of two dyes. The diagonal is set to 1 without a
            // call, as a dye always matches itself.
            const double c = i == j ? 1.0 : corrcoef(m_dye[i].ratio, m_dye[j].ratio, 4);
            std::printf("%5.2f ", c);
        }
        std::printf("\n");
    }
    std::printf("\n  VOSKAR S:N MEASUREMENTS :\n");
    std::printf("      Bgn  End   sig1 noi1 S:N  sig2 noi2 S:N  sig3 noi3 S:N  sig4 noi4 S:N\n");
    // With no zones, only the headings above are printed.
    for (int z = 0; z < m_zones; ++z) {
        std::printf("      %4d %4d  ", wzbgn(z), wzend(z));
        for (int c = 0; c < 4; ++c) {
            const int s = wzsignal(c, z), n = wznoise(c, z);
            // Zero noise has no quotient, so 0/0 is printed in its place. Otherwise the quotient
            // is rounded by adding 0.5 and cutting: signal 50 over noise 20 is 2.5 and prints as
            // 3.
            if (n == 0)
                std::printf("%4d %4d 0/0  ", s, n);
            else
                std::printf("%4d %4d %3d  ", s, n, static_cast<int>(static_cast<double>(s) / n + 0.5));
        }
        std::printf("\n");
    }
    std::printf("\n");
}

} // namespace qkcore
