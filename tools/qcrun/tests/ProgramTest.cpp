// ProgramTest.cpp -- the program qcrun run as a user runs it: exact texts on each stream and the
// exit status, and a whole read from the synthetic plate writer through the base caller.
#include <qcrun/CommandLine.h>
#include <qcrun/Report.h>

#include "ScfFixture.h"

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the built program through a shell in a temporary folder and compares both streams and the
// exit status with exact texts or ranges. The fixture owns the folder, writes the input files and
// captures each run, while the free functions make expected texts and repeatable sequences. The
// tests go from command lines that fail early, through stored bases, to a full read. In that last
// test the plate writer must run first, because both qcrun and the batch caller work on the plate
// it leaves.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest makes a new fixture object for each test, so each has its own root and no files carry
// over.
class Program : public ::testing::Test {
protected:
    testkit::TempRoot root;

    std::string path(const std::string& name) const { return (root / name).string(); }

    void write(const std::string& name, const std::string& text) const
    {
        testkit::writeFile(root / name, text);
    }

    // Runs qcrun in the test's folder, so the paths in messages are the short names given.
    ProgramRun run(const std::string& args) const
    {
        ProgramRun r;
        // Only standard output comes back through runTool, so standard error goes to a file that
        // each run overwrites. args reaches the shell unquoted and may hold several words; the
        // folder is quoted because its path may hold spaces.
        const std::string command =
            "cd '" + root.path().string() + "' && " + QCRUN_PATH + " " + args + " 2>err.txt";
        r.status = testkit::runTool(command, &r.out);
        r.err = testkit::readFile(root / "err.txt");
        return r;
    }
};

// The library's name, version and patent text are spelled out here, so a change to any of them in
// the library has to be repeated in this call.
std::string usage()
{
    return qcrun::usageText("qcrun", "Corvex QK Base Caller, ver=03.00.08",
                            "Base calling methods of this library may be covered by patents of its maker.");
}

// The line printed when nothing could be aligned: dashes for the bases and zeros for the measures.
// A name longer than 20 characters is cut by the format.
std::string failure(const std::string& name, int bgn = 0, int end = 0)
{
    char line[128];
    std::snprintf(line, sizeof line, "%.20s    0    0 ----------   %3d %3d    0    0     0     0\n",
                  name.c_str(), bgn, end);
    return line;
}

// The last line may be shorter: 66 bases at width 50 give lines of 50 and 16.
std::string referenceLines(const std::string& bases, std::size_t width)
{
    std::string text;
    for (std::size_t i = 0; i < bases.size(); i += width)
        text += bases.substr(i, width) + "\n";
    return text;
}

// A linear congruential generator: unsigned arithmetic wraps, so a seed gives the same bases on
// every platform. Bits 16 and 17 pick the letter because the lowest bits of such a generator
// repeat after a few steps.
std::string randomBases(std::size_t n, unsigned seed)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

} // namespace

