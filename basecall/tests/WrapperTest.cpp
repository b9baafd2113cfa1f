// Tests of the wrapper class: inputs, flags and status texts, the lane permutation in and out, the
// getters on a reader output, failures reported through the run, copies and two runs at once.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "QRNQKWrapImpl.h"
#include "SynthRows.h"

#include <qkcore/AboutQK.h>
#include <qkcore/QRNQKWrap.h>
#include <qksynth/SynthTrace.h>

using namespace qkcore;

namespace {

// Rows whose lane j holds 1000 j + row, so every value tells its lane and row.
std::vector<QRNDataRow> marked(int n)
{
    std::vector<QRNDataRow> rows(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < 4; ++j)
            rows[static_cast<std::size_t>(r)].v[j] = static_cast<float>(1000 * j + r);
    return rows;
}

std::vector<QRNDataRow> synthetic(std::uint64_t seed, int scans = 5000)
{
    return test::rowsOf(test::cleanRead(seed, scans));
}

} // namespace

TEST(QRNQKWrap, InputsFlagsAndStatusTexts)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    EXPECT_STREQ(w.getStatusMsg(), "uninitilized");
    const std::vector<QRNDataRow> rows = marked(10);
    EXPECT_EQ(w.setTrace(rows.data(), 0), 0);
    EXPECT_EQ(w.setTrace(nullptr, 10), 0);
    // A copy takes the NaN, because rows must stay finite for the accepted load further down. One
    // bad value in one lane is enough to refuse the whole trace.
    std::vector<QRNDataRow> bad = rows;
    bad[3].v[2] = std::nanf("");
    EXPECT_EQ(w.setTrace(bad.data(), 10), 0);
    const float current[3] = {1, INFINITY, 2};
    EXPECT_EQ(w.setCurrent(current, 3), 0);
    EXPECT_EQ(w.setCurrent(current, 0), 0);
    // Flags still at 0 on this fresh wrapper show that none of the refused calls left an input
    // marked as loaded.
    EXPECT_EQ(w.impl().flags, 0u);

    ASSERT_EQ(w.setTrace(rows.data(), 10), 1);
    // A trace alone does not move the status text; it turns to "initialized" once the lane order
    // is there too.
    EXPECT_STREQ(w.getStatusMsg(), "uninitilized");
    ASSERT_EQ(w.setLaneOrder("gatcxyz"), 1);
    EXPECT_STREQ(w.laneOrder(), "gatcx");
    EXPECT_STREQ(w.getStatusMsg(), "initialized");
    EXPECT_EQ(w.impl().flags, QRNQKWrapImpl::HAS_TRACE | QRNQKWrapImpl::HAS_LNORDR);
    TestOptions t;
    w.getTestOptions(t);
    EXPECT_EQ(t.bits, 35u);

    struct Code {
        int status;
        const char* text;
    };
    // The codes are written straight into the implementation, so no run has to fail in each of
    // these ways. The entries 26, 27, 400 and -1 show that numbers beyond either end of the known
    // codes still get a text.
    for (const Code& c : {Code{1, "insufficient memory"},
                          {4, "read failed"},
                          {5, "WF_UNINITD"},
                          {9, "WV_X1"},
                          {16, "WF_BOGUS"},
                          {24, "WF_GARBAGE_OUT"},
                          {26, "unknown error"},
                          {27, "unknown error"},
                          {400, "unknown error"},
                          {-1, "unknown error"}}) {
        w.impl().status = c.status;
        EXPECT_STREQ(w.getStatusMsg(), c.text) << c.status;
    }
    EXPECT_STREQ(w.sfwrName(), AboutQK().productName());
    EXPECT_FLOAT_EQ(w.sfwrVersion(), 3.0008f);
}

