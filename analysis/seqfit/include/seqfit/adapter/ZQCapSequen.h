// ZQCapSequen.h -- the first-generation base caller of one capillary run: its shared state and the event walkers.
#pragma once

#include <seqfit/NoiseRules.h>
#include <seqfit/SampleIndex.h>
#include <seqfit/SeqModels.h>
#include <seqfit/adapter/ZQBandEventList.h>
#include <seqfit/ZQBaseList.h>
#include <seqfit/adapter/ZQMobilShift.h>

#include <traceanl/ZQCap.h>

#include <math/ZQRange.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace seqfit {

/// A capillary of dye traces with the called bases and the state the processing steps share.
/// Channel codes are trace codes 0 .. numTraces - 1. The walkers read only inside the traces and
/// never step out of the signal range: a walk that would leave it ends as "no event".
class ZQCapSequen : public traceanl::ZQCap {
public:
    /// Four channels without data; normalizedHeight 0, seqEndPnt and the raw range -1, no model.
    ZQCapSequen();
    /// Wraps the caller's arrays (processed in place; they must outlive the object).
    ZQCapSequen(int numChnls, int numScans, double** data, double rate);
    /// Copies the capillary and the sequencing and raw ranges; no bases, normalizedHeight 0.0 and
    /// no model.
    ZQCapSequen(const ZQCapSequen& other);
    /// Assigns the capillary, normalizedHeight and the ranges; the target keeps its own bases and
    /// its own model.
    ZQCapSequen& operator=(const ZQCapSequen& other);
    ~ZQCapSequen();

    /// Moves the signal end of the capillary and its traces; seqEndPnt follows it down (or is set
    /// when it was not yet above 0), never up.
    void setSignalEndPnt(int e);
    int getRawSignalEndPnt() const { return rawSignalEndPnt; }
    ZQBase* getFirstBase() const { return baseList.getPntLeft(); }
    ZQBase* getLastBase() const { return baseList.getPntRight(); }
    int getNumBases() const { return baseList.getNumBases(); }
    /// The first and last base of the good region that the overall quality marks.
    int getBaseNumOf1stGoodRegion() const { return baseList.getFirstGoodBase(); }
    int getBaseNumOfLastGoodRegion() const { return baseList.getLastGoodBase(); }

    /// Builds the spacing and mobility-shift model and moves the events of channels 1 and up by
    /// their rounded shift (channel 0 is the reference): 1, or 0 when no model can be built.
    int mobShiftCorrectn();
    /// Removes the baseline, the primer peak and the ragged ends, and settles the signal range: 1,
    /// or 0 when the run (or what is left of it after the first pass) is shorter than 150 s or the
    /// second baseline pass refuses.
    int baselineRemove();
    /// Separates the dye spectra with a table derived from the signal (retried once after a
    /// sequence baseline), written to fileName and copied to matrixOut when given; 0 when no table
    /// could be derived.
    int specSep(const char* fileName);
    int specSep(const char* fileName, float** matrixOut);
    /// useStored: copies the stored table into matrix and applies it, answering 0; else as
    /// specSep(nullptr, matrix).
    int specSep(float** matrix, int useStored);
    /// Brings the traces to a common envelope up to lastScan (the signal end when below 1) and
    /// records normalizedHeight; always 1.
    int normalize(int lastScan);
    /// Band events from the normalised traces at a reduced resolution, cleaned, split and merged,
    /// with the spacing model and a trimmed sequencing range; 1, or 0 (data left decimated) when
    /// the Mexican-hat filter finds no events.
    int bandFilter();
    /// ratios[c]: the most probable ratio of channel c to refChnl in a run of one dye (every ratio
    /// 0.0 when every channel is constant).
    void measureXTalkFromCalibData(int refChnl, double* ratios);

    /// Calls the bases of the processed traces: seeds the cleanest region, grows the sequence
    /// toward both ends, repairs the list and grades it. The read's overall quality, or 0.0 when
    /// no seed could be started or fewer than 10 bases were called.
    double callBase();

