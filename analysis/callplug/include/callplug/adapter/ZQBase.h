// ZQBase.h -- a called base (its candidate peaks with probabilities) and the ordered list of called bases.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQPeakSequen.h>

#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <memory_resource>
#include <vector>

class ZQXY;

namespace callplug {

/// A base-interval prediction: the prediction, its error and the number of observations.
struct ZQPredictn {
    double prediction = std::numeric_limits<double>::max();
    double error = 0.0;
    int numObservations = 0;
};

/// One called base: one sequencing peak per candidate dye with its probability, peak 0 the main
/// one (trace code 4 marks a null base), a confidence, and links to the neighbouring bases. Peak
/// indices j must be below getNumPeaks().
class ZQBase {
public:
    ZQBase() = default;
    /// A base whose peaks and probabilities take their storage from mem, which must outlive it.
    explicit ZQBase(std::pmr::memory_resource* mem) : peaks(mem), probabilities(mem) { }
    ZQBase(const ZQBase&) = delete;
    ZQBase& operator=(const ZQBase&) = delete;
    ~ZQBase() = default;

    int getNumPeaks() const { return numPeaks; }
    double getConfidence() const { return confidence; }
    void setConfidence(double c) { confidence = c; }
    const ZQPeakSequen& getPeak(int j) const { return peakAt[j]; }
    int getTraceCode(int j) const { return getPeak(j).getChnl(); }
    int getStartPnt(int j) const { return getPeak(j).getStartPnt(); }
    int getEndPnt(int j) const { return getPeak(j).getEndPnt(); }
    double getHeight(int j) const { return getPeak(j).getHeight(); }
    double getSigma(int j) const { return getPeak(j).getSigma(); }
    double getLocatn(int j) const { return getPeak(j).getLocatn(); }
    double getPkBase(int j) const { return getPeak(j).getBase(); }
    double getArea(int j) const { return getPeak(j).getArea(); }
    double getPkAsymmetryIndex(int j) const { return getPeak(j).getAsymmetryIndex(); }
    double getProbability(int j) const { return probabilityAt[j]; }

    /// More than one peak, a null peak, or no peak at all.
    bool isAmbiguious() const;
    /// The left neighbour for -1, the right one for 1, else null.
    ZQBase* pnterToNext(int dir) const;
    /// The base letter (IUPAC for two or three peaks) with baseOrder naming channels 0..3.
    char getNucleotideCode(const char* baseOrder) const;
    void creatNew(int n, const ZQPeakSequen* p, const double* probs);
    double getSpcAsymmetryIndex() const;
    double getAveInterval() const;
    /// A new single-peak base from the second half of this base's only dye peak; null when it has
    /// more than one peak, no dye peak, or the peak is too narrow.
    ZQBase* split();
    void removeAmbiguityPeak(int j);
    bool findPeak(const ZQBandEvent& e, int& j) const;
    bool sharesPeakWithNeighbour() const;
    ZQBase* nextDistinctBase() const;
    int stepsFrom(const ZQBase* other) const;

private:
    friend class ZQBaseList;

    int numPeaks = 0;
    double confidence = -1.0;
    // A base of one peak, as nearly every base is, keeps it and its probability in itself; a
    // base of several keeps them in the arrays. peakAt and probabilityAt point at whichever holds
    // them (a base is never copied or moved, so they stay valid).
    void holdInSelf();
    void holdInArrays();
    ZQPeakSequen onePeak;
    double oneProbability = 0.0;
    std::pmr::vector<ZQPeakSequen> peaks;
    std::pmr::vector<double> probabilities;
    ZQPeakSequen* peakAt = &onePeak;
    double* probabilityAt = &oneProbability;
    ZQBase* left = nullptr;
    ZQBase* right = nullptr;
};

/// The called bases in location order (key: the location of peak 0); the list owns them.
class ZQBaseList {
public:
    ZQBaseList();
    ZQBaseList(const ZQBaseList&) = delete;
    ZQBaseList& operator=(const ZQBaseList&) = delete;
    ~ZQBaseList();

