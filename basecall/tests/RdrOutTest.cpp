// Tests of the reader output's record: the clip node, the per-pass quality control and the text
// getters.
#include <gtest/gtest.h>

#include <string>

#include <qkcore/RdrOut.h>

using namespace qkcore;

// Sets values in three records of the reader's output and reads them back. The quality control
// bounds its per-pass entries by nseg, so the count is set before the entries are filled. The clip
// node derives a read length from its start and finish. RdrOut takes its line order and start from
// a waveform and writes its band calls as text into a buffer that the caller owns.
TEST(QualCtrl, PassEntriesAndTheirLimits)
{
    QualCtrl q;
    q.nseg(3);
    for (int i = 0; i < 3; ++i) {
        q.shft(i, ShftVect(static_cast<short>(i), 1, 2, 3));
        q.fbw(i, 100 + i);
        q.bspac(i, 10 + i);
    }
    q.fbw(12, 7); // ignored
    EXPECT_EQ(q.fbw(12), -1);
    EXPECT_EQ(q.bspac(-1), -1);
    EXPECT_EQ(q.fbw(2), 102);
    EXPECT_EQ(q.shft(2).s(1), 2);
    EXPECT_EQ(q.shft(5).s(1), 0); // beyond nseg: entry 0
    char buf[32];
    // The text has 13 characters, 14 bytes with its terminator, yet a size of 14 is refused and 15
    // accepted: the size must exceed both together.
    EXPECT_STREQ(q.shft(1, buf, 15), "[ 1, 1, 2, 3]");
    EXPECT_STREQ(q.shft(1, buf, 14), "?");
    EXPECT_STREQ(q.shft(3, buf, 32), "?");
    EXPECT_EQ(q.ignoredSeq(), nullptr);
    q.startTimer();
    q.stopTimer();
    EXPECT_GE(q.runtime(), 1);
}

TEST(SSNODE, ClipNodeAndPrintout)
{
    SSNODE n;
    EXPECT_EQ(n.rdlen(), 1);
    n.start(12);
    n.finish(511);
    n.fltwid(9);
    n.thresh(0.2f);
    // Both ends count: 511 - 12 + 1 = 500.
    EXPECT_EQ(n.rdlen(), 500);
    testing::internal::CaptureStdout();
    n.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(out.find('\n') + 1), "  fltwid  =    9\n"
                                              "  SWold   =    0\n"
                                              "  start   =   12\n"
                                              "  finish  =  511\n"
                                              "  rdlen   =  500\n"
                                              "  thresh  = 0.20\n");
}

TEST(RdrOut, ConstructionAndSequenceTexts)
{
    Wvfm w(100, 4, "ACTG-", Wvfm::QVTX, Wvfm::MAX_INTEGRAL);
    w.bgni(40);
    RdrOut out(w);
    EXPECT_EQ(out.iS1(), 41);
    EXPECT_EQ(out.accIndex(), 1);
    EXPECT_EQ(out.segIndex(), 1);
    EXPECT_STREQ(out.lnordr(), "ACTG-");
    EXPECT_DOUBLE_EQ(out.crossfade(1), 1.0);
    EXPECT_DOUBLE_EQ(out.crossfade(20), 0.0);
    EXPECT_EQ(out.getXOverCut(), 0);
    EXPECT_EQ(out.bandstat().len(), 0);

    out.bandstat().init(3);
    for (int i = 0; i < 3; ++i) {
        out.bandstat().call(i, "GAT"[i]);
        out.bandstat().iubc(i, "GRT"[i]);
    }
    char buf[8] = "xxxxxxx";
    EXPECT_STREQ(out.sequence(buf, 0), "");
    // The size counts characters without the terminator, so 7 is the largest that fits this 8-byte
    // buffer.
    EXPECT_STREQ(out.sequence(buf, 2), "GA");
    EXPECT_STREQ(out.sequence(buf, 7), "GAT");
    EXPECT_STREQ(out.iubcodes(buf, 7), "GRT");

    const RdrOut empty;
    EXPECT_EQ(empty.iS1(), 0);
    EXPECT_EQ(empty.accIndex(), 0);
    EXPECT_STREQ(empty.lnordr(), "");
    RdrOut copy;
    copy = out;
    // Emptying the source afterwards shows that the assigned copy holds its own bands.
    out.bandstat().init(0);
    EXPECT_EQ(copy.bandstat().len(), 3);
}
