// ZQCapSequen.h -- the plug-in's base caller for one sample: a well of sequencing traces with its called
// bases and the values its procedures hand on.
#pragma once

#include <callplug/adapter/ZQBandEvent.h>
#include <callplug/adapter/ZQBandEventList.h>
#include <callplug/adapter/ZQBase.h>
#include <callplug/adapter/ZQMobilShift.h>
#include <callplug/ZQSpacingFit.h>
#include <callplug/ZQTraceSequen.h>

#include <math/ZQRange.h>
#include <tracekit/ZQWell.h>

#include <array>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace callplug {

class EventIndex;

/// A ZQWell whose channels are sequencing traces (createTraces), with the base list, the reference
/// height, the end of usable data, the raw signal range, the mobility model and the caller's raw
/// channel arrays.
class ZQCapSequen : public tracekit::ZQWell {
public:
    /// Wraps data[c] (numScans doubles, the caller's) as channel c; dataEndPnt numScans - 1, raw
    /// signal range 0..numScans - 1.
    ZQCapSequen(int numChnls, int numScans, double** data, double rate);
    /// numChnls traces of numScans samples of their own; dataEndPnt and raw points -1, no raw data.
    ZQCapSequen(int numChnls, int numScans);
    /// A deep copy of the well part and the own values; no bases, no mobility model, the same raw
    /// data pointer.
    ZQCapSequen(const ZQCapSequen& other);
    ZQCapSequen& operator=(const ZQCapSequen&) = delete;
    ~ZQCapSequen() override;

    ZQTraceSequen& getTrace(int c) { return static_cast<ZQTraceSequen&>(*m_traces[c]); }
    const ZQTraceSequen& getTrace(int c) const { return static_cast<const ZQTraceSequen&>(*m_traces[c]); }
    ZQBaseList& getBaseList() { return baseList; }
    double getRefHeight() const { return refHeight; }
    void setRefHeight(double h) { refHeight = h; }
    int getDataEndPnt() const { return dataEndPnt; }
    int getRawSignalStartPnt() const { return rawSignalStartPnt; }
    int getRawSignalEndPnt() const { return rawSignalEndPnt; }
    ZQMobilShift* getMobilityModel() const { return mobilityModel.get(); }
    double** getRawData() const { return rawData; }
    bool getKeepRawData() const { return keepRawData; }

    /// The well's setValue, which also keeps the band-peak index of a live EventScope current.
    void setValue(int c, int i, double v)
    {
        tracekit::ZQWell::setValue(c, i, v);
        if (eventIndex)
            samplesChanged(c, i, i);
    }
    /// Samples a..b of channel c were changed other than through setValue (a trace's own edit).
    void samplesChanged(int c, int a, int b);

    /// While one lives, band-event searches jump from band peak to band peak through an index of
    /// every channel's positive maxima instead of stepping over every scan. Every edit of the
    /// samples made meanwhile must go through setValue or be reported by samplesChanged; a changed
    /// signal range or channel order rebuilds the index. Scopes nest; the outermost one owns it.
    class EventScope {
    public:
        explicit EventScope(ZQCapSequen& well);
        ~EventScope();
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        ZQCapSequen& well;
        bool owner;
    };
    /// The index of a live EventScope when the searches can use it, else null.
    EventIndex* eventIndexInUse() const;

    /// The events of the last forward walk from the signal start that ran to its end, kept only
    /// while the classification steps run (active), with where each channel was edited since that
    /// walk began (stamp): a later walk takes every recorded event whose search read only samples
    /// that no edit has touched since, and searches for the rest.
    struct WalkRecord {
        /// The events of this pass's walks; slots keep their sample storage from pass to pass.
        std::deque<ZQBandEvent> pool;
        std::size_t used = 0;
        /// The record (pool events in walk order) and the list the present walk builds.
        std::vector<const ZQBandEvent*> list, building;
        /// The record's events of each channel in order, made by the walk that reads it.
        std::array<std::vector<const ZQBandEvent*>, 4> chnlList;
        unsigned long long stamp = 0;
        bool complete = false;
        bool active = false;
        /// Per channel, the edit count of the last edit of each block of editBlock scans and of
        /// any of its scans.
        static constexpr int editBlock = 16;
        std::array<std::vector<unsigned long long>, 4> blockEdits;
        std::array<unsigned long long, 4> chnlEdits{};