    ZQBaseList& getBaseList() { return baseList; }
    double getNormalizedHeight() const { return normalizedHeight; }
    int getSeqEndPnt() const { return seqEndPnt; }
    const ZQMobilShift* getMobilShift() const { return mobilShift.get(); }
    /// (scan - signal start) x 2 / (seqEndPnt - signal start) - 1; -2.0 for an empty range.
    double getNormalizedLocatn(double scan) const;

protected:
    /// While one is open the walkers search per-channel bit sets of the samples (built on first use,
    /// dropped when the last scope closes) instead of stepping scan by scan. Open one only around
    /// code whose every write to the traces goes through put or touched.
    class WalkIndexScope {
    public:
        explicit WalkIndexScope(const ZQCapSequen& cap);
        ~WalkIndexScope();
        WalkIndexScope(const WalkIndexScope&) = delete;
        WalkIndexScope& operator=(const WalkIndexScope&) = delete;

    private:
        const ZQCapSequen& cap;
    };
    /// Samples from..to of channel c were rewritten other than through put.
    void touched(int c, int from, int to) const;
    /// The same, and the kept pass walks learn where (put reports its writes so).
    void noteWrite(int c, int from, int to) const;

    /// Writes the base list's text report ("baselist.TXT").
    void reportBaseList() const { baseList.report(); }
    using Cursors = std::array<int, 4>;

    int findFirstEvent(int scan, const traceanl::ZQTrace& trace, int chnl, int lo, int hi,
                       ZQBandEvent& ev) const;
    int findFirstEvent(int chnl, int scan, ZQBandEvent& ev) const;
    int findNextEvent(int chnl, int scan, ZQBandEvent& ev) const;
    int findNextEvent(const Cursors& cursors, ZQBandEvent& ev, int dir) const;
    int findNextHighEvent(const Cursors& cursors, ZQBandEvent& ev, double minHeight, int dir) const;
    /// The event-by-event walk of findNextHighEvent, kept so that a search for a threshold no lower
    /// than the last one resumes where that one stopped: the walk meets the same events whatever
    /// the threshold, and everything it passed was lower still. Valid while the samples stand.
    struct HighWalk {
        Cursors cur{};
        int dir = 1;
        long steps = 0;
        bool holding = false; // stopped on `event`
        ZQBandEvent event;
        HighWalk(int scan, int d) : dir(d) { cur.fill(scan); }
    };
    int findNextHighEvent(HighWalk& walk, ZQBandEvent& ev, double minHeight) const;
    int findNextGoodEvent(int scan, double minHeight, double maxHeight, int minLength, ZQBandEvent& ev) const;
    int findHighIsolatedSingleEvent(ZQBandEvent& ev, double minHeight, int scan, int dir) const;
    int eventIsOverlapping(const ZQBandEvent& ev) const;
    int getFirstPeakLoc(int dir) const;
    ZQRange findLongestNonoverlappingRegion() const;
    /// The longest region's run as the seeding meets it. When every channel's next run from the
    /// run walk's cursors at the run's opening is the one from the opening peak itself, a fresh
    /// walk from that peak chooses the same events in the same order, and moves the same cursors
    /// to the same scans, so the seeding reads the run's events (replay) instead of walking them
    /// again, and resumes from the cursors after the last of them. Valid while the samples stand.
    struct SeedRun {
        struct Step {
            int chnl = 0, from = 0, to = 0;
        };
        ZQRange region{0, 0};
        bool replay = false;
        std::vector<Step> steps;
        Cursors resume{};
    };
    SeedRun findLongestNonoverlappingRun() const;
    static ZQRange determMissingBases(double gapLen, double spacing);
    int findEventsInGap(double from, double to, ZQBandEventList& list) const;
    int findEventsInGapIncludingPartial(double from, double to, ZQBandEventList& list) const;

    /// Seeds the read in region: high isolated one-peak events become bases, then each gap
    /// between seeds gets the bases its events and the spacing model imply. 0 without a seed or
    /// without the spacing or width model.
    int initiateSeq(ZQRange region, double minHeight);
    int initiateSeq(const SeedRun& run, double minHeight);

