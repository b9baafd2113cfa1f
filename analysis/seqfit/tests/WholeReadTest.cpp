// WholeReadTest.cpp -- raw counts through the six processing steps, the calls scored against the truth.
#include <seqfit/adapter/ZQCapSequen.h>

#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct CalledRead {
    std::string truth;
    std::string calls;
    std::vector<double> places; ///< each call's scan
    int first = -1, last = -1;
    double quality = 0.0;
    int steps = 0; ///< how many of the steps before callBase reported success
};

// The caller's six steps as a client runs them; each later step runs whatever the earlier answered,
// as nothing in the class checks the order.
CalledRead callRead(std::vector<std::vector<double>>& channels, double rate)
{
    const int n = channels.empty() ? 0 : static_cast<int>(channels[0].size());
    std::array<double*, 4> p{channels[0].data(), channels[1].data(), channels[2].data(), channels[3].data()};
    seqfit::ZQCapSequen cap(4, n, p.data(), rate);
    CalledRead out;
    out.steps += cap.baselineRemove();
    out.steps += cap.specSep(nullptr) != 0;
    out.steps += cap.normalize(0);
    out.steps += cap.bandFilter();
    out.steps += cap.mobShiftCorrectn();
    out.quality = cap.callBase();
    for (const seqfit::ZQBase* b = cap.getFirstBase(); b; b = b->pnterToRight()) {
        out.calls += b->getNucleotideCode("ACGT");
        out.places.push_back(b->getLocatn(0));
    }
    out.first = cap.getBaseNumOf1stGoodRegion();
    out.last = cap.getBaseNumOfLastGoodRegion();
    return out;
}

std::vector<std::vector<double>> rawChannels(const qksynth::SynthTrace& t)
{
    std::vector<std::vector<double>> ch(4, std::vector<double>(t.observed.size()));
    for (std::size_t i = 0; i < t.observed.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            ch[c][i] = std::round(t.observed[i][c]);
    return ch;
}

TEST(WholeRead, GoodSyntheticReadIsCalledWithFewErrorsInItsGoodRegion)
{
    const qksynth::SynthTrace t = qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, 1));
    auto channels = rawChannels(t);
    const CalledRead read = callRead(channels, 2.89);
    const qksynth::ReadScore whole = qksynth::scoreCalls(t.sequence, read.calls);
    std::printf(
        "steps %d, %zu calls, quality %.3f, good region %d..%d; whole read %ld errors over %ld truth bases\n",
        read.steps, read.calls.size(), read.quality, read.first, read.last, whole.errors(), whole.truth);
    EXPECT_EQ(read.steps, 5);
    EXPECT_GT(read.quality, 0.0);
    ASSERT_GE(read.first, 0);
    ASSERT_GT(read.last, read.first);
    ASSERT_LT(read.last, static_cast<int>(read.calls.size()));
    const qksynth::ReadScore good = qksynth::scoreCalls(
        t.sequence, read.calls.substr(static_cast<std::size_t>(read.first),
                                      static_cast<std::size_t>(read.last - read.first + 1)));
    std::printf("good region %d bases: %ld errors (%ld mism, %ld ins, %ld del) over %ld truth bases\n",
                read.last - read.first + 1, good.errors(), good.mismatches, good.insertions, good.deletions,
                good.truth);
    ASSERT_GT(good.truth, 0);
    EXPECT_LT(1000.0 * static_cast<double>(good.errors()) / static_cast<double>(good.truth), 10.0);
}