// prepareWork() and restoreLaneOrder() are called directly with no signal processing between them,
// so the samples stay whole numbers and can be compared exactly.
TEST(QRNQKWrap, LanesArePermutedInAndRestoredOut)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    const std::vector<QRNDataRow> rows = marked(50);
    ASSERT_EQ(w.setTrace(rows.data(), 50), 1);
    ASSERT_EQ(w.setLaneOrder("gAtC"), 1);
    w.setBgnEnd(-5, 900); // clamped to the trace
    QRNQKWrapImpl& d = w.impl();
    // Work rows and lanes count from 1 and the caller's from 0, so work row 1 is caller row 0,
    // holding 0, 1000, 2000 and 3000.
    ASSERT_EQ(d.prepareWork(), 1);
    EXPECT_TRUE(d.flags & QRNQKWrapImpl::PERMUTED);
    // Caller lane 0 (G) goes to lane 4, A to 1, T to 3, C to 2: the canonical "ACTG".
    EXPECT_EQ(d.work.sc_la(1, 4), 0.0);
    EXPECT_EQ(d.work.sc_la(1, 1), 1000.0);
    EXPECT_EQ(d.work.sc_la(1, 3), 2000.0);
    EXPECT_EQ(d.work.sc_la(1, 2), 3000.0);
    EXPECT_EQ(d.work.bgni(), 1);
    EXPECT_EQ(d.work.endi(), 50);
    EXPECT_STREQ(d.work.lnordr(), "ACTG-");

    // A reader output as the passes would leave it: the work trace, three bases with per-lane
    // values in canonical order, clip points and a crossover cut.
    d.out = std::make_unique<RdrOut>(d.work);
    d.out->wvfm() = d.work;
    BandStatArray& b = d.out->bandstat();
    ASSERT_EQ(b.init(3), 3);
    for (int i = 0; i < 3; ++i) {
        // The tens tell the base and the units the index, so a value that lands in the wrong lane
        // or row shows where it came from.
        const float q[4] = {10.0f + i, 20.0f + i, 30.0f + i, 40.0f + i}; // A, C, T, G
        b.squad(i, q);
        b.call(i, "ACT"[i]);
        b.iubc(i, "AMT"[i]);
        b.posn(i, 10 * (i + 1));
        b.qual(i, 0.25f * static_cast<float>(i + 1));
    }
    // The cut runs from 1 to 3 while the crossover cut is 2. The right clip expected below is 2,
    // so the earlier end wins.
    SSNODE cut;
    cut.start(1);
    cut.finish(3);
    d.out->qualctrl().cutdata(cut);
    d.out->setXOverCut(2);
    d.flags |= QRNQKWrapImpl::CALLED;
    // This has to come before the getters below, since it puts the samples and the per-base values
    // back into the caller's lanes.
    ASSERT_EQ(d.restoreLaneOrder(), 1);
    EXPECT_FALSE(d.flags & QRNQKWrapImpl::PERMUTED);

    std::vector<QRNDataRow> back(50);
    ASSERT_EQ(w.getOutTrace(back.data()), 1);
    for (int r = 0; r < 50; ++r)
        for (int j = 0; j < 4; ++j)
            ASSERT_EQ(back[static_cast<std::size_t>(r)].v[j], rows[static_cast<std::size_t>(r)].v[j]);
    EXPECT_EQ(w.getOutTrace(nullptr), 0);
    ASSERT_EQ(w.getNumBases(), 2); // the crossover cut shortens the read
    EXPECT_STREQ(w.getSequence(), "AC");
    EXPECT_STREQ(w.getIUBCodes(), "AM");
    EXPECT_EQ(w.getPeakPosn()[1], 20);
    EXPECT_EQ(w.getQualVec()[1], 0.5f);
    // Base 0 was stored as A 10, C 20, T 30, G 40; in the caller's order G, A, T, C that reads 40,
    // 10, 30, 20.
    const QRNDataRow* values = w.getIUBValues();
    EXPECT_EQ(values[0].v[0], 40.0f); // caller lane 0 is G
    EXPECT_EQ(values[0].v[1], 10.0f);
    EXPECT_EQ(values[0].v[2], 30.0f);
    EXPECT_EQ(values[0].v[3], 20.0f);
    EXPECT_EQ(w.getLeftClip(), 1);
    EXPECT_EQ(w.getRightClip(), 2);
    QRNDataRow m[4];
    EXPECT_EQ(w.getSpecSepMtrx(m), 1);
}

TEST(QRNQKWrap, GettersBeforeARunAndCanonicalOrder)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    QRNDataRow m[4];
    // The 7 is a marker: a getter that returns 0 must leave the caller's buffer as it was.
    m[0].v[0] = 7;
    EXPECT_EQ(w.getSpecSepClue(m), 0);
    EXPECT_EQ(m[0].v[0], 7.0f);
    EXPECT_EQ(w.getNumBases(), 0);
    EXPECT_EQ(w.getSequence(), nullptr);
    EXPECT_EQ(w.getOutLength(), 0);
    EXPECT_EQ(w.getLeftClip(), 0);
    EXPECT_EQ(w.getRightClip(), 0);
    EXPECT_EQ(w.getAnnotation(), nullptr);
    // Missing trace or lane order: nothing runs, the status stays.
    EXPECT_EQ(w.doBaseCalling(), 0);
    EXPECT_STREQ(w.getStatusMsg(), "uninitilized");
    EXPECT_EQ(w.doSmplRateCnvrt(), 0);

    // "ACTG..." is loaded as it is.
    const std::vector<QRNDataRow> rows = marked(5);
    w.setTrace(rows.data(), 5);
    w.setLaneOrder("ACTGx");
    ASSERT_EQ(w.impl().prepareWork(), 1);
    EXPECT_FALSE(w.impl().flags & QRNQKWrapImpl::PERMUTED);
    EXPECT_EQ(w.impl().work.sc_la(3, 2), 1002.0);
}

