// PluginModuleTest.cpp -- the loadable module as a host sees it: its export table, the information
// exports, the step machine and the refusal of calls that would be unsafe.
#include "PluginModule.h"
#include "SynthSample.h"

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using callplug::test::PluginModule;
using callplug::test::SynthSample;

namespace {

// Kept in sorted order because the test compares it element by element with the sorted output of
// nm. A new export has to be inserted at its alphabetical place, not appended.
const std::vector<std::string> kExports = {"CleanUp",
                                           "ExecuteProcedure",
                                           "GetBaseCallerCod",
                                           "GetCodeVersion",
                                           "GetNumOfProcedures",
                                           "GetProcedureAbbreviation",
                                           "GetProcedureDescription",
                                           "GetProcedureName",
                                           "GetProgramName",
                                           "PeekProcessedTrace",
                                           "ReportMobShiftUsed",
                                           "ReportSequence",
                                           "ReportSignalRangeForRawData",
                                           "ReportSpecSeparatnMatrixUsed",
                                           "SetApproxiamtePeakWidth",
                                           "SetMobilShiftCurve",
                                           "SetNumSamples",
                                           "SetRawData",
                                           "SetSignalRange",
                                           "SetSpecSepMatrix"};

// Four channels of flat data, enough for the calls that do not run a procedure to the end.
struct FlatSample {
    explicit FlatSample(int n) : data(4, std::vector<double>(n, 1.0))
    {
        // The row pointers lead into the vectors of data, so the sample must outlive the module's
        // use of it. A copied FlatSample would still point at the rows of the one it was copied
        // from.
        for (int c = 0; c < 4; ++c)
            rows[c] = data[c].data();
    }
    std::vector<std::vector<double>> data;
    double* rows[4];
};

// Reads the module's file with binutils instead of loading it, because dlsym could show that a
// name is present but not that there are no others.
TEST(PluginModule, ExportsExactlyTheTwentyNamesAndFindsItsNeighbours)
{
    if (!testkit::haveTool("nm") || !testkit::haveTool("readelf"))
        GTEST_SKIP() << "binutils not installed";
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string("nm -D --defined-only ") + CALLPLUG_MODULE, &out), 0);
    std::vector<std::string> names;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        // A line of nm ends in the name, as in "0000000000001139 T CleanUp", so the text after the
        // last space is kept. Without a space, rfind gives npos, npos + 1 wraps to 0 and the whole
        // line is kept.
        const std::size_t space = line.rfind(' ');
        names.push_back(line.substr(space + 1));
    }
    std::sort(names.begin(), names.end());
    // Whole-list equality fails on a missing name as well as on an additional one, such as a
    // helper or a C++ symbol that became visible.
    EXPECT_EQ(names, kExports);

    ASSERT_EQ(testkit::runTool(std::string("readelf -d ") + CALLPLUG_MODULE, &out), 0);
    // The loader replaces $ORIGIN with the folder the module lies in, so libraries beside it are
    // found whatever the host's current folder is. The brackets in the searched text make it the
    // sole entry of the path.
    EXPECT_NE(out.find("(RUNPATH)            Library runpath: [$ORIGIN]"), std::string::npos) << out;
}

// A host's leak checker misreads the thread-local block of a module it loads at run time and
// crashed the batch caller at its exit: the module keeps no thread-local state.
TEST(PluginModule, HoldsNoThreadLocalStorage)
{
    if (!testkit::haveTool("readelf"))
        GTEST_SKIP() << "binutils not installed";
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string("readelf -lW ") + CALLPLUG_MODULE, &out), 0);
    // A loadable file has LOAD segments, so finding one shows that readelf really printed the
    // segment table. Without this, empty output would pass the check for the absent TLS segment.
    ASSERT_NE(out.find(" LOAD "), std::string::npos) << out;
    EXPECT_EQ(out.find(" TLS "), std::string::npos) << out;
}

// No sample is set up here: these calls have to answer on a freshly loaded module.
TEST(PluginModule, InformationExports)
{
    PluginModule m;
    EXPECT_STREQ(m.GetProgramName(), "ZQBaseCaller");
    EXPECT_STREQ(m.GetBaseCallerCod(), "M");
    EXPECT_EQ(m.GetCodeVersion(), 3.0f);
    EXPECT_EQ(m.GetNumOfProcedures(), 6);
    struct Row {
        int i;
        const char* name;
        const char* abbreviation;
        const char* description;
    };
    // The rows at -1, 6 and 7 lie just outside the valid 0 to 5. They expect an empty string and
    // not null, which EXPECT_STREQ tells apart, so a host can print the answer unchecked.
    const Row rows[] = {
        {-1, "", "", ""},
        {0, "&Baseline Subtraction", "BlnRm", "No parameters needed"},
        {1, "&Spectral Separation", "SpeSep", "Type 1 to use system SSM"},
        {2, "&Normalization", "Nmlz", "No parameters needed"},
        {3, "Band &Filter", "Filt", "No parameters needed"},
        {4, "&Mobility Shift Correction", "MobShft", "No parameters needed"},
        {5, "Base &Calling", "BsCall", "No parameters needed"},
        {6, "", "", ""},
        {7, "", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.i);
        EXPECT_STREQ(m.GetProcedureName(r.i), r.name);
        EXPECT_STREQ(m.GetProcedureAbbreviation(r.i), r.abbreviation);
        EXPECT_STREQ(m.GetProcedureDescription(r.i), r.description);
    }
    // With no samples declared, the report answers null and the setter has to accept a null curve
    // and return.
    EXPECT_EQ(m.ReportMobShiftUsed(0, 1, 2), nullptr);
    m.SetMobilShiftCurve(0, nullptr);
}

