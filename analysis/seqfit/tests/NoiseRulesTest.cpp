// NoiseRulesTest.cpp -- the noise, multiplet and triplet rules at their bounds, and the noise pass on hand-made traces.
#include <seqfit/NoiseRules.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <math/LegPol.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using seqfit::MultipletMeasures;
using seqfit::NoiseMeasures;

namespace {

// An event far higher than any rule allows, between neighbours of other channels with several
// peaks, early in the run; interval 10 scans, P at 0 and N at 10.
NoiseMeasures quietNoise()
{
    // Rows in the bounds test change a few fields of this base, so it has to stay one for which
    // noiseRule answers 0; hRel at 2.0 sees to that, being above the largest height bound.
    NoiseMeasures m;
    m.H = 10.0;
    m.hRel = 2.0;
    m.interval = 10.0;
    m.gap = 1.0;
    m.locP = 0.0;
    m.locN = 10.0;
    m.xE = 5.0;
    m.pos = 0.5;
    // hMin stands for the smaller of rP and rN but is set by hand, so a row that changes either
    // has to set hMin to match, as r73 does with rP 1.46 and rN = hMin = 0.9.
    m.rP = m.rN = m.hMin = 1.0;
    m.lenRel = 0.5;
    m.aP = m.aN = m.aMin = 1.0;
    m.lenP = m.lenN = 0.5;
    m.nE = 1;
    m.nP = m.nN = 2;
    m.chE = 0;
    m.chP = 1;
    m.chN = 2;
    m.sE = 40;
    m.eE = 55;
    m.eP = 10;
    m.sN = 90;
    m.eN = 100;
    return m;
}

// Each row applies its setter to a fresh quietNoise and compares the one number that noiseRule
// returns, 0 meaning that no rule holds. A setup must therefore also keep clear of the other
// rules, or a different number could come back.
TEST(NoiseRules, RulesAtTheirBounds)
{
    using Set = std::function<void(NoiseMeasures&)>;
    struct Row {
        const char* name;
        Set set;
        int rule;
    };
    const Set r1 = [](NoiseMeasures& m) { m.hRel = 0.45, m.gap = 1.2, m.nP = m.nN = 1, m.pos = 0.25; };
    // The gap of 1.3000005 still passes rule 2 while 1.300001 does not, which pins the bound
    // between two values less than a millionth apart.
    const Set r2 = [](NoiseMeasures& m) {
        m.hRel = 0.55, m.gap = 1.3000005, m.lenRel = 0.3, m.rP = m.rN = m.hMin = 1.26;
    };
    const Set r5 = [](NoiseMeasures& m) { m.hRel = 0.3, m.gap = 1.4, m.rP = m.rN = m.hMin = 1.26; };
    const Set r8 = [](NoiseMeasures& m) { m.hRel = 0.2, m.gap = 1.75, m.rP = m.rN = m.hMin = 3.500000002; };
    // chP = 0 puts P in the event's own channel while N stays in channel 2. The near miss sets chN
    // to 0 too, which leaves both neighbours in one channel and the rule no longer holds.
    const Set r17 = [](NoiseMeasures& m) { m.hRel = 0.7, m.gap = 100.0, m.lenRel = 0.0, m.chP = 0; };
    const Set r19 = [](NoiseMeasures& m) { m.hRel = 0.7, m.gap = 0.99, m.around2Inside = true; };
    const Set r23 = [](NoiseMeasures& m) {
        m.hRel = 0.65, m.gap = 1.3, m.rP = m.rN = m.hMin = 1.31, m.d = 0.5;
    };
    const Set r69 = [](NoiseMeasures& m) {
        m.hRel = 0.8, m.gap = 1.4, m.rP = m.rN = m.hMin = 1.06, m.xE = 1600.0, m.pos = 0.1, m.p2Near = true;
    };
    const Set r73 = [](NoiseMeasures& m) {
        m.hRel = 0.9, m.gap = 1.05, m.xE = 1600.0, m.chP = 0, m.rP = 1.46, m.rN = m.hMin = 0.9;
    };
    // The rule with the largest height bound: late, beside a much higher touching one of its colour.
    const Set r52 = [](NoiseMeasures& m) {
        // eP = 38 ends P two scans before the event's start at 40, which makes it the touching
        // neighbour; the base value of 10 would leave it 30 scans away. rN and hMin keep their
        // 1.0, so hMin is still the smaller ratio.
        m.hRel = 1.1, m.gap = 0.7, m.xE = 1600.0, m.aP = m.aN = m.aMin = 1.5, m.chP = 0, m.rP = 1.3,
        m.eP = 38;
    };
    // Near-miss rows call the setter of the firing row first and then move one field, so the
    // changed answer can come from that field alone. Their expected 0 also shows that no other
    // rule takes the event over. For rule 52, nextafter gives the largest double below the bound,
    // so the last two rows prove that the bound itself is excluded.
    const Row rows[] = {
        {"nothing holds", [](NoiseMeasures&) {}, 0},
        {"1 near a single neighbour", r1, 1},
        {"1 with pos at 0.3000001", [&](NoiseMeasures& m) { r1(m), m.pos = 0.3000001; }, 0},
        {"2 between its gap bound and rule 1's", r2, 2},
        {"2 with gap at 1.300001", [&](NoiseMeasures& m) { r2(m), m.gap = 1.300001; }, 0},
        {"5 low between high neighbours", r5, 5},
        {"5 with hRel at 0.3000001", [&](NoiseMeasures& m) { r5(m), m.hRel = 0.3000001; }, 0},
        {"8 far below its neighbours", r8, 8},
        {"8 with hMin at 3.500000001", [&](NoiseMeasures& m) { r8(m), m.rP = m.rN = m.hMin = 3.500000001; },
         0},
        {"17 short, whatever the gap", r17, 17},
        {"17 with neighbours of one channel", [&](NoiseMeasures& m) { r17(m), m.chN = 0; }, 0},
        {"19 its channel positive two scans off", r19, 19},
        {"19 with gap at 1.00000001", [&](NoiseMeasures& m) { r19(m), m.gap = 1.00000001; }, 0},
        {"23 the neighbour's last peaks half an interval apart", r23, 23},
        {"23 with d at 0.80000001", [&](NoiseMeasures& m) { r23(m), m.d = 0.80000001; }, 0},
        {"69 a second high neighbour of its colour", r69, 69},
        {"69 without it", [&](NoiseMeasures& m) { r69(m), m.p2Near = false; }, 0},
        {"69 with pos at 0.2200000001", [&](NoiseMeasures& m) { r69(m), m.pos = 0.2200000001; }, 0},
        {"69 early", [&](NoiseMeasures& m) { r69(m), m.xE = 1500.0; }, 0},
        {"73 late beside a higher one of its colour", r73, 73},
        {"73 with rP at 1.45000000001", [&](NoiseMeasures& m) { r73(m), m.rP = 1.45000000001; }, 0},
        {"52 the highest any rule allows", r52, 52},
        // The noise pass passes over events at or above the largest bound without measuring them.
        {"52 just under the largest bound",
         [&](NoiseMeasures& m) { r52(m), m.hRel = std::nextafter(seqfit::noiseRuleHeightBound(), 0.0); }, 52},
        {"52 at the largest bound",
         [&](NoiseMeasures& m) { r52(m), m.hRel = seqfit::noiseRuleHeightBound(); }, 0},
    };
    for (const Row& r : rows) {
        NoiseMeasures m = quietNoise();
        r.set(m);
        EXPECT_EQ(seqfit::noiseRule(m), r.rule) << r.name;
    }
}

// The noise pass walks to the second neighbours only where secondNeighbourAsked says a rule can
// ask for them: everywhere else, around the bounds of the rule that does, they must not matter.
TEST(NoiseRules, SecondNeighboursMatterOnlyWhereAsked)
{
    // Counts the combinations in which the flag changed the answer and the walk was asked for; the
    // check after the loops needs it.
    int asked = 0;
    // The grid has 4 x 4 x 5 x 2 x 3 x 2 x 2 = 1920 combinations, many of them a hair beyond a
    // bound. The pos values 0.2200000001 and 0.7799999999 add up to 1, so positions near P and
    // near N are tried alike.
    for (double hRel : {0.3, 0.8, 0.820000000001, 0.9})
        for (double gap : {1.0, 1.4, 1.480000000001, 1.6})
            for (double pos : {0.1, 0.2200000001, 0.5, 0.7799999999, 0.9})
                for (double xE : {1500.0, 1600.0})
                    for (double hMin : {1.0500000001, 1.06, 2.5})
                        for (int nE : {0, 1})
                            for (int side : {-1, 1}) {
                                NoiseMeasures m = quietNoise();
                                m.hRel = hRel, m.gap = gap, m.pos = pos, m.xE = xE, m.nE = nE;
                                m.rP = m.rN = m.hMin = hMin;
                                // far differs from m in a single flag, p2Near for side -1 and
                                // n2Near for side 1, so a different rule number can only be due to
                                // that second neighbour.
                                NoiseMeasures far = m;
                                (side < 0 ? far.p2Near : far.n2Near) = true;
                                const bool matters = seqfit::noiseRule(m) != seqfit::noiseRule(far);
                                const bool ask = seqfit::secondNeighbourAsked(m, side);
                                // The check runs one way: asking without need merely costs a walk,
                                // but a flag that matters where secondNeighbourAsked says no would
                                // mean the pass overlooks a neighbour that changes its decision.
                                EXPECT_TRUE(ask || !matters) << hRel << ' ' << gap << ' ' << pos << ' ' << xE
                                                             << ' ' << hMin << ' ' << nE << ' ' << side;
                                asked += ask && matters;
                            }
    // Without this the test could pass with no flag ever mattering. The setup of r69 is in the
    // grid (hRel 0.8, gap 1.4, pos 0.1, xE 1600, hMin 1.06, nE 1, side -1): it gives 69 with
    // p2Near and 0 without, so the count must be above zero.
    EXPECT_GT(asked, 0);
}

// Base for the multiplet rows, chosen so that multipletRule answers 0. Its gap of 2.0 is wider
// than in the firing setups, which go up to 1.4, so each of those has to lower it.
MultipletMeasures quietMultiplet()
{
    MultipletMeasures m;
    m.gap = 2.0;
    m.lenE = m.lenP = m.lenN = m.lenMin = 0.5;
    m.H = m.nH = 10.0;
    m.hMin = 1.0;
    m.pos = 0.5;
    m.aMin = 1.0;
    m.interval = 10.0;
    m.x = 5.0;
    m.dP = m.dN = 5;
    m.nP = m.nN = 2;
    m.sE = 40;
    m.eE = 50;
    m.eN = 100;
    m.lenPScans = m.lenNScans = 10;
    return m;
}

TEST(NoiseRules, MultipletAndTripletAtTheirBounds)
{
    using Set = std::function<void(MultipletMeasures&)>;
    struct Row {
        const char* name;
        Set set;
        int rule;
    };
    const Set x1 = [](MultipletMeasures& m) { m.gap = 1.2, m.hMin = 0.95, m.lenE = 0.05; };
    // x is set just past the limit; the near miss at exactly 300.0 shows that the limit itself
    // does not count as past it.
    const Set x5 = [](MultipletMeasures& m) { m.gap = 1.1, m.hMin = 0.85, m.x = 301.0; };
    const Set x6 = [](MultipletMeasures& m) { m.gap = 1.25, m.nP = m.nN = 1, m.pos = 0.3, m.lenNScans = 50; };
    // dP and dN are whole scans, so 2 and 3 are adjacent values: 2 still counts as touching, and 3
    // on the N side alone is enough to fail.
    const Set x15 = [](MultipletMeasures& m) { m.gap = 1.4, m.nP = m.nN = 1, m.dP = m.dN = 2; };
    const Row rows[] = {
        {"nothing holds", [](MultipletMeasures&) {}, 0},
        {"X1 a sliver between equals", x1, 1},
        {"X1 with gap at 1.3000001", [&](MultipletMeasures& m) { x1(m), m.gap = 1.3000001; }, 0},
        {"X1 a hair longer", [&](MultipletMeasures& m) { x1(m), m.lenE = 0.10000001; }, 0},
        {"X5 past 300 seconds", x5, 5},
        {"X5 at 300 seconds", [&](MultipletMeasures& m) { x5(m), m.x = 300.0; }, 0},
        {"X6 reaching over P's start", x6, 6},
        {"X6 one scan short", [&](MultipletMeasures& m) { x6(m), m.lenNScans = 49; }, 0},
        {"X15 touching both", x15, 15},
        {"X15 with N three scans off", [&](MultipletMeasures& m) { x15(m), m.dN = 3; }, 0},
    };
    for (const Row& r : rows) {
        MultipletMeasures m = quietMultiplet();
        r.set(m);
        EXPECT_EQ(seqfit::multipletRule(m), r.rule) << r.name;
    }
    // The first call meets three upper limits at once; each of the following calls exceeds just
    // one of them by a hair, showing that the conditions are joined by "and".
    EXPECT_TRUE(seqfit::tripletMiddleIsExtra(3.25, 1.4, 1.25));
    EXPECT_FALSE(seqfit::tripletMiddleIsExtra(3.25000001, 1.4, 1.25));
    EXPECT_FALSE(seqfit::tripletMiddleIsExtra(3.25, 1.40000001, 1.25));
    EXPECT_FALSE(seqfit::tripletMiddleIsExtra(3.25, 1.4, 1.250000001));
}

using Data = std::vector<std::vector<double>>;

// Makes the noise passes callable from the tests and supplies the state they read, in place of the
// earlier steps of a full analysis. The passes write into the vectors of run itself, which is how
// the tests see their effect, so run must outlive the object and must not be resized meanwhile.
class Noise : public seqfit::ZQCapSequen {
public:
    // Wraps run (four channels of equal length); a constant interval of 10 scans, no shifts.
    Noise(Data& run, int seqEnd) : seqfit::ZQCapSequen(4, static_cast<int>(run[0].size()), pointers(run), 1.0)
    {
        // With 10 as the normalised height, sample values read as tenths of it: a peak of 6 is at
        // 0.6 and the common band {2, 6, 10, 6, 2} just reaches 1.
        normalizedHeight = 10.0;
        seqEndPnt = seqEnd;
        const int n = static_cast<int>(run[0].size());
        mobilShift = std::make_unique<seqfit::ZQMobilShift>(0, n - 1, 4, 3, 3);
        // Order 3 for both interval and shifts takes 4 interval coefficients plus 4 for each of
        // channels 1 to 3, as channel 0 has no shift: 4 + 3 x 4 = 16, indices 0 to 15.
        ZQdbVector v(0, 15);
        v = 0.0;
        // The model multiplies this coefficient by the constant polynomial, so dividing by that
        // polynomial's value makes the interval exactly 10. It must follow the fill with 0.0,
        // which would wipe it out.
        v(0) = 10.0 / LegPol(0, 0.0);
        // Until a solution is registered the model answers its floor of 3.00000001, and distances
        // given below in intervals would be wrong.
        mobilShift->registerResult(v);
    }
    using ZQCapSequen::deLowCoveredPeaks;
    using ZQCapSequen::eventIsExtraMultiplet;
    using ZQCapSequen::middleOfTrippletIsExtra;
    using ZQCapSequen::peakOrthodontia;
    using ZQCapSequen::removeMiddleOfTripplet;
    using ZQCapSequen::removeNoisePeaks;
    using ZQCapSequen::singlePeakOrthodontia;

private:
    // Static because it runs while the base class is still being constructed. The array is shared
    // per thread and refilled on each call, so a second Noise built on the same thread overwrites
    // the pointers of the first.
    static double** pointers(Data& run)
    {
        static thread_local std::array<double*, 4> p;
        for (std::size_t c = 0; c < 4; ++c)
            p[c] = run[c].data();
        return p.data();
    }
};

// Overwrites samples from scan s on and does not add to what is there. Nothing checks the bounds,
// so s + v.size() must not exceed the length of the channel.
void put(Data& run, int c, int s, const std::vector<double>& v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        run[static_cast<std::size_t>(c)][static_cast<std::size_t>(s) + i] = v[i];
}

TEST(NoisePasses, LowEventBetweenHighBands)
{
    // A low event of channel 0 at scan 26 between high bands of channels 1 (20) and 2 (32 or 40).
    struct Row {
        const char* name;
        // Doubles as the distance setting: the band before peaks at 20, so 32 lies (32 - 20) / 10
        // = 1.2 intervals away and 40 lies 2 intervals away.
        int nextPeak; ///< 0: no band after
        // 23 is one scan before the low event begins at 24, so the event is still deleted but left
        // out of the returned count. That is why count and killed are separate columns.
        int seqEnd;
        int count;
        bool killed;
    };
    const Row rows[] = {
        {"noise between bands 1.2 intervals apart", 32, 59, 1, true},
        {"deleted but not counted past seqEndPnt", 32, 23, 0, true},
        {"no high band after it", 0, 59, 0, false},
        {"bands 2 intervals apart", 40, 59, 0, false},
    };
    for (const Row& r : rows) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 1, 18, {2, 6, 10, 6, 2});
        if (r.nextPeak)
            put(run, 2, r.nextPeak - 2, {2, 6, 10, 6, 2});
        put(run, 0, 24, {0.4, 1.2, 2, 1.2, 0.4});
        Noise cap(run, r.seqEnd);
        EXPECT_EQ(cap.removeNoisePeaks(), r.count) << r.name;
        // A deleted event is zeroed, so its former peak sample tells whether it is gone. Comparing
        // with exactly 0.0 is right because a surviving peak would still be 2.
        EXPECT_EQ(run[0][26] == 0.0, r.killed) << r.name;
        EXPECT_EQ(run[1][20], 10.0) << r.name;
    }
}