    /// Bases are inserted searching from the end opposite to dir.
    ZQBase* insertNullBase(double location, int dir);
    /// Places k bases for the events of the gap (from, to); sharing them out trims the events' side
    /// lobes and close peaks.
    void fitMultiBases(int k, ZQBandEventList& events, double from, double to, double hf, double step,
                       double minSep, int dir);
    /// The bases of the gap (from, to) between the growing end and the next isolated event.
    void treatDataInGap(double from, double to, double spacing, int dir);
    /// Takes the peaks of (from, to) out of events and places the stretch's bases.
    void cleanUpDataIn(double from, double to, double spacing, double hRef, double hf,
                       ZQBandEventList& events, int dir);
    void processPeaks(double from, double to, double spacing, std::span<const ZQPeakSequen> peaks, double hf,
                      int dir);
    void packPeaksIn(double from, double to, std::span<const ZQPeakSequen> peaks, double hf, int dir);
    /// Candidate filters: each keeps its survivors at the front and shrinks the vector to them.
    int onePeakForOneColor(std::vector<ZQPeakSequen>& peaks) const;
    static int eliminateSmallPeaks(std::vector<ZQPeakSequen>& peaks);
    int eliminateLowPeaks(double from, double to, double spacing, std::vector<ZQPeakSequen>& peaks) const;
    static int resolveAmbiguity(std::vector<ZQPeakSequen>& peaks);
    static int reduceAmbiguity(std::vector<ZQPeakSequen>& peaks);
    /// Probabilities from heights: exp(-(h - H)^2 / d), d = H^2 (1 - hf)^2 / 2.3, summing to 1.
    static std::vector<double> assignProbAccordingHeights(std::span<const ZQPeakSequen> peaks, double hf);