        /// A new pass: no record, no edits.
        void reset();
        void noteEdit(int c, int a, int b, unsigned long long count);
        /// Whether scans a..b of channel c were edited after edit count since.
        bool editedSince(int c, int a, int b, unsigned long long since) const;
    };
    WalkRecord& walkRecord() const { return walkRec; }
    /// How many edits samplesChanged has been told of.
    unsigned long long editCount() const { return sampleEdits; }

    /// Sets the signal end of the well and every channel; dataEndPnt follows unless the new end is
    /// at or beyond a positive dataEndPnt. Returns the former dataEndPnt.
    int setSignalEndPnt(int end);

    // The procedures, run in this order by the plug-in; each answers whether it succeeded.
    /// Removes the background of every channel, trims the signal range and estimates the peak
    /// width; false when the signal is shorter than 150 seconds or two baseline windows.
    bool baselineRemove();
    /// Measures the cross-talk from the sample, applies its inverse and writes it to rows (four
    /// rows of four floats); false when no matrix could be measured.
    bool specSep(float** rows);
    /// Divides every channel by an envelope of its peak heights up to lastScan (the signal end
    /// for 0 or less) and sets refHeight; false when no channel has a positive sample in the first
    /// fifth of its range.
    bool normalize(int lastScan);

    // Steps of the baseline subtraction, also used by the spectral separation.
    /// Baseline removal on every channel with m windows; false when a channel is shorter than two.
    bool deBaseline(int m);
    /// The scans of one of deBaseline(m)'s windows at the present approximate peak width.
    int baselineWindowScans(int m) const;
    /// Scales down anomalously high peaks, the highest channel first.
    void deAnomalousHighPk();
    /// Multiplies every channel over a..b by a factor that dips to level / top at channel c's top.
    void scaleDownPeak(int c, int a, int b, double level);
    /// Sets the common range from every channel's own first and last events.
    void markTheEnds(bool withStart);
    void smoothByRegion();
    void deLowBackground();
    void dePrimer();
    bool detectSignalStart();
    void deBigTail();
    bool detectStartOfEndingHump();
    bool detectStartOfEndingHump2();
    void estimatePeakWidth();
    void fixScar();
    void dePrimerResidual();
    void deGapAfterPrimer();
    void deFlatEnds();
    void deHightTail();
    void deLowFewPeaksBeforeMax();
    void deHighPeaksAtStart();
    void delLowTail();
    void cutCommonEndingHump();
    void trimTailEnd();
    void detectEndOnSmoothedCopy();
    void skipInitialQuietRegion();

    // Steps of the spectral separation.
    /// One cross-talk measurement on this well: X receives each dye's response in every channel
    /// relative to its own (column d for dye d); returns the largest off-diagonal ratio, -1.0 when
    /// no measurement was possible. k is the iteration (0: lower thresholds).
    double measureXTalk(ZQdbMatrix& X, int k);
    /// The next dye to measure among those not done (and marks it), or -1.
    int nextDominantChnl(bool* done);
    /// The channel other than d with the largest sample above level at scan i, or -1.
    int secondChnlAt(int i, int d, double level) const;
    void postSpecSepTreatment();
    void clipNegativeResiduals();
    void deAnomalousHighPkAtBeginning();

    // Steps of the normalisation.
    /// Normalises every channel to its envelope; returns the reference height (0.0, with nothing
    /// changed, when no channel has a positive sample in the first fifth of its range).
    double envelopeNormalize(int lastScan);
    void setXTalkRatios(const double* weights);
    void cutAtHighPeakAfter(int lastScan);
    void deGapAtBegining();
    /// Piecewise-linear levelling of every channel between anchor points that other channels
    /// confirm.
    void deBaselineSeq();
    int findAnchorPnt(int c, int from, int lo, int hi, int step) const;
    void deRaisedValleys();

    void deAnomalousNegativePeaks(bool flag);
    void smoothingDips();

    /// The run of positive samples of trace that holds scan, or the first one after it, clipped to
    /// lo..hi; false when there is none.
    bool findChannelEvent(int scan, const tracekit::ZQTrace& trace, char chnl, int lo, int hi,
                          ZQBandEvent& out) const;
    /// The same on channel chnl over the well's signal range.
    bool findChannelEvent(int chnl, int scan, ZQBandEvent& out) const;

