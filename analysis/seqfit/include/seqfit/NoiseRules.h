// NoiseRules.h -- when a band event is noise or an extra event in a run of one colour: the measures and the rules.
#pragma once

namespace seqfit {

/// What the noise rules look at for an event E between the nearest high events P before and N
/// after it. Locations carry the channels' mobility shifts at E's first peak unless noted.
struct NoiseMeasures {
    double H = 0.0; ///< E's maximum height
    double hRel = 0.0; ///< H over the normalized height
    double interval = 1.0; ///< the base interval at E's first peak
    double gap = 0.0; ///< (locN - locP) / interval
    double locP = 0.0, locN = 0.0; ///< P's last and N's first location (centroid for one peak)
    double xE = 0.0; ///< E's first peak location
    double pos = 0.0; ///< E's place between P (0) and N (1)
    double rP = 0.0, rN = 0.0, hMin = 0.0; ///< P's last and N's first peak height over H, the smaller
    double lenRel = 0.0; ///< E's length in intervals, 0 below three samples
    double aP = 0.0, aN = 0.0, aMin = 0.0; ///< P's and N's areas over E's, the smaller
    double lenP = 0.0, lenN = 0.0; ///< P's and N's lengths in intervals
    double signalStart = 0.0;
    int nE = 0, nP = 0, nN = 0;
    int chE = -1, chP = -1, chN = -1;
    int sE = 0, eE = 0, sP = 0, eP = 0, sN = 0, eN = 0; ///< start and end scans
    double hPLast = 0.0, hNFirst = 0.0; ///< P's last and N's first peak heights
    double pFirst = 0.0, nLast = 0.0; ///< P's first and N's last peak location, shifted at xE
    double pEnd = 0.0, eStart = 0.0, eEnd = 0.0, nStart = 0.0; ///< shifted end and start scans
    double d = 10000.01; ///< the span of a high neighbour's last (first) two peaks, in intervals
    bool around2Inside = false; ///< E's channel positive two scans off E, strictly inside the signal
    bool around2 = false; ///< the same with the signal's end scans included
    bool p2Near = false; ///< a high event before P of E's channel, close and much higher
    bool n2Near = false; ///< the same after N

    bool single() const { return nP == 1 && nN == 1; }
    bool edge(double t) const { return pos < t || pos > 1.0 - t; }
    bool band(double a, double b) const { return (a < pos && pos < b) || (1.0 - b < pos && pos < 1.0 - a); }
    bool late(double k) const { return xE > signalStart + k * interval; }
    bool S(double r) const { return (chE == chP && rP > r) || (chE == chN && rN > r); }
    bool T(double r) const
    {
        return (chE == chP && rP > r && sE - eP < 3) || (chE == chN && rN > r && sN - eE < 3);
    }
};

/// The number (1 to 73) of the first rule by which E is noise, 0 when none holds.
int noiseRule(const NoiseMeasures& m);
/// Whether a rule can turn on p2Near (side -1) or n2Near (side 1) given every other measure:
/// when not, the first rule that holds is the same whatever they are, and they need not be found.
bool secondNeighbourAsked(const NoiseMeasures& m, int side);
/// Every noise rule asks hRel to stay below its own bound: this is the largest of them.
double noiseRuleHeightBound();

/// What the multiplet rules look at for a one-peak event E between high events P and N of its
/// own channel; nothing is corrected for mobility shift.
struct MultipletMeasures {
    double gap = 0.0;
    double lenE = 0.0, lenP = 0.0, lenN = 0.0, lenMin = 0.0; ///< in intervals
    double H = 0.0, nH = 0.0, hMin = 0.0, pos = 0.0, aMin = 0.0;
    double interval = 1.0, x = 0.0, signalStart = 0.0, rate = 1.0;
    int dP = 0, dN = 0; ///< E's start - P's end, N's start - E's end
    int nP = 0, nN = 0;
    int sE = 0, eE = 0, sP = 0, eN = 0; ///< E's, P's start and E's, N's end scans
    int lenPScans = 0, lenNScans = 0;

    bool single() const { return nP == 1 && nN == 1; }
    bool edge(double t) const { return pos < t || pos > 1.0 - t; }
    bool late(double k) const { return x > signalStart + k * interval; }
};

/// The number (1 to 25) of the first rule by which E is an extra multiplet, 0 when none holds.
int multipletRule(const MultipletMeasures& m);

/// The middle of three peaks is extra: the room between the neighbours, the span of the outer
/// peaks (both in intervals) and the highest over the lowest peak height.
bool tripletMiddleIsExtra(double room, double span, double heightRatio);

} // namespace seqfit
