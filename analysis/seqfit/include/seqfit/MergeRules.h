// MergeRules.h -- when two close one-peak events of a channel are one band: the measures and the rules over them.
#pragma once

namespace seqfit {

/// What the merge rules look at for events A and B of one channel between the previous event P
/// and the next event N. Locations are corrected for the channels' mobility shifts.
struct MergeMeasures {
    double nH = 0.0; ///< the normalized height
    double interval = 1.0; ///< the base interval at A
    double hMax = 0.0; ///< the larger of A's and B's maximum heights
    double hNb = 0.0; ///< the smaller of P's last and N's first peak heights
    double locP = -1.0, locN = -1.0; ///< P's last and N's first location
    double xA = 0.0, xB = 0.0; ///< A's and B's peak locations
    double wA = 0.0, wB = 0.0; ///< A's and B's half-height widths over the modelled width
    int chA = -1, chP = -1, chN = -1;
    int nP = 0, nN = 0; ///< P's and N's peak counts
    int dAB = 0; ///< B's start scan - A's end scan
    int lenAB = 0; ///< A's length + B's length
    int lenMin = 0; ///< the smaller of P's and N's lengths
    bool late = false; ///< A lies past 150 intervals from the signal start

    /// The room between P and N in intervals, 0.0 when negative.
    double g() const;
    /// f x g exceeds the room from P to B (fore) or from A to N (aft), in intervals.
    bool fore(double f) const;
    bool aft(double f) const;
};

/// The number (1 to 12) of the first rule by which A and B merge, 0 when none holds.
int mergeRule(const MergeMeasures& m);

} // namespace seqfit