// The calls of a few fixed generated reads, letters, scans and good region, folded into one FNV-1a
// digest: a change to how a step is carried out must leave every call where it was.
TEST(WholeRead, FixedReadsKeepTheirCalls)
{
    struct Case {
        qksynth::ReadClass cls;
        int index;
        std::size_t calls;
        std::uint64_t digest;
    };
    const Case cases[] = {
        {qksynth::ReadClass::good, 0, 797, 0x799d41cf659511aeull},
        {qksynth::ReadClass::medium, 3, 808, 0x6d0f6985f739f059ull},
        {qksynth::ReadClass::poor, 5, 819, 0xfddb9390f818d2d7ull},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        auto channels = rawChannels(qksynth::makeTrace(qksynth::readParams(k.cls, k.index)));
        const CalledRead read = callRead(channels, 2.89);
        std::uint64_t h = 14695981039346656037ull;
        auto fold = [&h](std::int64_t v) {
            for (int b = 0; b < 8; ++b) {
                h ^= static_cast<std::uint64_t>(v >> (8 * b)) & 0xffu;
                h *= 1099511628211ull;
            }
        };
        for (std::size_t i = 0; i < read.calls.size(); ++i) {
            fold(read.calls[i]);
            fold(std::llround(read.places[i] * 1000.0));
        }
        fold(read.first);
        fold(read.last);
        std::printf("%zu calls, digest 0x%016llx\n", read.calls.size(), static_cast<unsigned long long>(h));
        EXPECT_EQ(read.calls.size(), k.calls);
        EXPECT_EQ(h, k.digest);
    }
}

// The walkers' bit sets may be built before the Mexican-hat filter in a scope that stays open
// across it (the band filter keeps one open from the filter on): the filter must report its writes,
// or the walks after it answer from the unfiltered samples.
class ScopedCap : public seqfit::ZQCapSequen {
public:
    using ZQCapSequen::findNextEvent;
    using ZQCapSequen::MexicanHatFilter;
    using ZQCapSequen::noteWrite;
    using ZQCapSequen::PassWalk;
    using ZQCapSequen::peakWidthsOverSignal;
    using ZQCapSequen::touched;
    using ZQCapSequen::WalkIndexScope;
    using ZQCapSequen::ZQCapSequen;

    // Every event from the signal start on, as channel, start and end.
    std::vector<std::array<int, 3>> events() const
    {
        std::vector<std::array<int, 3>> out;
        Cursors cur;
        cur.fill(getSignalStartPnt());
        seqfit::ZQBandEvent e;
        while (findNextEvent(cur, e, 1)) {
            out.push_back({e.getChnlID(), e.getStartScan(), e.getEndScan()});
            cur[static_cast<std::size_t>(e.getChnlID())] = e.getEndScan() + 1;
        }
        return out;
    }
};

TEST(WholeRead, FilterInsideAnOpenWalkScopeLeavesTheWalksAsWithout)
{
    auto scoped = rawChannels(qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, 1)));
    auto plain = scoped;
    const int n = static_cast<int>(scoped[0].size());
    std::array<double*, 4> ps{scoped[0].data(), scoped[1].data(), scoped[2].data(), scoped[3].data()};
    std::array<double*, 4> pp{plain[0].data(), plain[1].data(), plain[2].data(), plain[3].data()};
    ScopedCap a(4, n, ps.data(), 2.89), b(4, n, pp.data(), 2.89);
    for (ScopedCap* cap : {&a, &b}) {
        cap->baselineRemove();
        cap->specSep(nullptr);
        cap->normalize(0);
    }
    const ScopedCap::WalkIndexScope scope(a);
    ASSERT_FALSE(a.events().empty()); // the bit sets are built
    ASSERT_EQ(a.MexicanHatFilter(2.0, 4.0), 1);
    ASSERT_EQ(b.MexicanHatFilter(2.0, 4.0), 1);
    EXPECT_EQ(scoped, plain);
    const auto after = b.events();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(a.events(), after);
}