TEST(NoisePasses, MultipletAndTripletTestsNeedTheirPeakCounts)
{
    Data run(4, std::vector<double>(60, 0.0));
    put(run, 0, 10, {2, 6, 10, 6, 2});
    put(run, 0, 20, {2, 6, 3, 6, 2}); // two peaks
    put(run, 0, 30, {2, 6, 3, 6, 3, 6, 3, 6, 2}); // four peaks
    put(run, 0, 45, {2, 6, 10, 6, 2});
    Noise cap(run, 59);
    seqfit::ZQBandEvent two, four;
    two.set(20, 24, 0, *cap.getPnterToTrace(0));
    four.set(30, 38, 0, *cap.getPnterToTrace(0));
    // Guards the shapes built above: if the event class found other peak counts in them, the zeros
    // expected below would no longer show that a wrong count is turned away.
    ASSERT_EQ(two.getNumPeaks(), 2);
    ASSERT_EQ(four.getNumPeaks(), 4);
    EXPECT_EQ(cap.eventIsExtraMultiplet(two), 0);
    EXPECT_EQ(cap.middleOfTrippletIsExtra(two), 0);
    EXPECT_EQ(cap.middleOfTrippletIsExtra(four), 0);
}

TEST(NoisePasses, OrthodontiaOfACentredEventIsOneGaussian)
{
    Data run(4, std::vector<double>(30, 0.0));
    put(run, 0, 10, {2, 6, 10, 6, 2});
    Noise cap(run, 29);
    seqfit::ZQBandEvent e;
    e.set(10, 14, 0, *cap.getPnterToTrace(0));
    // The event is symmetric about scan 12, and the mirrored comparisons below hold only if the
    // centroid lies exactly there, so a different centroid ends the test here.
    ASSERT_DOUBLE_EQ(e.getCentroid(), 12.0);
    cap.peakOrthodontia(e);
    const std::vector<double>& x = run[0];
    EXPECT_DOUBLE_EQ(x[12], 10.0);
    EXPECT_DOUBLE_EQ(x[11], x[13]);
    EXPECT_DOUBLE_EQ(x[10], x[14]);
    EXPECT_LT(x[10], x[11]);
    // The rewritten peak stays within the event's own scans 10 to 14; a tail spilling over would
    // show up here as a small positive value.
    EXPECT_EQ(x[9], 0.0);
    EXPECT_EQ(x[15], 0.0);
}

