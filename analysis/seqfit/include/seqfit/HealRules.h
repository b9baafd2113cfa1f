// HealRules.h -- when two neighbouring peaks of one event are one band: the measures and the rules over them.
#pragma once

namespace seqfit {

/// What the heal rules look at for peaks L and L + 1 of an event E between the previous event P
/// and the next event N. Peak locations are as found; locP and locN are corrected for the
/// channels' mobility shifts.
struct HealMeasures {
    double nH = 0.0; ///< the normalized height
    double interval = 1.0; ///< the base interval at E's summit
    double summit = 0.0; ///< E's summit location
    double signalStart = 0.0;
    double M = 0.0; ///< the dip height after peak L
    double Wm = 0.0; ///< the lower of the two peaks
    double locL = 0.0, locL1 = 0.0; ///< the locations of peaks L and L + 1
    double X = 0.0; ///< E's maximum height
    double locP = -1.0, locN = -1.0;
    double hP = 0.0, hN = 0.0; ///< P's last and N's first peak height
    double lenP = 0.0, lenN = 0.0, lenE = 0.0;
    bool narrow = false; ///< E is narrower than the width model allows at its height
    bool before2 = false, after2 = false; ///< E's channel is positive 2 scans before (after) E
    double span02 = 0.0; ///< peak 2 - peak 0 (three peaks)
    double otherDip = 0.0; ///< the other pair's dip height (three peaks)
    int chE = -1, chP = -1, chN = -1;
    int K = 0; ///< E's number of pairs of neighbouring peaks
    int L = 0;

    double U() const { return locL1 - locL; }
    double Z() const { return locN - locP; }
    bool fore(double f) const { return f * Z() > locL1 - locP; }
    bool aft(double f) const { return f * Z() > locN - locL; }
    bool late(double j) const { return summit > signalStart + j * interval; }
};

/// The number (1 to 21) of the first rule by which the pair is healed, 0 when none holds.
int healRule(const HealMeasures& m);

} // namespace seqfit