// A good read's raw counts and a capillary over them, taken from baseline removal through the band
// filter (filtered: the band filter's answer).
struct BandFilteredRead {
    std::vector<std::vector<double>> raw =
        rawChannels(qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, 1)));
    std::array<double*, 4> rows{raw[0].data(), raw[1].data(), raw[2].data(), raw[3].data()};
    ScopedCap cap{4, static_cast<int>(raw[0].size()), rows.data(), 2.89};
    int filtered = 0;

    BandFilteredRead()
    {
        cap.baselineRemove();
        cap.specSep(nullptr);
        cap.normalize(0);
        filtered = cap.bandFilter();
    }
};

// Inside a scope the width model is kept between the passes; a write reported in between (here
// a channel's first third wiped) must bring a new build, the one a capillary outside any scope gets.
TEST(WholeRead, KeptWidthModelFollowsTheWritesOfItsScope)
{
    BandFilteredRead read;
    ScopedCap& cap = read.cap;
    ASSERT_EQ(read.filtered, 1);
    std::optional<seqfit::PeakWidthModel> first, changed;
    {
        const ScopedCap::WalkIndexScope scope(cap);
        first = cap.peakWidthsOverSignal();
        ASSERT_TRUE(first);
        EXPECT_EQ(cap.peakWidthsOverSignal(), first);
        const int from = cap.getSignalStartPnt();
        const int to = from + (cap.getSignalEndPnt() - from) / 3;
        for (int s = from; s <= to; ++s)
            cap.setValue(0, s, 0.0);
        cap.touched(0, from, to);
        changed = cap.peakWidthsOverSignal();
    }
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed, cap.peakWidthsOverSignal());
}

// Wipes the samples of an event (channel, start, end) and reports it through noteWrite, as the
// passes write, or only through touched.
void wipe(ScopedCap& cap, std::array<int, 3> victim, bool logged)
{
    for (int s = victim[1]; s <= victim[2]; ++s)
        cap.setValue(victim[0], s, 0.0);
    if (logged)
        cap.noteWrite(victim[0], victim[1], victim[2]);
    else
        cap.touched(victim[0], victim[1], victim[2]);
}

// Every event a pass walk hands out, as channel, start and end, looking one event ahead at each
// step as the heal pass does; after `writeAfter` events the event `victim` is wiped.
std::vector<std::array<int, 3>> passWalk(ScopedCap& cap, std::size_t writeAfter = 0,
                                         std::array<int, 3> victim = {-1, 0, -1}, bool logged = false)
{
    std::vector<std::array<int, 3>> out;
    ScopedCap::PassWalk walk(cap);
    seqfit::ZQBandEvent e, ahead;
    while (walk.next(e)) {
        out.push_back({e.getChnlID(), e.getStartScan(), e.getEndScan()});
        walk.peek(ahead);
        if (out.size() == writeAfter)
            wipe(cap, victim, logged);
    }
    return out;
}

// A pass walk over samples no walk wrote replays the kept one; a write sends a replay, and a
// look-ahead, back to walking, so they meet the samples as they are: the event wiped right
// after the write is gone.
TEST(WholeRead, PassWalksReplayOnlyWhileNothingIsWritten)
{
    BandFilteredRead read;
    ScopedCap& cap = read.cap;
    ASSERT_EQ(read.filtered, 1);
    const auto plain = passWalk(cap); // outside any scope: walked
    ASSERT_GT(plain.size(), 40u);
    auto once = plain;
    once.erase(once.begin() + 10);
    auto twice = once;
    twice.erase(twice.begin() + 10);
    {
        const ScopedCap::WalkIndexScope scope(cap);
        EXPECT_EQ(passWalk(cap), plain); // kept
        EXPECT_EQ(passWalk(cap), plain); // replayed
        EXPECT_EQ(passWalk(cap, 10, plain[10]), once); // replayed, then walked
        EXPECT_EQ(passWalk(cap, 10, once[10]), twice); // walked, the look-ahead dropped
    }
    EXPECT_EQ(passWalk(cap), twice);
}