// Follows one sample through refused and failed procedures, then checks that its rows, scan count
// and range are still what SetRawData gave, and that the setters still work.
TEST(PluginModule, ProcedureOutOfTurnIsRefusedAndChangesNothing)
{
    PluginModule m;
    FlatSample sample(100);
    m.SetNumSamples(1);
    m.SetRawData(0, sample.rows, 4, 100, 10.0f, "ACGT");
    // Procedure 1 before 0: refused before the used matrix is even made.
    EXPECT_EQ(m.ExecuteProcedure(0, 1, 0), 0);
    EXPECT_EQ(m.ReportSpecSeparatnMatrixUsed(0), nullptr);
    // 100 scans at 10 per second are shorter than 150 s: procedure 0 is admitted and fails.
    EXPECT_EQ(m.ExecuteProcedure(0, 0, 0), 0);
    // The valid procedures are 0 to 5, so 6 and -1 are the nearest numbers outside on either side.
    EXPECT_EQ(m.ExecuteProcedure(0, 6, 0), 0);
    EXPECT_EQ(m.ExecuteProcedure(0, -1, 0), 0);
    int scans = -1, start = -1, end = -1;
    // The very pointer given to SetRawData comes back: the module works on the host's rows, which
    // must stay alive as long as the sample is in use.
    EXPECT_EQ(m.PeekProcessedTrace(0, &scans, &start, &end), sample.rows);
    EXPECT_EQ(scans, 100);
    // The raw range is the whole trace until mobility correction moves it.
    EXPECT_EQ(m.ReportSignalRangeForRawData(0, &start, &end), 99);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(m.SetApproxiamtePeakWidth(0, 7), 7);
    // A return of 1 means the range was accepted. The peek after it confirms that both ends were
    // stored.
    EXPECT_EQ(m.SetSignalRange(0, 10, 90), 1);
    m.PeekProcessedTrace(0, &scans, &start, &end);
    EXPECT_EQ(start, 10);
    EXPECT_EQ(end, 90);
}

// Two samples are declared but data is given to index 1 alone, the highest valid one, so the
// samples can be filled independently of each other.
TEST(PluginModule, ReportSequenceBeforeBaseCallingIsEmptyAndFreshEachTime)
{
    PluginModule m;
    FlatSample sample(50);
    m.SetNumSamples(2);
    m.SetRawData(1, sample.rows, 4, 50, 4.0f, "ACGT");
    // The outputs start at -1 again in each round, so the zeros must be written by that very call
    // and cannot be left over from the one before.
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        int n = -1, first = -1, last = -1;
        float quality = -1.0f;
        const callplug::CalledBaseRecord* records = m.ReportSequence(1, &n, &first, &last, &quality);
        EXPECT_NE(records, nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 0);
        EXPECT_EQ(quality, 0.0f);
    }
}

// Goes through clean-up on a new module, with a count of zero, twice in a row and with a sample
// loaded, then runs a full read to show that the module can be used again.
TEST(PluginModule, CleanUpTwiceOrFirstIsHarmless)
{
    PluginModule m;
    m.CleanUp();
    m.SetNumSamples(0);
    m.CleanUp();
    m.CleanUp();
    FlatSample sample(10);
    m.SetNumSamples(1);
    m.SetRawData(0, sample.rows, 4, 10, 1.0f, "ACGT");
    m.CleanUp();
    int scans = -1, start = -1, end = -1;
    EXPECT_EQ(m.PeekProcessedTrace(0, &scans, &start, &end), nullptr); // the sample is gone
    m.CleanUp();

    // After the second clean-up the module still takes a read and runs every procedure on it.
    SynthSample read;
    const int n = read.params.scans;
    // The matrix is passed as four row pointers, so the 4 by 4 identity needs the separate pointer
    // array below it.
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float* matrix[4] = {identity[0], identity[1], identity[2], identity[3]};
    m.SetNumSamples(1);
    m.SetRawData(0, read.rows, 4, n, static_cast<float>(SynthSample::kRate), "ACGT");
    ASSERT_EQ(m.SetSignalRange(0, 0, n - 1), 1);
    m.SetSpecSepMatrix(0, matrix);
    // Each procedure is admitted only after the one before it, so the loop asserts: after one
    // failure the later refusals would say nothing new.
    for (short p = 0; p <= 5; ++p)
        ASSERT_EQ(m.ExecuteProcedure(0, p, 0), 1) << "procedure " << p;
    int called = 0, first = 0, last = 0;
    float quality = 0.0f;
    ASSERT_NE(m.ReportSequence(0, &called, &first, &last, &quality), nullptr);
    EXPECT_GT(called, 100);
    // Even after all six procedures the peek still returns the caller's own rows, because the
    // results are written in place.
    EXPECT_EQ(m.PeekProcessedTrace(0, &scans, &start, &end), read.rows);
    EXPECT_EQ(scans, n);
}

