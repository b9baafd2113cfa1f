// Tests of building a waveform from its intensity data file and matrix file, good and bad.
#include <gtest/gtest.h>

#include <string>

#include <qkcore/Wvfm.h>
#include <testkit/TempRoot.h>

using namespace qkcore;

namespace {

// Writes the test's input files into its own temporary folder. data() and ssm() each use one fixed
// file name, so a second call to the same method replaces the earlier text behind a path already
// handed out; load the waveform before writing the next version.
struct Files {
    testkit::TempRoot root;
    std::string data(const std::string& text)
    {
        const auto p = root / "data.txt";
        testkit::writeFile(p, text);
        return p.string();
    }
    std::string ssm(const std::string& text)
    {
        const auto p = root / "ssm.txt";
        testkit::writeFile(p, text);
        return p.string();
    }
};

// The first two columns end in .4 and .5 to fall on either side of the rounding step: row 3 is
// "3.4 3.5 7 8" and loads as 3, 4, 7, 8.
std::string rowsText(int n)
{
    std::string s;
    for (int i = 1; i <= n; ++i)
        s += std::to_string(i) + ".4 " + std::to_string(i) + ".5 7 8\n";
    return s;
}

} // namespace

TEST(WvfmFiles, HeaderChecks)
{
    struct Case {
        const char* name;
        std::string header;
        Wvfm::DATASRC ds;
        Wvfm::Status status;
        Wvfm::INTERPOLATE_BY rate;
        const char* stderrText;
    } cases[] = {
        {"rate 1.75", "VAD4 ACGT 4 3 1.75 0\n", Wvfm::VAd4, Wvfm::STS_INITD, Wvfm::INTERP_BY_2, ""},
        {"rate 3.5", "VAD4 ACGT 4 3 3.5 0\n", Wvfm::VAd4, Wvfm::STS_INITD, Wvfm::INTERP_NONE, ""},
        {"rate 2.0", "VAD4 ACGT 4 3 2.0 0\n", Wvfm::VAd4, Wvfm::STS_IFILE_UN, Wvfm::INTERP_BY_2,
         "$4==2.00, neither 1.75, nor 3.5\n"},
        {"three channels", "VAD4 ACGT 3 3 3.5 0\n", Wvfm::VAd4, Wvfm::STS_IFILE_UN, Wvfm::INTERP_BY_2,
         ", $3==3, not 4\n"},
        {"kind word", "ABCD ACGT 4 3 3.5 0\n", Wvfm::VAd4, Wvfm::STS_IFILE_UN, Wvfm::INTERP_BY_2,
         "Header field 1 contains [ABCD] not [VAD4]\n"},
        {"kind word other source", "ABCD ACGT 4 3 3.5 0\n", Wvfm::ABI, Wvfm::STS_INITD, Wvfm::INTERP_NONE,
         ""},
        {"short header", "VAD4 ACGT 4\n", Wvfm::VAd4, Wvfm::STS_IFILE_UN, Wvfm::INTERP_BY_2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        const std::string path = f.data(c.header + rowsText(3));
        testing::internal::CaptureStderr();
        Wvfm w(path.c_str(), nullptr, nullptr, c.ds, Wvfm::MAX_INTEGRAL);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.status(), c.status);
        EXPECT_NE(err.find(c.stderrText), std::string::npos) << err;
        if (c.status == Wvfm::STS_INITD) {
            // The rate is compared only for headers that are accepted. 1.75 is half of 3.5, so it
            // is the one interpolated by 2, while 3.5 is taken as it is.
            EXPECT_EQ(w.smplRate(), c.rate);
            EXPECT_EQ(w.rows(), 3);
        } else {
            EXPECT_EQ(w.rows(), 0);
        }
    }
}

