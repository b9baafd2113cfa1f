// ZQBase.h -- a prediction record and one called base with its candidate peaks.
#pragma once

#include <seqfit/adapter/ZQPeakSequen.h>

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace seqfit {

/// A predicted trend value with the RMS residual and the number of points of the fit behind it.
class ZQPredictn {
public:
    ZQPredictn() = default;
    ZQPredictn(const ZQPredictn&) = default;
    /// Leaves the target as it was: a prediction changes only through its setters.
    ZQPredictn& operator=(const ZQPredictn&) { return *this; }
    ~ZQPredictn() = default;

    void setPredictn(double v) { predictn = v; }
    double getPredictn() const { return predictn; }
    void setError(double e) { error = e; }
    double getError() const { return error; }
    void setNumObservatns(int n) { numObservatns = n; }
    int getNumObservatns() const { return numObservatns; }

private:
    double predictn = 1e100;
    double error = 0.0;
    int numObservatns = 0;
};

/// One called base: its candidate peaks, most probable first, with their probabilities, its
/// confidence and mobility shift, and the links to its neighbours in a ZQBaseList (not owned).
/// Trace codes 0 to 3 are the dye channels, 4 a null base. Candidate accessors answer 0 (null
/// for the pointer) for an index outside the candidates.
class ZQBase {
public:
    ZQBase() = default;
    ZQBase(const ZQBase&) = delete;
    ZQBase& operator=(const ZQBase&) = delete;
    ~ZQBase() = default;

    /// Takes the candidates by decreasing probability (the earlier of equal ones first) while
    /// their probability is at least 0.05; confidence -1.0, no links.
    void creatNew(std::span<const ZQPeakSequen> peaks, std::span<const double> probs);

    int getTraceCode(int i) const;
    double getHeight(int i) const;
    double getSigma(int i) const;
    double getLocatn(int i) const;
    double getPkBase(int i) const;
    double getArea(int i) const;
    double getPkAsymmetryIndex(int i) const;
    double getProbability(int i) const;
    int getStartPnt(int i) const;
    int getEndPnt(int i) const;
    ZQPeakSequen* getPeakPnter(int i);
    const ZQPeakSequen* getPeakPnter(int i) const;
    void setPeak(int i, const ZQPeakSequen& peak);
    void setProbability(int i, double p);

    int getNumPeaks() const { return numPeaks; }
    /// The count only, kept within the candidates held.
    void setNumPeaks(int n);
    double getConfidence() const { return confidence; }
    void setConfidence(double c) { confidence = c; }
    double getMobShift() const { return mobShift; }
    void setMobShift(double s) { mobShift = s; }
    ZQBase* pnterToLeft() const { return pntLeft; }
    ZQBase* pnterToRight() const { return pntRight; }
    void setPnterToLeft(ZQBase* b) { pntLeft = b; }
    void setPnterToRight(ZQBase* b) { pntRight = b; }
    /// Left for -1, right for 1, null otherwise.
    ZQBase* pnterToNext(int dir) const;

    int isAmbiguious() const;
    double getEmpericalAccuracyRate() const { return 0.5 * confidence + 0.5; }
    /// The IUPAC letter of the candidates, baseOrder giving the letter of trace codes 0 to 3.
    char getNucleotideCode(std::string_view baseOrder) const;
    double getSpcAsymmetryIndex() const;
    double getAveInterval() const;
    /// The second half of a single real candidate as a new unlinked base (probability 1.0, this
    /// base's confidence); null for any other base or a peak too narrow to split.
    std::unique_ptr<ZQBase> split();
    /// Drops candidate i of a base with two or more and rescales the rest to sum 1.
    void removeAmbiguityPeak(int i);

private:
    bool has(int i) const { return i >= 0 && i < numPeaks; }
    const ZQPeakSequen& peak(int i) const { return candidates[static_cast<std::size_t>(i)].peak; }
    double& probability(int i) { return candidates[static_cast<std::size_t>(i)].probability; }

    // A candidate's peak and probability side by side: one allocation per base.
    struct Candidate {
        ZQPeakSequen peak;
        double probability;
    };

    int numPeaks = 0;
    double confidence = -1.0;
    std::vector<Candidate> candidates;
    ZQBase* pntLeft = nullptr;
    ZQBase* pntRight = nullptr;
    double mobShift = 0.0;
};

} // namespace seqfit