    // Band-event searches. Search positions are four scans, one per channel; events are copies.
    /// The event of channel c at the first local maximum from scan on.
    bool findNextEvent(int c, int scan, ZQBandEvent& E) const;
    /// The next event over all channels in direction dir (1 forward, -1 backward); the lowest
    /// channel wins equal peak scans. from, when given, holds each channel's position in an
    /// earlier forward search: where its look from there already reaches pos, it is not made again.
    bool findNextEvent(int* pos, ZQBandEvent& E, int dir, const int* from = nullptr) const;
    /// The next event forward from pos over all channels, with its channel's position moved past its
    /// last peak so that a walk from the signal start meets every event once.
    bool nextEventForward(int* pos, ZQBandEvent& E) const;
    bool findNextHighEvent(const int* pos, ZQBandEvent& E, double level, int dir) const;
    /// True when another channel has signal that competes with E.
    bool eventIsOverlapping(const ZQBandEvent& E) const;
    bool findHighIsolatedSingleEvent(ZQBandEvent& E, double threshold, int start, int dir) const;
    /// from, when given, holds each channel's position in a forward walk that ended before start:
    /// the searches from there that already reach start or beyond are not made again. reached, when
    /// given, receives each channel's position where the search ended, for the search after.
    bool findNextGoodEvent(int start, double lo, double hi, int flag, ZQBandEvent& E,
                           const int* from = nullptr, int* reached = nullptr) const;
    /// Copies of the events between lo and hi, the last cut at hi; true when any.
    bool findEventsInGap(double lo, double hi, ZQBandEventList& out) const;
    /// Copies of the whole events between lo and hi whose last peak lies before hi.
    bool findEventsInGapIncludingPartial(double lo, double hi, ZQBandEventList& out) const;
    /// Where the n-th event in scan order over all channels ends; -1 for n = 0 or fewer events, the
    /// signal start for n < 0.
    int getEndOfNthEvent(int n) const;

    // Band-event classification. Each step walks the band events again from the trace after every
    // edit and returns how many events it changed that start at or before dataEndPnt.
    /// Up to three passes of fitting the mobility model and classifying; shortens the usable data
    /// after each pass with enough changes. The channel order is restored on return.
    void refineBandEvents();
    /// The eleven classification steps in their order; the sum of their counts.
    int spacingFilter();
    int removeNoisePeaks();
    /// Zeroes e's scans in its channel.
    void killEvent(const ZQBandEvent& e);
    int removeMiddleOfTripplet();
    bool middleOfTrippletIsExtra(const ZQBandEvent& e) const;
    int deLowOverlappingBands(double maxLevel, bool useShift);
    bool eventIsNoisePeak(const ZQBandEvent& e) const;
    bool eventIsExtraMultiplet(const ZQBandEvent& e) const;
    int undoOverdoOfsplitMultiPeakEvents();
    int splitCamel();
    int splitMultiPeakEventsUsingSpacing();
    int splitShoulder();
    int removeSidelobes();
    /// prev and next may be empty (channel -1); dir +1 tests the first peak, -1 the last.
    bool endPeakIsSidelobe(const ZQBandEvent& e, int k, double hk, double I, const ZQBandEvent& prev,
                           const ZQBandEvent& next, int dir) const;
    int healSplitSingleBand();
    int mergeTwoPeaks();
    /// out[i] = factor x the fitted width at half height of a clean single band at scan signal
    /// start + i, i < n. False, with out untouched, for n < 2 or when some channel has no event or
    /// at most two isolated single-peak events of ordinary height before dataEndPnt.
    bool modelingPeakWidth(std::vector<double>& out, int n, double factor) const;
    int removeBroadPeaks();
    bool eventIsBroadPeak(const ZQBandEvent& e, const std::vector<double>& W) const;

