// CallplugKernelHost.h -- what the caller kernel's shared walks ask of this caller: how it evaluates a
// fitted trend, its reference height, its event searches and how it adds bases; and where this
// generation parts from the first, as the kernel's settings.
#pragma once

#include <callkernel/BaseListRepairs.h>
#include <callplug/ZQBandEventList.h>
#include <callplug/ZQCapSequen.h>
#include <callplug/ZQPeakSequen.h>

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
    };
    using EventList = ZQBandEventList;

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
    void insertSingle(const ZQBandEvent& e, int dir)
    {
        ZQPeakSequen p;
        e.fitSinglePeak(p, false);
        const double one = 1.0;
        cap.baseList.insert(1, &p, &one, dir, 0.0);
    }
    void fitMulti(int k, EventList& events, double lo, double hi, double interval)
    {
        cap.fitMultiBases(k, events, lo, hi, 0.65000001, interval, 0.30000001 * interval, 1);
    }
};

} // namespace callplug
