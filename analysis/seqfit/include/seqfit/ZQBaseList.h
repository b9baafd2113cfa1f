// ZQBaseList.h -- the called sequence as an ordered, doubly linked list of bases with its trend predictions and quality.
#pragma once

#include <seqfit/adapter/ZQBase.h>

#include <array>
#include <filesystem>
#include <memory>
#include <span>
#include <unordered_map>

namespace seqfit {

/// The list owns its bases and keeps them in order of corrected location (the first candidate's
/// location minus the list's predicted mobility shift of its trace code). dir is 1 for the right
/// end or -1 for the left one. A base pointer the list hands out stays valid until the list
/// removes that base; pointers that are not the list's own are refused (nothing changes, null or
/// 0 comes back).
class ZQBaseList {
public:
    ZQBaseList() = default;
    ZQBaseList(const ZQBaseList&) = delete;
    /// Copies nothing: the target keeps its own bases and values.
    ZQBaseList& operator=(const ZQBaseList&) { return *this; }
    ~ZQBaseList() = default;

    int getNumBases() const { return numBases; }
    ZQBase* getPntLeft() const { return pntLeft; }
    ZQBase* getPntRight() const { return pntRight; }
    /// The first base for 1, the last for -1, null otherwise.
    ZQBase* firstBasePnter(int dir) const;
    int getFirstGoodBase() const { return firstGoodBase; }
    int getLastGoodBase() const { return lastGoodBase; }
    ZQBase* getFirstGoodPnter() const { return pntFirstGood; }
    ZQBase* getLastGoodPnter() const { return pntLastGood; }
    double getOverallQuality() const { return overallQuality; }
    int getNumBasesOfColor(int traceCode) const;

    const ZQPredictn& getPredBaseIntervalRecord() const { return predBaseInterval; }
    double getPredBaseInterval() const { return predBaseInterval.getPredictn(); }
    /// 0.0 for trace code 4 (or any outside 0 to 3) and for a prediction without observations.
    double getPredMobShift(int traceCode) const;
    double getPredMobShift(const ZQPeakSequen& peak) const { return getPredMobShift(peak.getTraceCode()); }
    /// The stored predictions; 0.0 outside trace codes 0 to 3.
    double getPredPkWidth(int traceCode) const;
    double getPredPkHeight(int traceCode) const;

    /// A new unlinked base; null when no candidate reaches probability 0.05.
    std::unique_ptr<ZQBase> creatNewBase(std::span<const ZQPeakSequen> peaks,
                                         std::span<const double> probs) const;
    /// Makes a base, gives it the confidence and links it in key order, walking from near (from
    /// the first base when near is not one of the list's); null, nothing changed, when the base
    /// would have no candidate.
    ZQBase* insert(std::span<const ZQPeakSequen> peaks, std::span<const double> probs, ZQBase* near,
                   double confidence);
    /// The same, walking from the first base for end 1 and from the last otherwise.
    ZQBase* insert(std::span<const ZQPeakSequen> peaks, std::span<const double> probs, int end,
                   double confidence);

    void remove(ZQBase* base);
    void removeFirstBase(int dir);
    ZQBase* removePeaks(int traceCode, int startPnt, int, int& numRemoved, int dir);
    int split(ZQBase* base);
    void swap(ZQBase* p, ZQBase* q);

    double getAverageInterval() const;
    double getCorrectedInterval(double maxInterval) const;
    /// From `from` (the first base when null) to the right, the first neighbours at least minGap
    /// apart: their locations, and the right one; null when there are none.
    ZQBase* findNextGap(const ZQBase* from, double minGap, double& locBefore, double& locAfter) const;
    int getNumBasesContiguous(const ZQBase* base) const;
    int getMostPopularColor();
    void countNumBasesOfEachColor();
    int checkConsistenceInNumBases() const;

    int polynomialFitPeakWidth(int order, double* coef) const;
    int polynomialFitInterval(int order, double* coef) const;
    int polynomialFitArea(int order, double* coef) const;

    int updatePredictn(int numPoints, int mask, int dir);
    void registerPeaks(std::span<ZQPeakSequen> peaks, int dir);
    double peakDist(const ZQPeakSequen& a, const ZQPeakSequen& b, int dir) const;

    void resolveAmbiguity();
    int assignConfidence();
    double assignOverallQuality(int expectedLength, double threshold);
    double assignOverallQuality(int numScans);
    static double evaluateQuality(double lengthTerm, std::span<const double> rates);
    void smoothMobShift();
    /// Writes the report "baselist.TXT" (or the given file) whole or not at all: 1 when written,
    /// 0 when the file cannot be written or a base holds a trace code outside 0 to 4 (an old file
    /// of that name is then left as it was).
    int report(const std::filesystem::path& file = "baselist.TXT") const;

private:
    bool owns(const ZQBase* b) const { return b && bases.count(b) != 0; }
    double key(const ZQBase* b) const { return b->getLocatn(0) - getPredMobShift(b->getTraceCode(0)); }
    ZQBase* link(std::unique_ptr<ZQBase> base, ZQBase* near);
    void unlink(ZQBase* b);
    void destroy(ZQBase* b);
    /// Fits y over the bases' locations, each base weighted by its confidence.
    template <class Value>
    int weightedFit(int order, double* coef, bool skipNull, Value value) const;

    std::unordered_map<const ZQBase*, std::unique_ptr<ZQBase>> bases;
    int numBases = 0;
    std::array<int, 4> numBasesOfColor{};
    ZQBase* pntLeft = nullptr;
    ZQBase* pntRight = nullptr;
    double overallQuality = 0.0;
    ZQBase* pntFirstGood = nullptr;
    ZQBase* pntLastGood = nullptr;
    int firstGoodBase = 0;
    int lastGoodBase = 0;
    ZQPredictn predBaseInterval;
    std::array<ZQPredictn, 4> predMobShift;
    std::array<ZQPredictn, 4> predPkWidth;
    std::array<ZQPredictn, 4> predPkHeight;
};

} // namespace seqfit
