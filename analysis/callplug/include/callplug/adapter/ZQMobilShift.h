// ZQMobilShift.h -- the per-sample model of the base interval and of each channel's mobility shift.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace callplug {

class ZQCapSequen;

/// Legendre series in the scan normalised to [-1, 1] over the fitted range: the expected distance
/// between consecutive bases, and for every channel but 0 the shift of its bands relative to
/// channel 0. Coefficients start at 0, so a model never fitted answers an interval of 3.00000001
/// and shifts of 0.
class ZQMobilShift {
public:
    explicit ZQMobilShift(int numChnls);

    int getStartScan() const { return startScan; }
    int getEndScan() const { return endScan; }
    int getIntervalDegree() const { return intervalDegree; }
    const std::vector<double>& getIntervalCoef() const { return intervalCoef; }
    const std::vector<std::vector<double>>& getMobShiftCoef() const { return mobShiftCoef; }

    /// 2 (scan - start) / (end - start) - 1, not clamped; -2.0 for an empty or reversed range.
    double getNormalizedLocatn(double scan) const;
    /// The interval at a scan (clamped to the range), at least 3.00000001.
    double calculateInterval(double scan) const;
    /// Channel chnl's shift at a scan (clamped); 0 for channel 0 and channels the model lacks.
    double calculateMobShift(double scan, int chnl) const;
    /// The largest value of the interval series at 2 x degree + 3 evenly spaced points, not below 0.
    double maxInterval() const;
    /// The last scan, coming from the end, where the interval is at least frac of its maximum; the
    /// range start when it never is, the range end for a threshold of 0 or an empty range.
    int locatnAfterWhichIntervalSmallerThan(double frac) const;
    /// Fits the model over scans start..end from pairs of consecutive clean band events (least
    /// squares with a ridge of 1 % of the mean diagonal). False, with the coefficients kept, when
    /// the range is empty or one scan long, no pair qualifies or the normal matrix cannot be used.
    bool modelSpacingAndMobShift(ZQCapSequen& well, int start, int end);
    /// While on, every fit keeps its walk over the event pairs, and a later fit of the same well
    /// over the same end takes over the kept walk from the first clean event where both meet, as
    /// the walk from there would repeat it. The caller forgets the kept walk (forgetPairs, or
    /// turning it off) whenever the traces or the signal range change, or the part of it that the
    /// changed scans reach (forgetPairsThrough).
    void keepPairs(bool on);
    void forgetPairs();
    /// After the well's traces changed at no scan beyond last, keeps the part of the walk that
    /// starts again past a scan after last + 1 where every channel is zero (no search from there
    /// reads back across it), and forgets the rest.
    void forgetPairsThrough(const ZQCapSequen& well, int last);
    /// A channel's band event as a walk over that channel found it.
    struct SeenEvent {
        int start, end;
        double centroid;
    };
    /// The events of a channel's last walk, and the signal ranges it was bounded by. The first
    /// prefix events lie before every scan that walk moved, the rest after all of them (the walk
    /// from there to its end); complete when the walk moved nothing and events is all of it.
    struct ChannelWalk {
        bool valid = false;
        bool complete = false;
        std::size_t prefix = 0;
        int wellStart = 0, wellEnd = 0, traceStart = 0, traceEnd = 0;
        std::vector<SeenEvent> events;
    };
    /// Channel chnl's kept walk while pairs are kept (cleared whenever keepPairs is called), else null.
    ChannelWalk* keptChannelWalk(int chnl);
    /// Sets the kept channel walks aside, for the one pass that reads the traces as the last walks
    /// left them; taking them (or turning keeping on) forgets them.
    void handOverChannelWalks();
    std::vector<ChannelWalk> takeChannelWalks();

protected:
    double series(double t) const;
    double clampedT(double scan) const;
    /// Two consecutive clean band events: their centroids and channels.
    struct EventPair {
        double from, to;
        int fromChnl, toChnl;
    };
    /// A clean event where the walk over pairs starts again, and the index of its first pair.
    struct WalkRestart {
        int startScan, endScan, chnl;
        std::size_t pair;
    };
    /// The last walk kept, and what it depended on besides the traces.
    struct KeptWalk {
        bool on = false;
        bool valid = false;
        const ZQCapSequen* well = nullptr;
        int end = 0, signalStart = 0, signalEnd = 0;
        double lo = 0.0, hi = 0.0;
        std::vector<EventPair> pairs;
        std::vector<WalkRestart> restarts;
    };
    /// The qualifying pairs over the fitted range, in scan order. The walk takes over prior's pairs
    /// from the first restart both share; the restarts of the walk go to restarts when given.
    std::vector<EventPair> collectPairs(ZQCapSequen& well, const KeptWalk* prior = nullptr,
                                        std::vector<WalkRestart>* restarts = nullptr) const;
    bool fit(const std::vector<EventPair>& pairs);
    /// collectPairs, taking over and keeping the walk while pairs are kept.
    std::vector<EventPair> walkPairs(ZQCapSequen& well);

    int startScan = -1;
    int endScan = -1;
    short numChnls;
    short intervalDegree = 3;
    short mobShiftDegree = 3;
    std::vector<double> intervalCoef;
    std::vector<std::vector<double>> mobShiftCoef;

private:
    /// The shift basis at the scan last asked, and the range and degree it was formed for.
    struct ShiftBasis {
        bool valid = false;
        std::uint64_t scanBits = 0;
        int start = 0, end = 0;
        short degree = 0;
        std::array<double, 6> P{}; // the shift degree is 3
    };
    const double* shiftBasis(double scan) const;

    mutable ShiftBasis lastShiftBasis;
    double lastMeanInterval = 0.0;
    KeptWalk kept;
    std::vector<ChannelWalk> channelWalks;
    std::vector<ChannelWalk> handedWalks;
};

} // namespace callplug