    int getNumBases() const { return numBases; }
    double getOverallQuality() const { return overallQuality; }
    ZQBase* getFirstGoodBase() const { return firstGoodBase; }
    ZQBase* getLastGoodBase() const { return lastGoodBase; }
    int getFirstGoodIndex() const { return firstGoodIndex; }
    int getLastGoodIndex() const { return lastGoodIndex; }
    double getSpanLo() const { return spanLo; }
    double getSpanHi() const { return spanHi; }
    const ZQPredictn& getPredBaseInterval() const { return predBaseInterval; }

    /// A new unlinked base of the peaks of probability 0.05 or more, most probable first.
    ZQBase* creatNewBase(int n, const ZQPeakSequen* p, const double* probs) const;
    /// Creates the base and links it in location order, searching from near; a base left without
    /// peaks goes right after near.
    ZQBase* insert(int n, const ZQPeakSequen* p, const double* probs, ZQBase* near, double conf);
    ZQBase* insert(int n, const ZQPeakSequen* p, const double* probs, int dir, double conf);
    void swap(ZQBase* a, ZQBase* b);
    bool split(ZQBase* b);
    void remove(ZQBase* b);
    ZQBase* firstBasePnter(int dir) const;
    int getNumBasesContiguous(const ZQBase* b) const;
    ZQBase* findNextGap(ZQBase* b, double minGap, double& lo, double& hi) const;
    bool polynomialFitPeakWidth(int order, double* coeffs) const;
    bool polynomialFitInterval(int order, double* coeffs) const;
    bool polynomialFitArea(int order, double* coeffs) const;
    bool updatePredictn(int n, int dir);
    double assignOverallQuality(int n, double threshold);
    void resolveAmbiguity();
    ZQBase* firstDistinctBase() const;
    void setSpanLimits();
    void assignSpanConfidence();
    void splitTwoPeakBase(ZQBase* b);

private:
    void linkAfter(ZQBase* at, ZQBase* b);
    void linkBefore(ZQBase* at, ZQBase* b);
    /// A new unlinked base held by the list, with no peaks yet.
    ZQBase& makeBase();
    /// The inputs and answer of the last trend fit of one kind and order. The repairs fit the same
    /// trends again and again, mostly over a list no step changed in between, and alternate the
    /// orders of one kind, so a fit whose points, repeat counts and order match the last one of its
    /// slot bit for bit takes its coefficients.
    struct FitMemo {
        int order = -1;
        std::vector<double> x, y;
        std::vector<int> repeats;
        std::vector<double> coeffs;
    };
    enum FitKind { widthFit, intervalFit, areaFit, numFitKinds };
    /// Orders past the last slot share it; the memo's order check keeps them apart.
    static constexpr int fitOrderSlots = 4;
    template <class Value>
    bool weightedFit(FitKind kind, int order, double* coeffs, bool dyeOnly, Value value) const;
    /// Fits the points weightedFit collected, or takes the last answer of the slot for the same.
    void fitCollected(FitKind kind, int order, double* coeffs) const;

    // The list holds its bases itself, and their peaks' storage: a call makes thousands of small
    // bases, and one heap block each (three with its peaks) cost more than the base's own work.
    // A removed base stays until the list goes; nothing links to it any more.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::deque<ZQBase> bases{&arena};
    int numBases = 0;
    ZQBase* first = nullptr;
    ZQBase* last = nullptr;
    double overallQuality = 0.0;
    ZQBase* firstGoodBase = nullptr;
    ZQBase* lastGoodBase = nullptr;
    int firstGoodIndex = 0;
    int lastGoodIndex = 0;
    double spanLo = 0.0;
    double spanHi = 0.0;
    ZQPredictn predBaseInterval;
    mutable std::array<FitMemo, numFitKinds * fitOrderSlots> fitMemo;
    mutable FitMemo fitScratch;
    /// The point table a fit that misses its memo reads, kept from fit to fit: a fit reads only as
    /// many points as it has repeat counts, so the table only grows, and a new one per fit cost
    /// more (its allocation and zeroing) than copying the points in.
    mutable std::unique_ptr<ZQXY> fitTable;
    mutable int fitTableSize = 0;
};

} // namespace callplug