// Writes reported through noteWrite (as put does) mark the kept steps whose searches read the samples they rewrote: a walk
// searches there and takes kept steps again once its cursors meet theirs. Each walk inside the
// scope is checked against the same walk, with the same writes, on a copy outside any scope.
TEST(WholeRead, PassWalksSearchWhereWritesLie)
{
    BandFilteredRead read;
    ScopedCap& cap = read.cap;
    ASSERT_EQ(read.filtered, 1);
    const auto plain = passWalk(cap);
    ASSERT_GT(plain.size(), 60u);
    auto walked = [&](std::size_t writeAfter = 0, std::array<int, 3> victim = {-1, 0, -1}) {
        ScopedCap copy(cap);
        return passWalk(copy, writeAfter, victim, true);
    };
    const ScopedCap::WalkIndexScope scope(cap);
    EXPECT_EQ(passWalk(cap), plain); // kept
    // An event wiped, then put back: the walk meets it again where the kept walk had none.
    const auto [c, from, to] = plain[12];
    std::vector<double> kept;
    for (int s = from; s <= to; ++s)
        kept.push_back(cap(c, s));
    wipe(cap, plain[12], true);
    EXPECT_EQ(passWalk(cap), walked());
    for (int s = from; s <= to; ++s)
        cap.setValue(c, s, kept[static_cast<std::size_t>(s - from)]);
    cap.noteWrite(c, from, to);
    EXPECT_EQ(passWalk(cap), plain) << "an event put back";
    // A write between walks, a write during a walk behind it and one ahead of it, and a write
    // behind the walks' back, which sends every step back to searching.
    wipe(cap, plain[10], true);
    auto expect = walked();
    ASSERT_EQ(expect.size(), plain.size() - 1);
    EXPECT_EQ(passWalk(cap), expect) << "a write between walks";
    expect = walked(40, plain[20]);
    EXPECT_EQ(passWalk(cap, 40, plain[20], true), expect) << "a write behind the walk";
    expect = walked(40, plain[50]);
    EXPECT_EQ(passWalk(cap, 40, plain[50], true), expect) << "a write ahead of the walk";
    expect = walked();
    EXPECT_EQ(passWalk(cap), expect) << "the steps of a walk that wrote";
    wipe(cap, plain[30], false);
    expect = walked();
    EXPECT_EQ(passWalk(cap), expect) << "a write reported only through touched";
    EXPECT_EQ(passWalk(cap), expect);
}

} // namespace

namespace {

// Traces no step can call end with 0.0 and no bases, never a crash (ASan watches the reads and
// writes); a long run with a short stretch of bands is called or not, but stays in its arrays.
TEST(WholeRead, DegenerateTracesStayInTheirArrays)
{
    struct Case {
        const char* name;
        int scans;
        double rate;
        bool noise;
    };
    const Case cases[] = {
        {"all zeros", 6000, 2.89, false},
        {"10 scans", 10, 2.89, true},
        {"no rate", 3000, 0.0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::vector<double>> ch(4, std::vector<double>(static_cast<std::size_t>(k.scans), 0.0));
        qksynth::SynthRandom r(7);
        if (k.noise)
            for (auto& c : ch)
                for (double& v : c)
                    v = std::round(100 + 20 * r.uniform());
        const CalledRead read = callRead(ch, k.rate);
        EXPECT_EQ(read.quality, 0.0);
        for (const auto& c : ch)
            for (double v : c)
                ASSERT_TRUE(std::isfinite(v));
    }
    qksynth::SynthParams p;
    p.scans = 60000;
    p.maxBands = 150;
    p.baseline = 200;
    const qksynth::SynthTrace t = qksynth::makeTrace(p);
    auto ch = rawChannels(t);
    const CalledRead read = callRead(ch, 2.89);
    EXPECT_GE(read.quality, 0.0);
    EXPECT_LE(read.quality, 1.0);
    for (const auto& c : ch)
        for (double v : c)
            ASSERT_TRUE(std::isfinite(v));
}

} // namespace