// The peak scans of channel c's events, in scan order.
std::vector<int> peaksOf(Noise& cap, const Data& run, int c)
{
    std::vector<int> peaks;
    const std::vector<double>& x = run[static_cast<std::size_t>(c)];
    for (std::size_t s = 0; s < x.size();) {
        // Written as a negation so that a NaN sample also counts as a gap, like zero and negative
        // values.
        if (!(x[s] > 0)) {
            ++s;
            continue;
        }
        std::size_t e = s;
        while (e + 1 < x.size() && x[e + 1] > 0)
            ++e;
        // The event is built afresh from the current samples, so the result shows what a pass left
        // behind. A triplet whose middle was zeroed comes back as two events with one peak each.
        seqfit::ZQBandEvent ev;
        ev.set(static_cast<int>(s), static_cast<int>(e), c, *cap.getPnterToTrace(c));
        for (int k = 0; k < ev.getNumPeaks(); ++k)
            peaks.push_back(ev.getPeakLocatn(k));
        s = e + 1;
    }
    return peaks;
}

TEST(NoisePasses, TripletMiddleIsCutBetweenCloseNeighbours)
{
    // Three peaks of channel 1 at 30, 34 and 38 (heights 10, 9, 10) between a band of channel 0
    // at 18 and one of channel 2 at nextPeak.
    struct Row {
        const char* name;
        // Measured from the band at 18: (50 - 18) / 10 = 3.2 and (52 - 18) / 10 = 3.4 intervals,
        // on either side of the 3.25 tried with tripletMiddleIsExtra.
        int nextPeak;
        int count;
        std::vector<int> peaks;
    };
    const Row rows[] = {
        {"neighbours 3.2 intervals apart", 50, 1, {30, 38}},
        {"neighbours 3.4 intervals apart", 52, 0, {30, 34, 38}},
    };
    for (const Row& r : rows) {
        Data run(4, std::vector<double>(80, 0.0));
        put(run, 0, 16, {2, 6, 10, 6, 2});
        put(run, 1, 28, {2, 6, 10, 6, 4, 7, 9, 7, 4, 6, 10, 6, 2});
        put(run, 2, r.nextPeak - 2, {2, 6, 10, 6, 2});
        Noise cap(run, 79);
        EXPECT_EQ(cap.removeMiddleOfTripplet(), r.count) << r.name;
        EXPECT_EQ(peaksOf(cap, run, 1), r.peaks) << r.name;
        // Only a cut leaves a zero at 34, splitting the event there; in the other row the list of
        // peaks already shows that the middle survived.
        if (r.count) {
            EXPECT_EQ(run[1][34], 0.0) << r.name;
        }
        EXPECT_EQ(run[1][30], 10.0) << r.name;
        EXPECT_EQ(run[1][38], 10.0) << r.name;
    }
}