TEST(WvfmFiles, SamplesRoundedAndDataEndMarker)
{
    Files f;
    // The header announces 50 scan lines but only ten precede the end marker. The load stops
    // there, keeps ten rows and ignores the five behind the marker.
    const std::string path =
        f.data("VAD4 CATG 4 50 3.5 0\n" + rowsText(10) + "INTENSITY_DATA_END: whatever\n" + rowsText(5));
    Wvfm w(path.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    ASSERT_EQ(w.status(), Wvfm::STS_INITD);
    EXPECT_EQ(w.rows(), 10);
    EXPECT_EQ(w.sc_la(3, 1), 3); // 3.4 + 0.5 truncated
    EXPECT_EQ(w.sc_la(3, 2), 4); // 3.5 + 0.5 truncated
    EXPECT_EQ(w.getCurr(10), 0.0f);
    EXPECT_STREQ(w.lnordr(), "CATG-");
    // With no matrix file given, the separation matrix is left to be derived from the data.
    EXPECT_TRUE(w.deriveSsm());
}

TEST(WvfmFiles, HeaderLaneOrderReplacesGivenOnlyWhenEachLetterOnce)
{
    Files f;
    const std::string good = f.data("VAD4 CATG 4 2 3.5 0\n" + rowsText(2));
    Wvfm a(good.c_str(), nullptr, "acgt", Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    EXPECT_STREQ(a.lnordr(), "CATG-");
    // AACG repeats A and lacks T, so the header's order is dropped and the constructor's "acgt"
    // stays, in upper case. Without that argument, as for c, no order is left and the status says
    // so.
    const std::string dup = f.data("VAD4 AACG 4 2 3.5 0\n" + rowsText(2));
    Wvfm b(dup.c_str(), nullptr, "acgt", Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    EXPECT_STREQ(b.lnordr(), "ACGT-");
    Wvfm c(dup.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    EXPECT_EQ(c.status(), Wvfm::STS_NO_LNORD);
    const std::string lower = f.data("VAD4 catg 4 2 3.5 0\n" + rowsText(2)); // case-sensitive
    Wvfm d(lower.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    EXPECT_EQ(d.status(), Wvfm::STS_NO_LNORD);
}

TEST(WvfmFiles, MatrixFileGivesMatrixAndLaneOrder)
{
    Files f;
    const std::string ssm = f.ssm("MTX gtca x\n1 0.5 0 0\n0 1 0 0\n0 0 1 0.25\n0 0 0 1\n");
    // The header's order is unusable here on purpose, so the lane order can only come from the
    // matrix file, whose letters keep their lower case.
    const std::string dup = f.data("VAD4 AACG 4 2 3.5 0\n" + rowsText(2));
    Wvfm w(dup.c_str(), ssm.c_str(), nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
    ASSERT_EQ(w.status(), Wvfm::STS_INITD);
    EXPECT_STREQ(w.lnordr(), "gtca-");
    EXPECT_FALSE(w.deriveSsm());
    // The matrix is stored row by row: 0.5 in row 1, column 2 is element 1, and 0.25 in row 3,
    // column 4 is element 2 * 4 + 3 = 11.
    EXPECT_EQ(w.ssm()[1], 0.5);
    EXPECT_EQ(w.ssm()[11], 0.25);
}

TEST(WvfmFiles, BadFilesGiveStatusNotExit)
{
    Files f;
    const std::string data = f.data("VAD4 ACGT 4 3 3.5 0\n" + rowsText(3));
    {
        const std::string ssm = f.ssm("MTX ACGT x\n1 0 0 0\n0 1 zero 0\n");
        testing::internal::CaptureStderr();
        Wvfm w(data.c_str(), ssm.c_str(), nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(w.status(), Wvfm::STS_NO_PARMF);
        EXPECT_NE(err.find("has [zero] instead of 4 doubles.\nWrong file, or incorrect file format.\n"),
                  std::string::npos)
            << err;
    }
    {
        // A missing matrix file gives the same status as a malformed one. The temporary path lives
        // until the constructor returns, long enough for its c_str() to be read.
        Wvfm w(data.c_str(), (f.root / "missing.txt").c_str(), nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        EXPECT_EQ(w.status(), Wvfm::STS_NO_PARMF);
    }
    {
        Wvfm w((f.root / "missing.txt").c_str(), nullptr, "ACGT", Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        EXPECT_EQ(w.status(), Wvfm::STS_NO_DATAF);
    }
    // The first body has a good row before the short one, yet no rows remain: a failed read drops
    // what was already loaded. 3e30 is a valid number but does not fit an int.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"three values", "VAD4 ACGT 4 3 3.5 0\n1 2 3 4\n1 2 3\n"},
        {"not a number", "VAD4 ACGT 4 3 3.5 0\n1 2 x 4\n"},
        {"beyond int", "VAD4 ACGT 4 3 3.5 0\n1 2 3e30 4\n"},
        {"no lines", "VAD4 ACGT 4 3 3.5 0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = f.data(c.body);
        Wvfm w(p.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        EXPECT_EQ(w.status(), Wvfm::STS_SCNL_RD_FAIL);
        EXPECT_EQ(w.rows(), 0);
    }
}

TEST(WvfmFiles, OnlyTheFirst127CharactersOfALineCount)
{
    Files f;
    // Put after "1 2 3 4", these blanks make the junk start at character 138; after "1 2 3", the
    // last value starts at character 136.
    const std::string pad(130, ' ');
    {
        // Anything past character 127 is ignored, so trailing junk is harmless...
        const std::string p = f.data("VAD4 ACGT 4 2 3.5 0\n1 2 3 4" + pad + "junk\n5 6 7 8\n");
        Wvfm w(p.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        ASSERT_EQ(w.status(), Wvfm::STS_INITD);
        // Two rows also show that the rest of the overlong line is skipped and not taken for a
        // scan line of its own.
        EXPECT_EQ(w.rows(), 2);
        EXPECT_EQ(w.sc_la(2, 4), 8);
    }
    {
        // ...and a fourth value that starts past it is missing.
        const std::string p = f.data("VAD4 ACGT 4 2 3.5 0\n1 2 3" + pad + "4\n");
        Wvfm w(p.c_str(), nullptr, nullptr, Wvfm::VAd4, Wvfm::MAX_INTEGRAL);
        EXPECT_EQ(w.status(), Wvfm::STS_SCNL_RD_FAIL);
    }
}