    // Band filter (procedure 3): clean, separated bands in every channel.
    /// False, leaving the data decimated, when the band filter proper finds too little signal.
    bool bandFilter();
    /// Lowers the scan rate when peaks are wide; the factor (1: nothing changed).
    short decimateData();
    void undecimateData(short f);
    /// Cuts the end where the channels no longer separate (resolution below 0.30000001).
    void cutMessAtEnd(double x);
    void setNoiseLevelForNormalized(double level);
    void prefilter();
    void zeroLowerChnl(int dom, int c, int s, int e, int minLen);
    bool chnl1IsDormiatingChnl2(int dom, int c, int t) const;
    void smoothUsingPeakWidth();
    void determinePeakWidthForNormalizedData();
    bool MexicanHatFilter(double a, double b);
    static void regularTrend(double* w, int n);
    /// raw[c][t - s0] are the unfiltered samples of the four channels.
    void repareGaps(double** raw, int s0, const std::vector<double>& w);
    void removeCoveredSmallEvents(double** raw, const std::vector<double>& w);
    void deResidualXTalk(double level);
    void splitMultiPeakEvents();
    void replaceNarrowMultiPeakEvents();
    void replaceByGaussian(const ZQBandEvent& e);
    void restoreRemovedEvents();
    bool findNeighbourEvent(double pos, ZQBandEvent& out, int dir) const;
    bool findShiftedEvent(int c, double pos, ZQBandEvent& out, int dir) const;
    bool findEventInDirection(int c, int t, ZQBandEvent& out, int dir) const;
    void writeBackToRawData();

    /// The model the classification steps read; an unfitted one (interval 3.00000001, no shifts)
    /// until bandFilter creates the well's own.
    const ZQMobilShift& model() const;
    void setMobilityModel(std::unique_ptr<ZQMobilShift> m) { mobilityModel = std::move(m); }

    // Mobility-shift correction (procedure 4).
    /// Aligns channels 1.. on channel 0 by the mobility model, then evens out the base spacing;
    /// with keepRawData the caller's arrays move with the bands. Always true.
    bool mobShiftCorrectn();
    /// Fits the model over start..end and moves the events of channels 1.. by it; false, with
    /// nothing moved, when the fit fails.
    bool shiftChannelsByModel(int start, int end);
    /// Moves e of channel chnl by its rounded shift (with close followers when it moves later);
    /// the scan from which the channel's next event is sought.
    int shiftEvent(const ZQBandEvent& e, double shift, int chnl, std::deque<ZQShiftRecord>& records);
    /// One spacing pass; true when the fit's highest orders are still strong.
    bool regularizeSpacing(bool later);
    /// Replays the recorded moves of channel chnl on its raw array, stretching or squeezing the
    /// stretches between blocks; empties records.
    void applyShiftsToRawData(std::deque<ZQShiftRecord>& records, int chnl);

    // Base calling (procedure 5).
    /// The whole procedure: the overall quality, 0.0 on failure.
    double callBase();
    /// Grows the sequence from its end in direction dir (-1 earlier, 1 later).
    void extendSequence(double threshold, int dir);
    /// Sets every base's confidence afresh.
    void assignBaseConfidence();
    /// The larger of floor and c0 + c1 x + ... + c_order x^order.
    static double synthesize(const double* coeffs, int order, double x, double floor);

    // Sequence initiation.
    /// The first and last peak scan of the longest run of clean band events; (0, 0) with none.
    ZQRange findLongestNonoverlappingRegion() const;
    /// Seeds the base list inside region and fills the gaps between the seeds.
    bool initiateSeq(ZQRange region, double height);
    /// The least and greatest plausible number of bases strictly inside a gap.
    ZQRange determMissingBases(double gap, double interval) const;
    /// A base with one null peak at loc: probability 1.0, confidence 0.0, searched from -dir.
    void insertNullBase(double loc, int dir);

    // Gap filling.
    void treatDataInGap(double lo, double hi, double interval, int dir);
    void fitMultiBases(int n, ZQBandEventList& events, double lo, double hi, double probFactor,
                       double interval, double minSep, int dir);
    /// Fills one stretch between two dividers from the peaks the list holds there. Every segment
    /// of the stretch sees the peaks of its own range once.
    void cleanUpDataIn(double lo, double hi, double interval, double level, double probFactor,
                       ZQBandEventList& events, int dir);
    void processPeaks(double lo, double hi, double interval, ZQPeakSequen* peaks, int n, double probFactor,
                      int dir);
    void packPeaksIn(double lo, double hi, int n, const ZQPeakSequen* peaks, double probFactor, int dir);
    void assignProbAccordingHeights(int n, const ZQPeakSequen* peaks, double* probs, double probFactor) const;
    int onePeakForOneColor(int n, ZQPeakSequen* peaks) const;
    int eliminateSmallPeaks(int n, ZQPeakSequen* peaks) const;
    int resolveAmbiguity(ZQPeakSequen* peaks, int n) const;
    int reduceAmbiguity(int n, ZQPeakSequen* peaks, double, double) const;
    int eliminateLowPeaks(double lo, double hi, double interval, ZQPeakSequen* peaks, int n) const;