    /// Grows the sequence toward the end of the run (dir 1) or its start (-1), one high isolated
    /// one-peak event at a time, while the list's trends can be predicted.
    void extendSequence(double minHeight, int dir);
    /// The repairs of the base list, each one walk from its first base against the read's trends
    /// (fitted once before the walk; a step whose fit fails changes nothing).
    void fillGaps();
    void splitLargeBase();
    void removeSplitBase();
    void replaceNullBase();
    void checkTripplet();
    void removeNullBase();
    using traceanl::ZQCap::specSep;
    /// Start clean-up and the steps baselineRemove shares with the separation.
    int deAnomalousHighPk();
    void deAnomalousNegativePeaks(int mode);
    void smoothingDips();
    void markTheEnds(int mode);
    void deLowBackground();
    /// The primer: a long stretch early in the run where every channel is high at once.
    void dePrimer();
    /// Not used by the pipeline: the start after a primer that overshoots below the baseline; 1
    /// when it moved.
    int detectEndOfPrimerUsingOvershouting();
    void dePrimerResidual();
    void deGapAfterPrimer();
    void deLowFewPeaksBeforeMax();
    void deHighPeaksAtStart();
    /// 1 when every channel's sample at scan is strictly above its threshold.
    int allChnlsAboveThreshold(int scan, const double* thresholds) const;
    /// End-of-run clean-up: each moves the signal end back (deFlatEnds also the start) where its
    /// pattern is found and changes nothing otherwise.
    int detectStartOfEndingHump();
    int detectStartOfEndingHump2();
    void deHightTail();
    void deFlatEnds();
    void delLowTail();
    void cutMessAtEnd(double unit);
    /// After the separation: negative dips, baseline, high peaks and a high start.
    void postSpecSepTreatment();
    void deAnomalousHighPkAtBeginning();
    /// Moves the start past a long low gap in the first 200 s.
    void deGapAtBegining();
    /// Flattens cross-talk under runs of one dominant channel.
    void prefilter();
    void zeroLowerChnl(int dominant, int other, int from, int to, int minLength);
    int chnl1IsDormiatingChnl2(int chnl1, int chnl2, int scan) const;
    /// Not used by the pipeline: the mean of chnl over scan +- half inside [from, to].
    double highChnlAerageValued(int chnl, int scan, int from, int to, int half) const;
    void smoothUsingPeakWidth();
    /// Cuts multi-peak events at dips deep against their peaks or the normalised height.
    void splitMultiPeakEvents();
    /// Cuts two-peak events that the spacing shows to be two bands, and the inner dips of events
    /// of four or more peaks that are lower than both dips beside them; the number of cuts in the
    /// sequencing range.
    int splitMultiPeakEventsUsingSpacing();
    /// Deletes low events under a larger event of another channel, or covered on both sides by
    /// high events of other channels; the number deleted in the sequencing range.
    int deLowOverlappingBands(double maxHeight, int useShift);
    /// Zeroes low events that an event of another channel, twice as high, encloses.
    void deResidualXTalk(double maxHeight);
    /// Filters every trace with a Mexican-hat kernel whose width follows the peak width modelled
    /// on a filtered copy, then puts back peaks the filter erased: 1, or 0 (traces untouched)
    /// when the width model fails.
    int MexicanHatFilter(double narrow, double wide);
    /// From its largest entry on, the width table rises at the mean slope that led up to it.
    void regularTrend(double* widths, int n) const;
    /// unfiltered[c][s - offset] is channel c's sample at scan s before filtering; the arrays
    /// cover the signal range from offset on.
    void repareGaps(const double** unfiltered, int offset);
    /// Each trace's noise level: the mean of its small peaks above half their mean height, where
    /// it is not the dominant channel; -1.0 without any.
    void setNoiseLevelForNormalized(double cut);
    /// Ends the signal where all channels rise into a raised plateau in the second half of the
    /// run and agree on where it starts and ends; nothing changes when one channel has none.
    void deBigTail();
    /// Moves the signal start past the first numPeaks humps above half its top in every channel
    /// (the latest of the channels); the double is not used.
    void cutPeaksAtBegining(int numPeaks, double ignored);
    /// The approximate peak width: the mean width at half the normalised height of the peaks in
    /// the first 30 % of the signal range, -1 without any.
    void determinePeakWidthForNormalizedData();
    /// Averages blocks of peak width / 8 scans into one (1 and nothing changed before
    /// normalisation or for narrow peaks); the factor used.
    short decimateData();
    /// Restores the resolution that decimateData took, interpolating between decimated samples.
    void undecimateData(short factor);
    /// The spacing passes in their order; the sum of the events they changed.
    int spacingFilter();
    /// Subtracts a piecewise-linear baseline from every channel between anchor points found
    /// window by window (10 s wide); no sample after the first anchor is left negative.
    void deBaselineSeq();
    /// The anchor point of channel chnl in [a, b] after from: the steepest point, or past a
    /// place where another channel towers over it, the next low sample that a channel overtops.
    int findAnchorPnt(int chnl, int from, int a, int b, int step) const;
    /// Raises otherMax to the samples of the channels other than chnl over [from, to] (0.0 past the
    /// samples); with anyOther false the first of them is taken as it is and anyOther set. Returns
    /// true as soon as otherMax is sure to end above `above`, leaving it part-way raised.
    bool raiseOtherMax(int chnl, int from, int to, double above, double& otherMax, bool& anyOther) const;
    /// The moves of mobShiftCorrectn with the model as it stands, and the signal range widened
    /// over the moved channels.
    void shiftEventsByModel();
    /// Splits a one-candidate base too high for one base unless a neighbour shares its colour.
    void splitHighPeakBase();

    /// Fits the base interval and the channels' mobility shifts over pairs of neighbouring good
    /// events after the first 30 events: 1 with a new model, 0 (the old one kept) under 30
    /// events, without a usable pair or for a singular system.
    int modelSpacingAndMobShift();

    /// The passes that reshape traces so events match bands: each answers the number of events it
    /// changed that start at or before seqEndPnt, and 0 without a spacing model. They read and
    /// write only inside the traces and the signal range.
    /// Rejoins two one-peak events of a channel that one non-positive sample parts.
    int undoOverdoOfsplitMultiPeakEvents();
    /// Cuts a multi-peak event whose outer humps stand apart over a valley another channel fills.
    int splitCamel();
    /// Turns a long flank of a one-peak event facing a distant neighbour into a hump of its own.
    int splitShoulder();
    /// Fuses two close one-peak events of a channel where the neighbours leave room for one base;
    /// 0 also when the width model cannot be built.
    int mergeTwoPeaks();
    /// Raises the dip between two peaks of one event that stand too close to be two bases; 0 also
    /// when the width model cannot be built.
    int healSplitSingleBand();
    /// Folds the first or last peak of a multi-peak event into its neighbour peak when
    /// endPeakIsSidelobe calls it a side lobe; counted by the event before it.
    int removeSidelobes();
    /// 1 when peak k (the first with dir 1, the last with dir -1) of ev is only a side lobe of its
    /// neighbour peak; before and after are the nearest events on either side (channel -1 when
    /// none). Without an event on the examined side, or without a spacing model, the peak's own
    /// test answers.
    int endPeakIsSidelobe(const ZQBandEvent& ev, int k, double h, double interval, const ZQBandEvent& before,
                          const ZQBandEvent& after, int dir) const;