TEST(NoisePasses, LowEventsCoveredByAnotherChannelAreDeleted)
{
    struct Row {
        const char* name;
        std::vector<double> low; // channel 0 from scan 20
        std::vector<double> cover; // channel 1 from scan 19
        int count;
    };
    // The cover starts one scan earlier, so sample i of low lies under sample i + 1 of cover. In
    // the second row the cover is 0 at scan 20, where low is 1, and that single scan saves the
    // event. The last two rows differ only in a peak of 6.0000011 against 6, which puts the height
    // limit between them.
    const Row rows[] = {
        {"low and covered at every scan", {1, 3, 4, 3, 1}, {2, 3, 5, 6, 5, 3, 2}, 1},
        {"one scan of it uncovered", {1, 3, 4, 3, 1}, {0, 0, 5, 6, 5, 3, 2}, 0},
        {"covered but 0.6 of the normalised height high", {2, 5, 6.0000011, 5, 2}, {3, 6, 8, 9, 8, 6, 3}, 0},
        {"covered but just below 0.6 of the normalised height", {2, 5, 6, 5, 2}, {3, 6, 8, 9, 8, 6, 3}, 1},
    };
    for (const Row& r : rows) {
        Data run(4, std::vector<double>(60, 0.0));
        put(run, 0, 20, r.low);
        put(run, 1, 19, r.cover);
        // Copied before the pass runs, since the pass works on run in place and the covering
        // channel has to come out unchanged.
        const std::vector<double> cover = run[1];
        Noise cap(run, 59);
        EXPECT_EQ(cap.deLowCoveredPeaks(), r.count) << r.name;
        EXPECT_EQ(run[0][22] == 0.0, r.count == 1) << r.name;
        EXPECT_EQ(run[1], cover) << r.name;
    }
    Data none(4, std::vector<double>(60, 0.0));
    Noise empty(none, 59);
    EXPECT_EQ(empty.deLowCoveredPeaks(), 0);
}

