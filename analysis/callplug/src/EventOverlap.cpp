// EventOverlap.cpp -- the overlap test of a band event against the other channels.
#include "EventOverlap.h"

#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cstdlib>

namespace callplug {

namespace {

// An event of channel k that starts at or before s and encloses the peaks fp..lp; looked for only
// when k is positive at one end of the event and, at only one end, a maximum of k lies inside.
bool enclosedBy(const ZQCapSequen& well, int k, int s, int e, int fp, int lp)
{
    const int n = well.getNumScans();
    if (s < 1 || e >= n - 1)
        return false;
    const tracekit::ZQTrace& t = well.getTrace(k);
    const bool atStart = t[s] > 0, atEnd = t[e] > 0;
    if (!atStart && !atEnd)
        return false;
    bool check = atStart && atEnd;
    if (!check) {
        const int from = atStart ? fp + 1 : s;
        const int to = atStart ? e : lp - 1;
        for (int x = from; x <= to && x >= 0 && x < n; ++x) {
            if (!(t[x] > 0))
                break;
            if (t.scanIsMaximum(x)) {
                check = true;
                break;
            }
        }
    }
    ZQBandEvent F;
    return check && well.findChannelEvent(k, s, F) && F.getFirstPeakLocatn() < fp &&
           F.getLastPeakLocatn() > lp;
}

// From a valley of t before the first peak, the next maximum of t within its run: a rival when it
// reaches the peaks or stands at least as high as the event there.
bool hiddenMaximumAfter(const ZQCapSequen& well, const tracekit::ZQTrace& t, const tracekit::ZQTrace& own,
                        int x, int fp)
{
    const int end = std::min(well.getSignalEndPnt(), well.getNumScans());
    for (int y = x; y < end && t[y] != 0; ++y)
        if (t.scanIsMaximum(y))
            return y >= fp || own[y] >= t[y];
    return false;
}

// From a valley of t after the last peak, the nearest maximum of t before it within its run.
bool hiddenMaximumBefore(const tracekit::ZQTrace& t, const tracekit::ZQTrace& own, int x, int lp)
{
    for (int y = x; y > 1 && t[y] != 0; --y)
        if (t.scanIsMaximum(y))
            return y <= lp || own[y] >= t[y];
    return false;
}

// Channel k against the event, when every scan s - 1 .. e + 1 lies inside the samples and no end of
// k's signal range falls on s..e: every maximum and minimum test there compares both neighbours,
// so one pass over the samples answers all the tests on the scans of the event.
bool channelOverlapsInside(const ZQCapSequen& well, const tracekit::ZQTrace& t, const tracekit::ZQTrace& own,
                           int s, int e, int fp, int lp)
{
    const double* x = t.getSamples().getDataAddress(0);
    const double* o = own.getSamples().getDataAddress(0);
    // Before the first peak: a maximum no higher than the event, or one hidden after a valley.
    for (int i = s; i < fp; ++i) {
        const double a = x[i - 1], b = x[i], c = x[i + 1];
        if (b > a && b > c && b <= o[i])
            return true;
        if (b < a && b < c && b > 0 && hiddenMaximumAfter(well, t, own, i, fp))
            return true;
    }
    // Between the peaks: any maximum, any positive valley, any sample as high as the event.
    for (int i = fp; i <= lp; ++i) {
        const double a = x[i - 1], b = x[i], c = x[i + 1];
        if (b >= o[i] || (b > a && b > c) || (b < a && b < c && b > 0))
            return true;
    }
    // After the last peak: as before it, the event's last scan excepted for the maximum.
    for (int i = lp + 1; i <= e; ++i) {
        const double a = x[i - 1], b = x[i], c = x[i + 1];
        if (i < e && b > a && b > c && b <= o[i])
            return true;
        if (b < a && b < c && b > 0 && hiddenMaximumBefore(t, own, i, lp))
            return true;
    }
    return false;
}

bool fastOverlaps(const ZQCapSequen& well, int c, int s, int e, int fp, int lp)
{
    const int chnls = well.getNumChnls();
    if (c < 0 || c >= chnls)
        return false;
    const int n = well.getNumScans();
    const tracekit::ZQTrace& own = well.getTrace(c);
    const bool inside = s >= 1 && s <= fp && fp <= lp && lp <= e && e <= n - 2 && e + 1 < own.getNumData();
    for (int k = 0; k < chnls; ++k) {
        if (k == c)
            continue;
        const tracekit::ZQTrace& t = well.getTrace(k);
        const int S0 = t.getSignalStartPnt(), S1 = t.getSignalEndPnt();
        const bool plain =
            inside && S0 != S1 && (S0 < s || S0 > e) && (S1 < s || S1 > e) && e + 1 < t.getNumData();
        if (!plain)
            return eventOverlapsStepByStep(well, c, s, e, fp, lp);
        if (channelOverlapsInside(well, t, own, s, e, fp, lp) || enclosedBy(well, k, s, e, fp, lp))
            return true;
    }
    return false;
}

} // namespace

bool eventOverlapsStepByStep(const ZQCapSequen& well, int c, int s, int e, int fp, int lp)
{
    const int chnls = well.getNumChnls(), n = well.getNumScans();
    if (c < 0 || c >= chnls)
        return false;
    const tracekit::ZQTrace& own = well.getTrace(c);
    auto valid = [&](int x) { return x >= 0 && x < n; };
    for (int k = 0; k < chnls; ++k) {
        if (k == c)
            continue;
        const tracekit::ZQTrace& t = well.getTrace(k);
        for (int x = std::max(s, 0); x <= fp - 1 && valid(x); ++x)
            if (t.scanIsMaximum(x) && t[x] <= own[x])
                return true;
        for (int x = std::max(fp, 0); x <= lp && valid(x); ++x)
            if (t.scanIsMaximum(x) || t[x] >= own[x])
                return true;
        for (int x = std::max(lp + 1, 0); x <= e - 1 && valid(x); ++x)
            if (t.scanIsMaximum(x) && t[x] <= own[x])
                return true;
        for (int x = std::max(s, 1); x <= e && x < n - 1; ++x) {
            if (!(t.scanIsMinimum(x) && t[x] > 0))
                continue;
            if (x >= fp) {
                if (x <= lp || hiddenMaximumBefore(t, own, x, lp))
                    return true;
            } else if (hiddenMaximumAfter(well, t, own, x, fp)) {
                return true;
            }
        }
        if (enclosedBy(well, k, s, e, fp, lp))
            return true;
    }
    return false;
}

bool eventOverlaps(const ZQCapSequen& well, int c, int s, int e, int fp, int lp)
{
    const bool answer = fastOverlaps(well, c, s, e, fp, lp);
#ifndef NDEBUG
    // Debug builds hold the one-pass answer against the test made condition by condition.
    if (answer != eventOverlapsStepByStep(well, c, s, e, fp, lp))
        std::abort();
#endif
    return answer;
}

} // namespace callplug
