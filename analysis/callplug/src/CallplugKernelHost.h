// CallplugKernelHost.h -- what the caller kernel's shared walks ask of this caller: how it evaluates a
// fitted trend, its reference height, its event searches and how it adds bases; and where this
// generation parts from the first, as the kernel's settings.
#pragma once

#include <callkernel/BaseCalling.h>
#include <callkernel/BaseListRepairs.h>
#include <callkernel/SequenceSeeding.h>
#include <callplug/adapter/ZQBandEventList.h>
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQBase.h>
#include <callplug/adapter/ZQPeakSequen.h>

#include <math/ZQRange.h>

namespace callplug {

struct CallplugKernelHost {
    static constexpr callkernel::RepairRules kRepairRules{
        .midpoint = 0.500001,
        .stripNeighbourPeakInGap = true,
        .spanAsOneDifference = true,
        .tripletSpan = 2.80000001,
        .tripletFromRunStart = true,
        .largeIntervalOrder = 3,
        .largeAreaOrder = 3,
        .largeWidthOrder = 2,
        .longReadOrders = true,
        .roomBoundByDivision = false,
        .nullBesideSharedPeak = true,
        .skipAfterNullRemoval = false,
    };
    static constexpr callkernel::SeedGapRules kSeedGapRules{.midpoint = 0.500001, .scoreFromDip = true};
    using EventList = ZQBandEventList;
    using Event = ZQBandEvent;

    ZQCapSequen& cap;

    double trend(const double* coeffs, int order, double x, double floor) const
    {
        return ZQCapSequen::synthesize(coeffs, order, x, floor);
    }
    double refHeight() const { return cap.refHeight; }
    int signalStart() const { return cap.m_signalStartPnt; }

    /// The gap's events with the one reaching its end cut there; the kernel reads the list.
    bool eventsInGap(double lo, double hi, EventList& events) const
    {
        cap.findEventsInGap(lo, hi, events);
        return true;
    }
    static ZQBandEvent* firstEvent(const EventList& events) { return events.getFirstEvent(); }
    static void refreshMaxHeight(ZQBandEvent& e) { e.calculateMaxHeight(); }
    void insertSingle(const ZQBandEvent& e, int dir) { insertPeak(e, dir); }
    void insertSingle(const ZQBandEvent& e, ZQBase* near) { insertPeak(e, near); }
    template <class Where>
    void insertPeak(const ZQBandEvent& e, Where where)
    {
        ZQPeakSequen p;
        e.fitSinglePeak(p, false);
        const double one = 1.0;
        cap.baseList.insert(1, &p, &one, where, 0.0);
    }
    void insertPeaks(const ZQBandEvent& e, ZQBase* near, double confidence)
    {
        const double one = 1.0;
        for (const ZQPeakSequen& p : e.fitPeaks())
            cap.baseList.insert(1, &p, &one, near, confidence);
    }
    void fitMulti(int k, EventList& events, double lo, double hi, double interval)
    {
        cap.fitMultiBases(k, events, lo, hi, 0.65000001, interval, 0.30000001 * interval, 1);
    }

    // Filling the gaps between seeds.
    /// The gap's whole events whose last peak lies before its end.
    void seedEventsInGap(double lo, double hi, EventList& events) const
    {
        cap.findEventsInGapIncludingPartial(lo, hi, events);
    }
    static double centroid(const ZQBandEvent& e)
    {
        return e.getCentroid(0, e.getEndScan() - e.getStartScan()) + e.getStartScan();
    }
    ZQRange determMissingBases(double gap, double interval) const
    {
        return cap.determMissingBases(gap, interval);
    }
    bool findNextEvent(int scan, ZQBandEvent& e, int dir) const
    {
        int pos[4] = {scan, scan, scan, scan};
        return cap.findNextEvent(pos, e, dir);
    }
    void insertNullBase(double loc) { cap.insertNullBase(loc, 1); }
    /// No walk over the bases or scans takes more steps than this.
    long walkLimit() const { return 4L * (cap.m_numScans + 2) + 16; }

    // Extending the sequence from an end.
    bool canExtend() const { return cap.mobilityModel != nullptr; }
    /// The walk reads no interval prediction and only adds bases, so the list stays long enough
    /// to fit once it is; one fit over the list the walk ends with is the last of the per-step fits.
    bool beginExtension(int dir) { return cap.baseList.updatePredictn(10, dir); }
    void endExtension(int dir) { cap.baseList.updatePredictn(10, dir); }
    bool intervalAt(int scan, int, double& interval) const
    {
        interval = cap.mobilityModel->calculateInterval(scan);
        return true;
    }
    int dataEnd() const { return cap.dataEndPnt; }
    bool findHighIsolatedSingleEvent(ZQBandEvent& e, double threshold, int scan, int dir) const
    {
        return cap.findHighIsolatedSingleEvent(e, threshold, scan, dir);
    }
    void treatDataInGap(double lo, double hi, double interval, int dir)
    {
        cap.treatDataInGap(lo, hi, interval, dir);
    }

    // Calling the read: this generation scores the bases before its own repairs and again at the
    // end, splits two-peak and isolated large bases and drops duplicated peaks, and scales the
    // overall quality down.
    bool seed(double minHeight) { return cap.initiateSeq(cap.findLongestNonoverlappingRegion(), minHeight); }
    void beforeRepairs()
    {
        cap.assignBaseConfidence();
        cap.resolveTwoPeakBases();
    }
    static void replaceNullBases() { }
    void splitHighPeakBases() { cap.splitHighPeakBase(); }
    void afterRepairs()
    {
        cap.splitIsolatedLargeBase();
        cap.removeDuplicatedPeakBases();
    }
    double scoreBases()
    {
        cap.assignBaseConfidence();
        return cap.baseList.assignOverallQuality(1000, 0.96) * 0.85;
    }
};

} // namespace callplug