    /// The forward walk of the clean-up passes that, after each event, move its channel's cursor
    /// past its last peak. Inside a WalkIndexScope a walk that ends (its walker finds nothing) keeps
    /// its steps; a later walk takes a kept step instead of searching while its cursors are those the
    /// step began from and nothing was written since the kept walk began where that step's search
    /// read. Around a write it searches, and takes kept steps again once its cursors meet theirs.
    class PassWalk {
    public:
        explicit PassWalk(const ZQCapSequen& cap);
        PassWalk(const PassWalk&) = delete;
        PassWalk& operator=(const PassWalk&) = delete;
        ~PassWalk();
        /// The next event (false: none is left, or the walk reached its bound).
        bool next(ZQBandEvent& ev);
        /// The event next would find now, without moving on (false: none); while nothing is
        /// written before next, next hands out this one.
        bool peek(ZQBandEvent& ev);

    private:
        /// What a step from the cursors finds now; fromTape tells whether it was a kept step.
        bool find(ZQBandEvent& ev, bool& fromTape) const;
        void keepPlace(bool found, bool fromTape, const ZQBandEvent& ev, const Cursors& before);

        const ZQCapSequen& cap;
        Cursors cur{};
        long step = 0;
        bool replay = false, synced = false, record = false, lazy = false;
        std::size_t at = 0;
        Cursors prevStart{};
        bool peeked = false, peekFound = false, peekFromTape = false;
        std::array<unsigned, 4> peekGen{};
        ZQBandEvent peekEvent;
    };
    /// The noise passes: each answers the number of events it deleted or cut that start at or
    /// before seqEndPnt, and 0 without a spacing model. Deletions take effect at once, so a
    /// deleted event is no neighbour of the events tested after it.
    int removeNoisePeaks();
    /// 1 when the event is noise between the nearest high events on either side, else 0.
    int eventIsNoisePeak(const ZQBandEvent& ev) const;
    /// 1 when a one-peak event is an extra event inside a run of its own colour, else 0.
    int eventIsExtraMultiplet(const ZQBandEvent& ev) const;
    /// Both walks from one event, shared by the noise and multiplet tests of that event.
    struct NeighbourWalks {
        HighWalk before, after;
        explicit NeighbourWalks(const ZQBandEvent& ev)
            : before(ev.getFirstPeakLocatn() - 1, -1), after(ev.getLastPeakLocatn() + 1, 1)
        { }
    };
    int eventIsNoisePeak(const ZQBandEvent& ev, NeighbourWalks& walks) const;
    int eventIsExtraMultiplet(const ZQBandEvent& ev, NeighbourWalks& walks) const;
    /// Cuts the middle peak out of three-peak events that middleOfTrippletIsExtra accepts.
    int removeMiddleOfTripplet();
    int middleOfTrippletIsExtra(const ZQBandEvent& ev) const;
    /// Zeroes the event's samples so that the walkers no longer see it.
    void killEvent(const ZQBandEvent& ev);
    /// Kept for completeness: nothing in the pipeline calls these.
    int deLowCoveredPeaks();
    void singlePeakOrthodontia();
    /// Rewrites the event as two half-Gaussians meeting at its centroid.
    void peakOrthodontia(const ZQBandEvent& ev);

    /// The spacing model over [from, to] from chains of good neighbouring events: 1, or 0 (coef
    /// untouched) when the ridge system cannot be solved.
    int modelSpacing(int from, int to, double* coef, int order) const;
    /// The peak-width model over widths[0 .. n - 1] (scan signal start + i); prior, when given,
    /// holds n earlier widths.
    int modelingPeakWidth(double* widths, int n, double scale, const double* prior) const;
    /// The same fit, handed out as the model rather than evaluated at every position.
    int fitPeakWidth(int n, double scale, const double* prior, PeakWidthModel& model) const;
    /// The width model over the signal range (position i is scan signal start + i), held flat past
    /// seqEndPnt; nullopt when it cannot be built. Inside a WalkIndexScope the latest model is
    /// kept and handed out again while the samples stay as they were.
    std::optional<PeakWidthModel> peakWidthsOverSignal() const;