TEST(QRNQKWrap, PreprocessingFailuresReachTheStatus)
{
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    const std::vector<QRNDataRow> tiny = marked(150);
    w.setTrace(tiny.data(), 150);
    w.setLaneOrder("ACGT");
    testing::internal::CaptureStderr();
    EXPECT_EQ(w.doBaseCalling(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("preproc() failed: status=", 0), 0u);
    // The waveform's status appears 5 higher as the wrapper's status, which keeps it apart from
    // lower wrapper codes such as 1 for memory and 4 for a failed read.
    EXPECT_EQ(w.getStatus(), Wvfm::STS_BOGUS_BGN_OR_END + 5);
    EXPECT_STREQ(w.getStatusMsg(), "WF_BOGUS");
    // GoogleTest allows one stderr capture at a time, so the previous text has to be fetched
    // before this one starts.
    testing::internal::CaptureStderr();
    w.postMortem();
    const std::string lines = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines.rfind("Failure. Major=", 0), 0u) << lines;
    EXPECT_NE(lines.find("\n\tBgn="), std::string::npos);
    EXPECT_NE(lines.find("\n\tRBgn="), std::string::npos);

    // A good trace is called, with nothing for postMortem to report.
    const std::vector<QRNDataRow> good = synthetic(3);
    // The same wrapper is used again after its failure and keeps its lane order; only the trace is
    // replaced.
    w.setTrace(good.data(), static_cast<int>(good.size()));
    EXPECT_EQ(w.doBaseCalling(), 1);
    EXPECT_GT(w.getNumBases(), 100);
    EXPECT_NEAR(w.getBgnScnl(), 400, 20);
    testing::internal::CaptureStderr();
    w.postMortem();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(QRNQKWrap, CopiesAreDeepAndRunsDoNotShareState)
{
    QRNQKWrap a(Wvfm::QVTX, QRNQKWrap::RAW);
    const std::vector<QRNDataRow> one = synthetic(5), two = synthetic(6, 6000);
    a.setTrace(one.data(), static_cast<int>(one.size()));
    a.setLaneOrder("ACGT");
    // b takes both the trace and the lane order from a, then replaces only its trace. That a still
    // has its own row count shows the rows are not shared.
    QRNQKWrap b(a);
    b.setTrace(two.data(), static_cast<int>(two.size()));
    EXPECT_EQ(a.impl().trace.size(), one.size());
    QRNQKWrap c(Wvfm::DAr3, QRNQKWrap::RAW);
    c = b;
    EXPECT_EQ(c.impl().trace.size(), two.size());
    EXPECT_EQ(c.impl().source, Wvfm::QVTX);
    EXPECT_EQ(QRNQKWrap(12, QRNQKWrap::RAW).impl().source, Wvfm::UNKNOWN);

    // Serial runs, then the same two runs in two threads at once.
    QRNQKWrap s1(a), s2(b);
    s1.doBaseCalling();
    s2.doBaseCalling();
    QRNQKWrap t1(a), t2(b);
    // The threads hold references to t1 and t2, so both must be joined before the results are read
    // and before the wrappers go out of scope.
    std::thread x([&] { t1.doBaseCalling(); });
    std::thread y([&] { t2.doBaseCalling(); });
    x.join();
    y.join();
    for (auto [s, t] : {std::pair{&s1, &t1}, {&s2, &t2}}) {
        EXPECT_EQ(s->getBgnScnl(), t->getBgnScnl());
        EXPECT_EQ(s->getEndScnl(), t->getEndScnl());
        const Wvfm& ws = s->impl().work;
        const Wvfm& wt = t->impl().work;
        // The row counts must agree before the loop indexes both waveforms with one row number. It
        // samples rows 1, 98, 195 and so on, and expects exact equality.
        ASSERT_EQ(ws.rows(), wt.rows());
        for (int r = 1; r <= ws.rows(); r += 97)
            for (int lane = 1; lane <= 4; ++lane)
                ASSERT_EQ(ws.sc_la(r, lane), wt.sc_la(r, lane));
    }
}

TEST(QRNQKWrap, SampleRateConversionOfTheCallersTrace)
{
    qksynth::SynthParams p;
    p.scans = 8000;
    p.firstBand = 300;
    p.spacing = 28;
    p.sigma = 5.6;
    p.noise = 5;
    p.baseline = 50;
    const std::vector<QRNDataRow> rows = test::rowsOf(qksynth::makeTrace(p));
    QRNQKWrap w(Wvfm::QVTX, QRNQKWrap::RAW);
    w.setTrace(rows.data(), static_cast<int>(rows.size()));
    w.setLaneOrder("ACGT");
    ASSERT_EQ(w.doSmplRateCnvrt(), 1);
    EXPECT_LT(w.getSRCLength(), 4100);
    // getSRCTrace() is given no length, so the buffer must be sized from getSRCLength() after the
    // conversion has run.
    std::vector<QRNDataRow> out(static_cast<std::size_t>(w.getSRCLength()));
    EXPECT_EQ(w.getSRCTrace(out.data()), 1);
    EXPECT_GT(w.getSRCBgnScnl(), 0);
}