    // Base-list repairs, in the order base calling runs them.
    void resolveTwoPeakBases();
    void fillGaps();
    void splitLargeBase();
    void removeSplitBase();
    void checkTripplet();
    void splitHighPeakBase();
    void removeNullBase();
    void splitIsolatedLargeBase();
    void removeDuplicatedPeakBases();

protected:
    // The caller kernel's shared walks reach this caller's state through it.
    friend struct CallplugKernelHost;

    /// Measures the separation matrix from scans from..to of a smoothed, normalised copy: iterated
    /// cross-talk estimates, inverted and damped, until the residual falls below p1. M receives
    /// the matrix for the unnormalised channels; true when its residual is below p1 x p2.
    bool measureSSM(ZQdbMatrix& M, int from, int to, double p1, double p2) const override;
    /// The traces back in a remembered order.
    void restoreTraceOrder(const std::vector<const tracekit::ZQTrace*>& order);
    std::vector<const tracekit::ZQTrace*> traceOrder() const;
    bool strictMin(int c, int i) const;

    /// Every channel becomes a new, empty sequencing trace; the argument is not used.
    void createTraces(int) override;
    /// The expected-width table of the merge, heal and broad-peak steps: one entry per scan of the
    /// signal range, held constant beyond dataEndPnt. False when the width model fails.
    bool expectedWidthTable(std::vector<double>& W) const;
    /// The same, always fitted afresh.
    bool fitExpectedWidthTable(std::vector<double>& W) const;
    /// W at a real scan, clamped to the signal range.
    double expectedWidthAt(const std::vector<double>& W, double x) const;
    /// The events of every channel between lo and hi; the one reaching hi is cut there (cutAtHi) or
    /// left out.
    bool eventsInGap(double lo, double hi, ZQBandEventList& out, bool cutAtHi) const;

    ZQBaseList baseList;
    double refHeight = 0.0;
    int dataEndPnt = -1;
    int rawSignalStartPnt = -1;
    int rawSignalEndPnt = -1;
    std::unique_ptr<ZQMobilShift> mobilityModel;
    double** rawData = nullptr;
    bool keepRawData = true;
    // Searches are const; the index they read is kept beside the samples it describes.
    mutable std::unique_ptr<EventIndex> eventIndex;
    // The index of the last scope, kept for the next one: it checks the samples against those it
    // was made from and reads again only the channels and scans that differ.
    std::unique_ptr<EventIndex> keptIndex;
    /// The Legendre basis of the peak-width model at the scans of its last length.
    mutable std::array<std::vector<double>, 3> widthBasis;
    /// The last expected-width table (empty: the fit failed), with what it was fitted from: the
    /// signal start, dataEndPnt, signal end, reference height, each channel's number of samples
    /// and, in debug builds, the samples from the signal start to dataEndPnt.
    mutable std::vector<double> widthMemoTable, widthMemoFrom;
    mutable bool widthMemoValid = false;
    /// The edit count when the table was last fitted or found current, and whether that was during
    /// the present classification pass (where every edit is counted, so an unmoved count means
    /// unchanged samples).
    mutable unsigned long long widthMemoStamp = 0;
    mutable bool widthMemoInPass = false;
    mutable WalkRecord walkRec;
    unsigned long long sampleEdits = 0;
    /// Per channel, the width model's terms (half width and place of each sampled run) from the
    /// present classification pass's last reading of the channel, with the edit count then; the
    /// key is the signal start, dataEndPnt, reference height and table length they were read for.
    struct WidthRunTerms {
        std::vector<std::pair<double, int>> terms;
        unsigned long long asOf = 0;
        bool valid = false;
    };
    mutable std::array<WidthRunTerms, 4> widthRuns;
    mutable std::array<double, 4> widthRunsKey{};
    void forgetWidthRuns() const;
};

} // namespace callplug
