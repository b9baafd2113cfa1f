// SeqfitKernelHost.h -- what the caller kernel's shared walks ask of this caller: how it evaluates a
// fitted trend, its reference height, its event searches and how it adds bases; and where this
// generation parts from the newer, as the kernel's settings.
#pragma once

#include <callkernel/BaseListRepairs.h>
#include <seqfit/SeqModels.h>
#include <seqfit/ZQBandEventList.h>
#include <seqfit/ZQCapSequen.h>
#include <seqfit/ZQPeakSequen.h>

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
    };
    using EventList = ZQBandEventList;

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
    void insertSingle(const ZQBandEvent& e, int dir)
    {
        ZQPeakSequen p;
        e.fitSinglePeak(p, 0);
        const double one = 1.0;
        cap.baseList.insert(std::span<const ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), dir, 0.0);
    }
    void fitMulti(int k, const EventList& events, double lo, double hi, double interval)
    {
        cap.fitMultiBases(k, events, lo, hi, 0.65000001, interval, 0.30000001 * interval, 1);
    }
};

} // namespace seqfit