TEST_F(Program, CommandLineTextsAndStatus)
{
    write("ref.txt", "ACGTACGTAC\n");
    // 5000 bases and 100 line ends come to 5100 characters, past the reference reader's limit of
    // 4096.
    write("big.txt", referenceLines(randomBases(5000, 7), 50));
    // Two rows where the separation table takes four, so the file opens but is refused.
    write("seed.txt", "1 0 0 0\n0 1 0 0\n");
    struct Case {
        const char* args;
        int status;
        std::string out;
        std::string err;
    };
    // in.txt is never written, so a case that gets as far as the input ends in a failure line. The
    // others show the order of the checks: command line, then reference, then separation files,
    // and each stops the run before the next is opened.
    const Case cases[] = {
        {"-a x -t y", 1, "", "Too many input file format(s) specified.\n"},
        {"-ref ref.txt -v", 1, "", "No input file specified.\n"},
        {"-v", 1, "", usage()},
        {"-ref ref.txt -t in.txt -x", 1, "", usage()},
        {"-ref ref.txt -t", 1, "", usage()},
        {"-t in.txt -R 5", 1, "", usage()},
        {"--help", 0, usage() + qcrun::reportColumnsHelp(), ""},
        {"-ref none.txt -t in.txt", 1, "", "Unable to open reference file [none.txt]\n"},
        {"-ref ref.txt -t in.txt -c none.txt", 1, "",
         "Unable to open reference file [none.txt]\nFailed to read spec-sep seed file none.txt\n"},
        {"-ref ref.txt -t in.txt -m seed.txt", 1, "", "Failed to read spec-sep matrix file seed.txt\n"},
        // Nothing to compare: the failure line names the input as given.
        {"-ref ref.txt -t sub/in.txt -R 100 0", 1, failure("sub/in.txt"),
         "You have to set the bgn and end pts\nDisregarding your request.\n"
         "qcrun: failed to open [sub/in.txt] for reading\n"},
        {"-ref big.txt -t in.txt", 1, failure("in.txt"),
         "qcrun: [big.txt] exceeds 4096 characters. Taking 1st 4096.\nqcrun: failed to open [in.txt] for "
         "reading\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
}

// The other test compares the program with the same usageText it calls itself, so a changed
// wording would pass there; the literal texts here catch it.
TEST_F(Program, UsageTextAsItReads)
{
    const std::string text = usage();
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "usage: qcrun -ref reff -[a|e|r|s|t] seqf [-m fsst] [-c "
                                                   "fclue] [-w wvmf] [-l nch] [-ang] [-p] [-q] [-v] "
                                                   "[-o lnordr] [-R bgn end]\n");
    EXPECT_NE(text.find("\twhere [-l nch] requests that nch bases be aligned (default=900)\n"),
              std::string::npos);
    EXPECT_NE(text.find("\twhere [-o lnordr] gives the lane order (default is ACTG-)\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t<<<USES Corvex QK Base Caller, ver=03.00.08>>>\n"), std::string::npos);
}

// Stored bases are compared as they are: read start 1 and end 9999, no calling.
TEST_F(Program, StoredScfBasesAreComparedWithoutCalling)
{
    const std::string bases = randomBases(60, 3);
    // Four bases before the stored ones and two after make the alignment start at reference
    // position 4 counted from 0, printed as 5, and cover 60 positions up to 65.
    write("ref.txt", referenceLines("TTTT" + bases + "GG", 50));
    const std::vector<std::uint8_t> scf = scfFile(8, bases);
    write("t.scf", std::string(scf.begin(), scf.end()));
    ProgramRun r = run("-ref ref.txt -s t.scf");
    // A build without the SCF reader says so on standard error, and there is nothing to test then.
    if (r.err.find("failed to open SCF") != std::string::npos)
        GTEST_SKIP() << "built without the SCF reader";
    ASSERT_EQ(r.status, 0) << r.err;
    char head[128];
    // All four accuracy lengths are 60 because every stored base matches; 1 and 9999 stand in the
    // read range.
    std::snprintf(head, sizeof head, "t.scf    5   65 %s    1 9999   60   60    60    60    4 ",
                  bases.substr(0, 11).c_str());
    EXPECT_EQ(r.out.substr(0, std::strlen(head)), head);
    // Reference positions 4 to 63 fall in windows 0 to 6: 6, 10, 10, 10, 10, 10 and 4 matches.
    EXPECT_NE(r.out.find(" 4 6 0 10 0 10 0 10 0 10 0 10 0 4 0 0 0 "), std::string::npos) << r.out;

    // The quality listing: every position of the alignment, then status 1.
    r = run("-ref ref.txt -s t.scf -q");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 60);
    // The fixture's probability bytes: A 10, C 20, G 30, T 40.
    const std::string quality =
        std::to_string(10 * (1 + static_cast<int>(std::string("ACGT").find(bases[0]))));
    EXPECT_EQ(r.out.substr(0, 12), "\t 0 " + quality + ".00 1\n") << r.out.substr(0, 40);
}

