// SeqfitKernelHost.h -- what the caller kernel's shared walks ask of this caller: how it evaluates a
// fitted trend, its reference height, its event searches and how it adds bases; and where this
// generation parts from the newer, as the kernel's settings.
#pragma once

#include <callkernel/BaseCalling.h>
#include <callkernel/BaseListRepairs.h>
#include <callkernel/SequenceSeeding.h>
#include <seqfit/SeqModels.h>
#include <seqfit/adapter/ZQBandEventList.h>
#include <seqfit/adapter/ZQCapSequen.h>
#include <seqfit/adapter/ZQBase.h>
#include <seqfit/adapter/ZQPeakSequen.h>

#include <math/ZQRange.h>

#include <cstddef>
#include <span>

namespace seqfit {

struct SeqfitKernelHost {
    static constexpr callkernel::RepairRules kRepairRules{
        .midpoint = 0.5,
        .stripNeighbourPeakInGap = false,
        .spanAsOneDifference = false,
        .tripletSpan = 3.30000001,
        .tripletFromRunStart = false,
        .largeIntervalOrder = 2,
        .largeAreaOrder = 2,
        .largeWidthOrder = 1,
        .longReadOrders = false,
        .roomBoundByDivision = true,
        .nullBesideSharedPeak = false,
        .skipAfterNullRemoval = true,
    };
    static constexpr callkernel::SeedGapRules kSeedGapRules{.midpoint = 0.5, .scoreFromDip = false};
    using EventList = ZQBandEventList;
    using Event = ZQBandEvent;

    ZQCapSequen& cap;

    double trend(const double* coeffs, int order, double x, double floor) const
    {
        return synthesize(std::span<const double>(coeffs, static_cast<std::size_t>(order + 1)), order, x,
                          floor);
    }
    double refHeight() const { return cap.normalizedHeight; }
    int signalStart() const { return cap.signalStartPnt; }

    /// The gap's whole events whose last peak lies before its end.
    bool eventsInGap(double lo, double hi, EventList& events) const
    {
        return cap.findEventsInGapIncludingPartial(lo, hi, events) != 0;
    }
    static ZQBandEvent* firstEvent(const EventList& events) { return events.getFirstPnter(); }
    /// Cutting an event already takes its highest sample again.
    static void refreshMaxHeight(const ZQBandEvent&) { }
    void insertSingle(const ZQBandEvent& e, int dir) { insertPeak(e, dir); }
    void insertSingle(const ZQBandEvent& e, ZQBase* near) { insertPeak(e, near); }
    template <class Where>
    void insertPeak(const ZQBandEvent& e, Where where)
    {
        ZQPeakSequen p;
        e.fitSinglePeak(p, 0);
        const double one = 1.0;
        cap.baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), where,
                            0.0);
    }
    void insertPeaks(const ZQBandEvent& e, ZQBase* near, double confidence)
    {
        const double one = 1.0;
        for (const ZQPeakSequen& p : e.fitPeaks())
            cap.baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), near,
                                confidence);
    }
    void fitMulti(int k, EventList& events, double lo, double hi, double interval)
    {
        cap.fitMultiBases(k, events, lo, hi, 0.65000001, interval, 0.30000001 * interval, 1);
    }

    // Filling the gaps between seeds.
    /// The gap's events, the last cut at its end.
    void seedEventsInGap(double lo, double hi, EventList& events) const
    {
        cap.findEventsInGap(lo, hi, events);
    }
    static double centroid(const ZQBandEvent& e) { return e.getCentroid(); }
    static ZQRange determMissingBases(double gap, double interval)
    {
        return ZQCapSequen::determMissingBases(gap, interval);
    }
    bool findNextEvent(int scan, ZQBandEvent& e, int dir) const
    {
        ZQCapSequen::Cursors cursors;
        cursors.fill(scan);
        return cap.findNextEvent(cursors, e, dir) != 0;
    }
    void insertNullBase(double loc) { cap.insertNullBase(loc, 1); }
    long walkLimit() const { return cap.walkLimit(); }

    // Extending the sequence from an end.
    static bool canExtend() { return true; }
    static bool beginExtension(int) { return true; }
    static void endExtension(int) { }
    /// The interval the list predicts at its end, fitted again at every step.
    bool intervalAt(int, int dir, double& interval)
    {
        if (!cap.baseList.updatePredictn(10, 1, dir))
            return false;
        interval = cap.baseList.getPredBaseInterval();
        return true;
    }
    int dataEnd() const { return cap.seqEndPnt; }
    bool findHighIsolatedSingleEvent(ZQBandEvent& e, double threshold, int scan, int dir) const
    {
        return cap.findHighIsolatedSingleEvent(e, threshold, scan, dir) != 0;
    }
    void treatDataInGap(double lo, double hi, double interval, int dir)
    {
        cap.treatDataInGap(lo, hi, interval, dir);
    }

    // Calling the read: this generation seeds from the run its walk recorded, replaces null bases
    // beside a close neighbour, and scores the bases once at the end.
    bool seed(double minHeight)
    {
        return cap.initiateSeq(cap.findLongestNonoverlappingRun(), minHeight) != 0;
    }
    static void beforeRepairs() { }
    void replaceNullBases() { cap.replaceNullBase(); }
    void splitHighPeakBases() { cap.splitHighPeakBase(); }
    static void afterRepairs() { }
    double scoreBases()
    {
        assignBaseQuality(cap.baseList);
        return cap.baseList.assignOverallQuality(1000, 0.97);
    }
};

} // namespace seqfit