// Every call that names a sample the plug-in cannot safely serve does nothing and answers zeros.
TEST(PluginModule, UnsafeCallsAreRefused)
{
    PluginModule m;
    FlatSample sample(40);
    const float row[4] = {1, 0, 0, 0};
    const float* matrix[4] = {row, row, row, row};
    struct Case {
        const char* what;
        int numSamples; // -1: SetNumSamples is never called
        int s;
        int numChnls;
        int numScans;
        float rate;
        bool nullChannels;
    };
    // Each row breaks one condition and keeps the other values valid, so a refusal points to that
    // condition. With a count of 1, for instance, the sole valid index is 0, and the rows try 1
    // and -1.
    const Case cases[] = {
        {"before SetNumSamples", -1, 0, 4, 40, 1.0f, false},
        {"index above the count", 1, 1, 4, 40, 1.0f, false},
        {"negative index", 1, -1, 4, 40, 1.0f, false},
        {"three channels", 1, 0, 3, 40, 1.0f, false},
        {"five channels", 1, 0, 5, 40, 1.0f, false},
        {"no scans", 1, 0, 4, 0, 1.0f, false},
        {"null channels", 1, 0, 4, 40, 1.0f, true},
        {"zero rate", 1, 0, 4, 40, 0.0f, false},
        {"negative rate", 1, 0, 4, 40, -5.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the count and the sample of the previous row; otherwise "before SetNumSamples"
        // would hold only as long as it stays the first case.
        m.CleanUp();
        if (c.numSamples >= 0)
            m.SetNumSamples(c.numSamples);
        m.SetRawData(c.s, c.nullChannels ? nullptr : sample.rows, c.numChnls, c.numScans, c.rate, "ACGT");
        EXPECT_EQ(m.SetSignalRange(c.s, 1, 20), 0);
        EXPECT_EQ(m.SetApproxiamtePeakWidth(c.s, 5), 0);
        m.SetSpecSepMatrix(c.s, matrix);
        EXPECT_EQ(m.ExecuteProcedure(c.s, 0, 0), 0);
        // The outputs start at -1 so that untouched ones show: three left alone would sum to -3,
        // not 0. A refused call must still write its zeros, since a host may read them without
        // checking the result.
        int a = -1, b = -1, d = -1;
        float q = -1.0f;
        EXPECT_EQ(m.PeekProcessedTrace(c.s, &a, &b, &d), nullptr);
        EXPECT_EQ(a + b + d, 0);
        a = b = d = -1;
        EXPECT_EQ(m.ReportSequence(c.s, &a, &b, &d, &q), nullptr);
        EXPECT_EQ(a + b + d, 0);
        EXPECT_EQ(q, 0.0f);
        EXPECT_EQ(m.ReportSpecSeparatnMatrixUsed(c.s), nullptr);
        a = b = -1;
        EXPECT_EQ(m.ReportSignalRangeForRawData(c.s, &a, &b), 0);
        EXPECT_EQ(a + b, 0);
    }
}

// With 40 scans the valid indexes are 0 to 39. The three calls try a start below 0, an end one
// past the last scan, and a start after the end.
TEST(PluginModule, SignalRangeOutsideTheScansIsRefused)
{
    PluginModule m;
    FlatSample sample(40);
    m.SetNumSamples(1);
    m.SetRawData(0, sample.rows, 4, 40, 1.0f, "ACGT");
    EXPECT_EQ(m.SetSignalRange(0, -1, 20), 0);
    EXPECT_EQ(m.SetSignalRange(0, 0, 40), 0);
    EXPECT_EQ(m.SetSignalRange(0, 30, 20), 0);
    int n, a, b;
    m.PeekProcessedTrace(0, &n, &a, &b);
    // After three refusals the range is still the whole trace set by SetRawData, so neither end
    // was taken over from a refused call.
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 39);
    // The sample is valid here and only the matrix is null. No result is checked; the call just
    // has to return.
    m.SetSpecSepMatrix(0, nullptr);
}

} // namespace