TEST(NoisePasses, LopsidedSinglePeakIsRecentredBetweenHighBands)
{
    // A one-peak event of channel 0 with its peak at 17 and its centroid near 19.1, between a band
    // of channel 1 at 10 and one of channel 2 at 30 (midway 20).
    const std::vector<double> lopsided = {2, 8, 10, 9.8, 9.7, 9.6, 9.6, 5, 3, 2, 1}; // from 15
    // Its centroid works out near 18.9, where the samples are 8 and 7, well under 0.95 x 10 = 9.5.
    // The lopsided event still has 9.7 at scan 19 and so qualifies.
    const std::vector<double> sharp = {2, 8, 10, 8, 7, 6, 5, 4, 3, 2, 1};
    struct Row {
        const char* name;
        const std::vector<double>* event;
        double before; // height of the band before
        int peak; // the event's peak afterwards
    };
    const Row rows[] = {
        // The walk meets the recentred event again (its peak now lies past the cursor) and
        // recentres it until peak and centroid agree: on the midpoint.
        {"lopsided between high bands", &lopsided, 10, 20},
        {"band before no higher than 0.7 of the normalised height", &lopsided, 7, 17},
        {"sample at the centroid below 0.95 of the peak", &sharp, 10, 17},
    };
    for (const Row& r : rows) {
        Data run(4, std::vector<double>(50, 0.0));
        // Scales the usual band shape so that only its height varies between rows; 7 is exactly
        // 0.7 of the normalised height and does not count as high.
        put(run, 1, 8, {0.2 * r.before, 0.6 * r.before, r.before, 0.6 * r.before, 0.2 * r.before});
        put(run, 2, 28, {2, 6, 10, 6, 2});
        put(run, 0, 15, *r.event);
        const std::vector<double> others1 = run[1], others2 = run[2];
        Noise cap(run, 49);
        cap.singlePeakOrthodontia();
        // Comparing with a one-element list checks both the place of the peak and that recentring
        // has not split the event or added a second peak.
        EXPECT_EQ(peaksOf(cap, run, 0), std::vector<int>{r.peak}) << r.name;
        EXPECT_EQ(run[1], others1) << r.name;
        EXPECT_EQ(run[2], others2) << r.name;
        // The event fills scans 15 to 25; the zeros on either side show that moving its peak did
        // not widen it.
        EXPECT_EQ(run[0][14], 0.0) << r.name;
        EXPECT_EQ(run[0][26], 0.0) << r.name;
    }
}

} // namespace