    // The caller kernel's shared walks reach this caller's state through it.
    friend struct SeqfitKernelHost;

    ZQBaseList baseList;
    double normalizedHeight = 0.0;
    int seqEndPnt = -1;
    int rawSignalStartPnt = -1;
    int rawSignalEndPnt = -1;
    std::unique_ptr<ZQMobilShift> mobilShift;

private:
    /// The measures of the noise (multiplet) rules for ev; false when a high neighbour is missing
    /// (or, for multiplets, of another channel) or there is no spacing model. The measures after
    /// the gap are filled only for a gap of at most farGapLimit (a wider one leaves them at their
    /// defaults, p2Near and n2Near false): the noise test asks nothing more of a wider gap.
    bool noiseMeasures(const ZQBandEvent& ev, NoiseMeasures& m, double farGapLimit,
                       NeighbourWalks& walks) const;
    bool multipletMeasures(const ZQBandEvent& ev, MultipletMeasures& m, NeighbourWalks& walks) const;
    /// The nearest events of height minH or more before and after ev (the walks of later calls with
    /// a higher minH resume those of earlier ones).
    bool highNeighbours(double minH, ZQBandEvent& p, ZQBandEvent& n, NeighbourWalks& walks) const;
    /// Strict local maximum (minimum) of the samples at s; false at the ends of the samples.
    bool peakAt(int c, int s) const
    {
        // Both comparisons are made (no branch between them): the passes that ask this of every
        // scan meet the maxima of noise at random. A channel outside the capillary reads 0.0 on
        // every scan and so has neither peaks nor dips.
        if (s < 1 || s >= numData - 1 || !validChannel(c))
            return false;
        const traceanl::ZQTrace& x = traces[c];
        return (static_cast<int>(x[s] > x[s - 1]) & static_cast<int>(x[s] > x[s + 1])) != 0;
    }
    bool dipAt(int c, int s) const
    {
        if (s < 1 || s >= numData - 1 || !validChannel(c))
            return false;
        const traceanl::ZQTrace& x = traces[c];
        return (static_cast<int>(x[s] < x[s - 1]) & static_cast<int>(x[s] < x[s + 1])) != 0;
    }
    /// The signal start (end) kept inside the samples and on its side of the other end.
    void settleStart(int p);
    void settleEnd(int p);
    /// The signal range clamped to the samples; false when there are no samples or channels.
    bool clampRange();
    bool inSignal(int scan) const { return scan >= signalStartPnt && scan <= signalEndPnt; }
    bool validChannel(int c) const { return c >= 0 && c < numTraces && c < 4; }
    /// Sample scan of channel c; 0.0 outside the channels or the samples. Inline: the walkers and
    /// passes ask it of nearly every scan they pass.
    double sample(int c, int scan) const
    {
        return validChannel(c) && scan >= 0 && scan < numData ? traces[c][scan] : 0.0;
    }
    /// The sample at a fractional scan truncated toward zero; 0.0 outside the trace.
    double sampleAt(int c, double scan) const;
    /// Writes only inside the trace and the signal range.
    void put(int c, int scan, double v);
    /// One step of a kept pass walk: the cursors it began from, the run it found, and for each channel
    /// the scans lo..hi within which its search read that channel's samples (from the start of the
    /// channel's event before to the end of its event after, open-ended where there is none).
    struct TapeStep {
        bool found = false;
        int chnl = 0, start = 0, end = 0; // the event's run
        Cursors before{}, lo{}, hi{};
    };
    /// The steps of a PassWalk with what they were taken over. Every write since the walk began
    /// (through put or noteWrite) marks the steps whose searches read the samples it rewrote.
    struct EventTape {
        bool complete = false, live = false;
        std::array<unsigned, 4> gen{}, logged{};
        std::array<int, 8> traceRanges{};
        int start = 0, end = 0, traces = 0, scans = 0;
        std::vector<TapeStep> steps;
        std::vector<unsigned char> written; // per step, once complete
        std::vector<std::array<int, 3>> pending; // channel, from, to: writes while the walk goes on
        void begin(const ZQCapSequen& cap);
        void log(int c, int from, int to);
        void mark(int c, int from, int to);
        /// The walk ended: the steps' reach is known and the writes so far are marked.
        void finish();
        /// Same ranges and sizes, and every write since the walk began logged.
        bool holds(const ZQCapSequen& cap) const;
        /// Step k reads the samples as they were when it was taken.
        bool clean(const ZQCapSequen& cap, std::size_t k) const;
    };
    /// What peakWidthsOverSignal built its latest model from. While a WalkIndexScope is open every
    /// write to the samples bumps walkGen and closing the last scope bumps it too, so a model kept
    /// inside a scope for the same generations, ranges and height is the one a new build gives.
    struct WidthModelKey {
        std::array<unsigned, 4> gen{};
        std::array<int, 8> traceRanges{};
        int start = 0, end = 0, seqEnd = 0, traces = 0, scans = 0;
        std::uint64_t height = 0; // the normalized height's bits
        bool operator==(const WidthModelKey&) const = default;
    };
    WidthModelKey widthModelKey() const;
    double intervalAt(double scan) const { return mobilShift->calculateInterval(scan); }
    double shiftAt(double scan, int c) const { return mobilShift->calculateMobShift(scan, c); }
    int isMaximum(int c, int scan) const;
    /// The first scan from `scan` on, stepping by dir, that is a maximum of channel c; the first scan
    /// outside the signal range when none is.
    int nextMaximum(int c, int scan, int dir) const;
    /// The same with channel c's index (or null) already looked up.
    int nextMaximum(int c, int scan, int dir, const SampleIndex* ix) const;
    int isMinimum(int c, int scan) const;
    ZQBase* addBase(std::span<const ZQPeakSequen> peaks, std::span<const double> probs, double confidence,
                    int dir);
    /// Channel c's bit sets while a WalkIndexScope is open, else null.
    const SampleIndex* walkIndex(int c) const;
    /// A bound on any walk's number of steps: every event search moves a cursor by a scan or more.
    long walkLimit() const { return 4L * (numData + 2) + 16; }