// A synthetic good read of the plate writer, called afresh and aligned with its truth.
TEST_F(Program, CallsASyntheticReadAndMeasuresIt)
{
    ASSERT_EQ(testkit::runTool(std::string(SIMTRACES) + " --out '" + path("plate") + "' --count 1", nullptr),
              0);
    std::ifstream fasta(root / "plate" / "truth.fasta");
    std::string line, truth;
    // Skips the header of the first record; the loop then joins its lines up to the next header or
    // the end of the file.
    std::getline(fasta, line);
    while (std::getline(fasta, line) && line.rfind(">", 0) != 0)
        truth += line;
    // The first case asks for an L98 of at least 500, which a shorter truth could not give.
    ASSERT_GT(truth.size(), 500u);
    write("A01.ref", referenceLines(truth, 50));

    struct Case {
        const char* args;
        int minL98;
        int maxL98;
    };
    // The upper bounds follow the number of bases aligned: 900 by default, 300 with -l 300.
    const Case cases[] = {{"", 500, 900}, {" -l 300", 250, 300}};
    for (const Case& c : cases) {
        const ProgramRun r = run("-ref A01.ref -r plate/A01.rsd" + std::string(c.args));
        ASSERT_EQ(r.status, 0) << c.args << r.err;
        EXPECT_EQ(r.err, "") << c.args;
        // Without -v the report is a single line, so the fields can be read from the start of the
        // output.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        std::istringstream fields(r.out);
        std::string name, first;
        int a = 0, b = 0, bgnR = 0, endR = 0, l100 = 0, l995 = 0, l985 = 0, l98 = 0;
        fields >> name >> a >> b >> first >> bgnR >> endR >> l100 >> l995 >> l985 >> l98;
        EXPECT_EQ(name, "A01.rsd");
        EXPECT_EQ(first, truth.substr(0, 11)) << c.args;
        EXPECT_GE(l98, c.minL98) << c.args;
        EXPECT_LE(l98, c.maxL98) << c.args;
        // The printed start and end enclose the 98.5 per cent region, so they must differ by its
        // length.
        EXPECT_EQ(b - a, l985) << c.args;
        EXPECT_LT(bgnR, endR) << c.args;
    }

    // The batch caller's processed file holds the called bases: they are scored as they are.
    const auto settings = root / "basecall";
    // The folders come first, since copy_file does not create a missing one.
    std::filesystem::create_directories(settings);
    std::filesystem::create_directories(root / "registry");
    std::filesystem::copy_file(CALLPLUG_MODULE, settings / "callplug.so");
    // Lists the copied plug-in by name and makes it the default caller.
    write("basecall/basecall.ini", "[Base Callers]\nCallplug\tcallplug.so\n[Default]\nCallplug\n");
    // The hive under the folder named by CORVEX_ROOT points the batch caller to its settings and
    // to the folder where its results go.
    write("registry/HKLM.reg",
          "CORVEX REGISTRY HIVE 1\n[SOFTWARE\\Vantorel\\Corvex\\Base Calling]\n\"Path\"=\"" +
              settings.string() + "\"\n\"AnalyzedDataPath\"=\"" + path("calls") + "\"\n");
    // The exit status is not looked at; the check for A01.esd below decides. Input from /dev/null
    // means a prompt can't hold the test up, and the ASan option turns off leak reports in builds
    // that have them.
    testkit::runTool("ASAN_OPTIONS=detect_leaks=0 CORVEX_ROOT='" + root.path().string() + "' " +
                         BATCHCALL_PATH + " -ip '" + path("plate") +
                         "' -bc callplug.so -BO ACGT </dev/null >/dev/null 2>&1",
                     nullptr);
    ASSERT_TRUE(std::filesystem::exists(root / "calls" / "plate_M_ZQ1" / "A01.esd"));
    const ProgramRun r = run("-ref A01.ref -e calls/plate_M_ZQ1/A01.esd");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream fields(r.out);
    std::string name, first;
    int a = 0, b = 0, bgnR = 0, endR = 0, l100 = 0, l995 = 0, l985 = 0, l98 = 0;
    fields >> name >> a >> b >> first >> bgnR >> endR >> l100 >> l995 >> l985 >> l98;
    EXPECT_EQ(name, "A01.esd");
    // 1 and 9999 are the same range as for stored SCF bases, which shows that the bases were taken
    // from the file and not called again.
    EXPECT_EQ(bgnR, 1);
    EXPECT_EQ(endR, 9999);
    EXPECT_GE(l98, 500);
}