    /// The run that findNextEvent settles on for channel c from cursor d (false: none), given the
    /// channel's index (or null). Every cursor in reachLo..reachHi gets the same answer (an empty
    /// stretch when none is known).
    bool channelRun(int c, int d, int dir, const SampleIndex* ix, int& s, int& t, int& reachLo,
                    int& reachHi) const;
    /// Whether every channel's next run walking up is the same from cur as from scan.
    bool walksAgree(const Cursors& cur, int scan) const;
    /// The overlap test's view of one other channel (EventWalking.cpp).
    struct OverlapProbe;
    /// What findNextEvent last found for a channel from a cursor, kept while the channel's samples
    /// (gen counts the writes touched reports) and the signal range (start, end) stay as they were.
    /// Each direction keeps its own (dir is only checked by the debug build).
    struct WalkMemo {
        bool used = false, found = false, hasPeak = false;
        int cursor = 0, dir = 0, start = 0, end = 0, s = 0, t = 0, peak = 0;
        unsigned gen = 0;
        int reachLo = 0, reachHi = -1;
    };

    // Never copied: a copy or an assigned capillary starts without an index.
    mutable std::array<SampleIndex, 4> walkIndexes;
    mutable int walkIndexScopes = 0;
    mutable std::array<unsigned, 4> walkGen{};
    mutable std::array<std::array<WalkMemo, 16>, 4> walkMemo{};
    /// The latest answer per channel and direction with the stretch of cursors it holds for: the
    /// cursors of the next walks often fall between the same two maxima.
    mutable std::array<std::array<WalkMemo, 2>, 4> walkReach{};
    /// peakWidthsOverSignal's latest model inside a scope and what it was built from.
    mutable bool widthModelKept = false;
    mutable WidthModelKey widthModelKeptKey;
    mutable std::optional<PeakWidthModel> widthModelKeptModel;
    mutable EventTape eventTape;
    /// The walk under way records here; it becomes eventTape when the walk ends.
    mutable EventTape spareTape;
};

} // namespace seqfit
