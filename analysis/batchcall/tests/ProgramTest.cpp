// ProgramTest.cpp -- the program itself, run as a private copy: usage, start-up log, exit status,
// and whole batches through the recording plug-in.
#include "BatchFixture.h"

#include <batchcall/CapSampleFile.h>
#include <batchcall/CommandLine.h>
#include <batchcall/Messages.h>
#include <batchcall/TaggedLineFile.h>

#include <os/Module.h>
#include <testkit/ToolRunner.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace batchcall;

namespace {

class ProgramTest : public fixture::BatchTest {
protected:
    std::filesystem::path bin = root / "bin";
    std::string stdoutText;

    void SetUp() override
    {
        BatchTest::SetUp();
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(BATCHCALL_PATH, bin / "batchcall");
    }
    int run(const std::string& args)
    {
        const std::string command = "cd '" + root.path().string() + "' && TZ=UTC LC_ALL=C '" +
                                    (bin / "batchcall").string() + "' " + args + " </dev/null 2>/dev/null";
        return testkit::runTool(command, &stdoutText);
    }
    std::string startUpLog() { return testkit::readFile(bin / "BaseCallStartUp.log"); }
    void plate(const std::string& folder, std::vector<std::string> names)
    {
        for (const std::string& name : names) {
            ZQCapFileInfo h = fixture::rawHeader();
            h.numLines = 3000;
            fixture::writeSample(root / folder / name, h, 3000,
                                 fixture::ExtHeader().text("SAMPLE NAME", "S").bytes());
        }
    }
};

TEST_F(ProgramTest, UsagePrintsEveryHelpTextWithoutWaiting)
{
    EXPECT_EQ(run("-H"), 0);
    std::string expected = std::string(kUsageHeading) + kUsageExample;
    for (const char* help : kHelpTexts)
        expected += help;
    expected += "press any key";
    EXPECT_EQ(stdoutText.substr(0, expected.size()), expected);
    EXPECT_EQ(startUpLog().substr(0, 23), "Starting Batchcall.exe\n");
}

// -H is read in its turn like any switch, after the settings: without an installation the run
// ends with message 4 (naming the path the registry gave, here none) and prints no usage. The
// usual --help needs nothing and prints the usage alone.
TEST_F(ProgramTest, HelpIsASwitchOfTheRunAndDashDashHelpNeedsNoInstallation)
{
    os::Registry::deleteValue(fixture::kSettingsKey, "Path");
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(stdoutText, UsageText());
    EXPECT_EQ(run("-H"), 1);
    EXPECT_EQ(stdoutText, "");
    EXPECT_NE(startUpLog().find(FormatMessage(kMsgNoSettings, {""})), std::string::npos) << startUpLog();
}

TEST_F(ProgramTest, UnattendedRunWithoutADllEndsWithMessageNine)
{
    EXPECT_EQ(run("-e -if x.rsd"), 1);
    const std::string nine = MessageText(kMsgNeedDll);
    EXPECT_EQ(stdoutText, nine);
    EXPECT_EQ(startUpLog(),
              "Starting Batchcall.exe\n" + (bin / "batchcall").string() + "\n-e\n-if\nx.rsd\n" + nine);
}

TEST_F(ProgramTest, ABaseCallerLineInKeyValueFormIsASyntaxError)
{
    writeIni("[Base Callers]\nCallplug=fakeplug.so\n");
    EXPECT_EQ(run("-BC fakeplug.so"), 1);
    EXPECT_NE(stdoutText.find(
                  FormatMessage(kMsgSyntaxError, {(settings / "basecall.ini").string(), "Base Callers"})),
              std::string::npos)
        << stdoutText;
}

// The run-control program's installation spells the shared settings file BaseCall.ini; a plate
// is base-called with it as with basecall.ini, and without either the program fails.
TEST_F(ProgramTest, TheSettingsFileIsFoundWhateverTheCaseOfItsName)
{
    plate("run/p1", {"A01.rsd"});
    std::filesystem::rename(settings / "basecall.ini", settings / "BaseCall.ini");
    EXPECT_EQ(run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 0) << stdoutText;
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));

    std::filesystem::remove(settings / "BaseCall.ini");
    EXPECT_EQ(run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 1);
}

TEST_F(ProgramTest, BasecallsAPlateAndReportsUnreadableSingleFiles)
{
    plate("run/p1", {"A01.rsd", "B01.rsd"});
    testkit::writeFile(root / "run/bad.rsd", "not a sample file");
    const std::string p1 = (root / "run/p1").string();
    EXPECT_EQ(run("-ip " + p1 + " -bc fakeplug.so"), 0) << stdoutText;
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/B01.esd"));
    // A plate sample that cannot be read is skipped, and the run says so in its status.
    plate("run/p2", {"A01.rsd"});
    testkit::writeFile(root / "run/p2/B01.rsd", "not a sample file");
    EXPECT_EQ(run("-ip " + (root / "run/p2").string() + " -bc fakeplug.so"), 1);
    EXPECT_TRUE(std::filesystem::exists(output / "p2_M_ZQ1/A01.esd"));

    // A file that cannot be read makes the run fail, even with a good one after it.
    EXPECT_EQ(run("-E -BC fakeplug.so -IF " + (root / "run/bad.rsd").string() + " " + p1 + "/A01.rsd"), 1);
    EXPECT_NE(testkit::readFile(root / "run/basecall.log")
                  .find(FormatMessage(kMsgSkipped, {(root / "run/bad.rsd").string()})),
              std::string::npos);
    // Under -E a plug-in that does not load sets nothing up.
    EXPECT_EQ(run("-E -BC fakeplugbad.so -IF " + p1 + "/A01.rsd"), 1);
    EXPECT_NE(startUpLog().find(FormatMessage(kMsgCannotLoad, {"fakeplugbad.so"})), std::string::npos);
}

// Words before the first switch belong to none and are dropped, and a run without a switch, on a
// sound installation, has nothing to do and succeeds. A word written as a switch that is none is
// named on a warning line wherever it stands: a mistyped switch must not pass unseen.
TEST_F(ProgramTest, WordsBeforeTheFirstSwitchAreDroppedAndMistypedSwitchesNamed)
{
    const auto runWithErrors = [&](const std::string& args, std::string& err) {
        const std::string command = "cd '" + root.path().string() + "' && '" + (bin / "batchcall").string() +
                                    "' " + args + " </dev/null 2>&1 >/dev/null";
        return testkit::runTool(command, &err);
    };
    std::string err;
    EXPECT_EQ(runWithErrors("", err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(startUpLog(), "Starting Batchcall.exe\n" + (bin / "batchcall").string() + "\n");
    EXPECT_EQ(runWithErrors("word -zz", err), 0);
    EXPECT_EQ(err, "batchcall: warning: -zz is not a switch: ignored\n");
    EXPECT_EQ(runWithErrors("-RAW_TXT \"$(printf '\\055z\\033z')\"", err), 0);
    EXPECT_EQ(err, "batchcall: warning: -z\\ez is not a switch: ignored\n");
}

// Every way a run can fail to do its work says so: a plate folder that is not there, an output
// folder that cannot be written.
TEST_F(ProgramTest, ARunThatCannotDoItsWorkSaysWhyAndFails)
{
    plate("run/p1", {"A01.rsd"});

    const std::string missing = (root / "run/nowhere").string();
    EXPECT_EQ(run("-ip " + missing + " -bc fakeplug.so"), 1);
    EXPECT_NE(stdoutText.find(FormatMessage(kMsgPathMissing, {missing})), std::string::npos) << stdoutText;
    EXPECT_FALSE(std::filesystem::exists(output / "nowhere_M_ZQ1"));

    // An output folder that cannot be made for another reason than a missing parent (here a file
    // in the parent's place) gives no message of its own: its free space cannot be learnt, so the
    // disk-space question comes, and its answer No (nobody at a terminal) stops the run.
    testkit::writeFile(root / "blocked", "a file where the output folder would be");
    const std::string blocked = (root / "blocked").string() + "/out";
    EXPECT_EQ(run("-od " + blocked + " -ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 1);
    EXPECT_NE(startUpLog().find(MessageText(kMsgDiskSpace)), std::string::npos) << startUpLog();
    EXPECT_EQ(stdoutText.find(FormatMessage(kMsgPathMissing, {blocked})), std::string::npos) << stdoutText;
    std::filesystem::create_directories(root / "full");
    testkit::writeFile(root / "full/p1_M_ZQ1", "a file where the plate output folder would be");
    EXPECT_EQ(
        run("-od " + (root / "full").string() + " -ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 1)
        << stdoutText;
}

// A plug-in cut short (a copy broken off inside its code) would fault inside the loader: it is
// refused before loading, with the reason, and the run fails.
TEST_F(ProgramTest, APluginCutShortIsRefusedBeforeLoading)
{
    plate("run/p1", {"A01.rsd"});
    // The test build's plug-in carries its debug information after its code: half of it can still
    // hold every loaded byte, its first 16 KB cannot.
    const std::string whole = testkit::readFile(settings / "fakeplug.so");
    ASSERT_GT(whole.size(), 32768u);
    testkit::writeFile(settings / "cutplug.so", whole.substr(0, 16384));
    writeIni("[Base Callers]\nCut\tcutplug.so\n[Default]\nCut\n");
    const std::string p1 = (root / "run/p1").string();
    for (const std::string& switches :
         {"-ip " + p1 + " -bc cutplug.so", "-E -BC cutplug.so -IF " + p1 + "/A01.rsd"}) {
        SCOPED_TRACE(switches);
        EXPECT_EQ(run(switches), 1) << stdoutText;
        EXPECT_NE(stdoutText.find("Cannot load cutplug.so: the file is cut short\r\n"), std::string::npos)
            << stdoutText;
        EXPECT_FALSE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
    }
}

// A plug-in of full length whose code past its first page is zeroed passes the layout check but
// would crash the loader; a FIFO in its place would never be read to the end. Both are refused
// with the reason and the run fails.
TEST_F(ProgramTest, ADamagedPluginOrAFifoIsRefusedWithoutStoppingTheProgram)
{
    plate("run/p1", {"A01.rsd"});
    const std::string whole = testkit::readFile(settings / "fakeplug.so");
    ASSERT_GT(whole.size(), 8192u);
    testkit::writeFile(settings / "zeroplug.so",
                       whole.substr(0, 4096) + std::string(whole.size() - 4096, '\0'));
    ASSERT_EQ(::mkfifo((settings / "fifoplug.so").c_str(), 0600), 0);
    writeIni("[Base Callers]\nZero\tzeroplug.so\nFifo\tfifoplug.so\n[Default]\nZero\n");
    const std::string p1 = (root / "run/p1").string();
    struct Case {
        const char* plugin;
        const char* reason;
    };
    for (const Case& k :
         {Case{"zeroplug.so", os::kModuleCrashesLoader}, Case{"fifoplug.so", os::kModuleNotRegular}}) {
        for (const std::string& switches : {"-ip " + p1 + " -bc " + k.plugin,
                                            "-E -BC " + std::string(k.plugin) + " -IF " + p1 + "/A01.rsd"}) {
            SCOPED_TRACE(switches);
            EXPECT_EQ(run(switches), 1) << stdoutText;
            EXPECT_NE(stdoutText.find("Cannot load " + std::string(k.plugin) + ": " + k.reason + "\r\n"),
                      std::string::npos)
                << stdoutText;
            EXPECT_FALSE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
        }
    }
}

// What a user may name by mistake, or a folder may hold: each row ends with its status and a line
// that says what happened, and none waits on a FIFO.
TEST_F(ProgramTest, OddInputsAndOutputsAreRefusedOrNamedAndTheRunSaysSo)
{
    const std::filesystem::path work = root.path();
    const std::string esc = "\x1b", umlaut = "\xc3\x84";
    plate("run/p1", {"A01.rsd"});
    plate("run/p" + esc + "1", {"A01.rsd"});
    plate("run/p2", {"A01.rsd", umlaut + "01.rsd", "B\n01.rsd", "C" + esc + "01.rsd"});
    std::filesystem::create_directories(work / "run/empty");
    std::filesystem::create_directories(work / "run/fifos");
    std::filesystem::create_directories(work / "folder.rsd");
    testkit::writeFile(work / "empty.rsd", "");
    for (const char* fifo : {"fifo.rsd", "fed.rsd", "fifo.seq", "run/fifos/A01.rsd"})
        ASSERT_EQ(::mkfifo((work / fifo).c_str(), 0600), 0);
    // A writer that keeps its end open and has written: a reader would take the bytes and wait.
    const int writer = ::open((work / "fed.rsd").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "ESD1", 4), 4);

    struct Row {
        std::string args; ///< @ is the work folder; "> FILE" may follow
        int status;
        std::string line; ///< on standard output or standard error
    };
    const std::string bc = " -bc fakeplug.so";
    const std::vector<Row> rows = {
        {"-if @/folder.rsd" + bc, 1, FormatMessage(kMsgSkipped, {"@/folder.rsd"})},
        {"-if @/fifo.rsd" + bc, 1, FormatMessage(kMsgSkipped, {"@/fifo.rsd"})},
        {"-if @/fed.rsd" + bc, 1, FormatMessage(kMsgSkipped, {"@/fed.rsd"})},
        {"-if @/empty.rsd" + bc, 1, FormatMessage(kMsgSkipped, {"@/empty.rsd"})},
        {"-ip @/run/fifos" + bc, 1, FormatMessage(kMsgSkipped, {"@/run/fifos/A01.rsd"})},
        // An empty plate is processed as one with nothing in it: nothing is said and the run succeeds.
        {"-ip @/run/empty" + bc, 0, ""},
        // The names: letters beyond ASCII are names like any; a line break or an escape would reach
        // the output names and the logs, so such a sample is not taken, and its name is escaped.
        {"-ip @/run/p2" + bc, 1, "@/run/p2/B\\n01.rsd\r\nThe file name holds control characters."},
        {"-ip @/run/p2" + bc, 1, FormatMessage(kMsgSkipped, {"@/run/p2/C" + esc + "01.rsd"})},
        {"-ip '@/run/p" + esc + "1'" + bc, 1,
         "@/run/p\\e1: the folder name holds control characters; the plate is not processed"},
        {"-if '@/run/p" + esc + "1/A01.rsd'" + bc, 1,
         "@/run/p\\e1/A01.rsd\r\nThe folder name holds control characters."},
        {"-H > /dev/full", 1, "batchcall: cannot write the standard output: "},
        {"-ip @/run/p1" + bc + " > /dev/full", 1, "batchcall: cannot write the standard output: "},
        // -FA empties only a file: a device, a FIFO or a folder is left and refused when written,
        // with the reason on a line of its own.
        {"-ip @/run/p1" + bc + " -FA /dev/full", 1, "cannot open file /dev/full for writing \r\n"},
        {"-ip @/run/p1" + bc + " -FA_ /dev/full", 1, "batchcall: /dev/full: is not a regular file\n"},
        {"-ip @/run/p1" + bc + " -FA_ @/fifo.seq", 1, "cannot open file @/fifo.seq for writing \r\n"},
        {"-ip @/run/p1" + bc + " -FA @/folder.rsd", 1, "batchcall: @/folder.rsd: is a folder\n"},
    };
    const auto expand = [&](std::string text) {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
            text.replace(at, 1, work.string());
            at += work.string().size() - 1;
        }
        return text;
    };
    for (const Row& row : rows) {
        const std::string args = expand(row.args);
        SCOPED_TRACE(args);
        const std::string command = "cd '" + work.string() + "' && timeout 60 '" +
                                    (bin / "batchcall").string() + "' 2>&1 " + args + " </dev/null";
        std::string output;
        EXPECT_EQ(testkit::runTool(command, &output), row.status) << output;
        if (row.line.empty())
            EXPECT_EQ(output.find_first_not_of("\r\n"), std::string::npos) << output;
        else
            EXPECT_NE(output.find(expand(row.line)), std::string::npos) << output;
    }
    ::close(writer);
    EXPECT_TRUE(std::filesystem::exists(output / "p2_M_ZQ1" / (umlaut + "01.esd")));
    EXPECT_FALSE(std::filesystem::exists(output / "p2_M_ZQ1/B\n01.esd"));
    EXPECT_FALSE(std::filesystem::exists(output / ("p" + esc + "1_M_ZQ1")));
    EXPECT_TRUE(std::filesystem::is_fifo(work / "fifo.seq"));
    EXPECT_TRUE(std::filesystem::is_directory(work / "folder.rsd"));
}

// The base order -BO gives goes to the plug-in as typed. -FA empties its file while the command
// line is read, so a run that writes no record into it (its one sample fails) leaves no record of
// an earlier run there.
TEST_F(ProgramTest, TheBaseOrderGoesAsTypedAndFastaEmptiesItsFileAtTheStart)
{
    plate("run/p1", {"A01.rsd"});
    const std::filesystem::path seq = root / "out.seq";
    testkit::writeFile(seq, ">an earlier run's record\t4\tCorvex\r\nACGT\r\n");
    ::setenv("FAKEPLUG_FAIL_AT", "3", 1);
    run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so -bo tgca -FA " + seq.string());
    EXPECT_FALSE(std::filesystem::exists(seq)) << testkit::readFile(seq);
    const std::vector<std::string> recorded = calls();
    EXPECT_NE(std::find_if(recorded.begin(), recorded.end(),
                           [](const std::string& call) {
                               return call.starts_with("SetRawData(") && call.ends_with(", tgca)");
                           }),
              recorded.end());
}

// A plate run again with -FAP finds its processed files and exports them again: the records follow
// the first run's in the plate's FASTA file, and log.xml lists the file once for every record.
TEST_F(ProgramTest, ARunAgainAppendsItsRecordsAndLogXmlListsEachOne)
{
    plate("run/p1", {"A01.rsd", "B01.rsd"});
    const std::string args = "-ip " + (root / "run/p1").string() + " -bc fakeplug.so -FAP";
    ASSERT_EQ(run(args), 0) << stdoutText;
    const std::filesystem::path seq = output / "p1_M_ZQ1/FASTA/p1_M_ZQ1.seq";
    const std::string once = testkit::readFile(seq);
    ASSERT_EQ(std::count(once.begin(), once.end(), '>'), 2) << once;
    ASSERT_EQ(run(args), 0) << stdoutText;
    EXPECT_EQ(testkit::readFile(seq), once + once);
    const CHtmlFile log((root / "run/p1/log.xml").string());
    EXPECT_EQ(log.entries()[CHtmlFile::kFasta].lines,
              (std::vector<std::vector<std::string>>(4, {seq.string()})));
    EXPECT_EQ(log.entries()[CHtmlFile::kEsd].lines.size(), 2u);
}

// A folder whose basecall.log cannot be opened keeps the run silent, on the console too; one whose
// log.xml cannot be opened loses that list and nothing else: the run succeeds.
TEST_F(ProgramTest, LogsThatCannotBeOpenedAreSilentAndFailNothing)
{
    plate("run/p1", {"A01.rsd"});
    std::filesystem::create_directories(root / "run/p1/basecall.log");
    std::filesystem::create_directories(root / "run/p1/log.xml");
    EXPECT_EQ(run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so -FAP"), 0) << stdoutText;
    EXPECT_EQ(stdoutText, "");
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/FASTA/p1_M_ZQ1.seq"));
}

// A path with a line break in the output folder reaches the FASTA title escaped: the record keeps
// its title line, its sequence lines and nothing else.
TEST_F(ProgramTest, AFastaTitleIsOneLineWhateverThePathHolds)
{
    plate("run/p1", {"A01.rsd"});
    const std::string odd = (root / "o\nut").string();
    EXPECT_EQ(run("-od \"$(printf '" + (root / "o\\nut").string() + "')\" -ip " + (root / "run/p1").string() +
                  " -bc fakeplug.so -FA_ " + (root / "all.seq").string()),
              0)
        << stdoutText;
    const std::string fasta = testkit::readFile(root / "all.seq");
    const std::string title = ">" + (root / "o\\nut").string() + "/p1_M_ZQ1/A01.esd\t";
    EXPECT_EQ(fasta.substr(0, title.size()), title) << fasta;
    EXPECT_EQ(std::count(fasta.begin(), fasta.end(), '>'), 1) << fasta;
    EXPECT_EQ(fasta.find('\n'), fasta.find("\r\n") + 1) << fasta; // the title ends at its own end of line
    EXPECT_TRUE(std::filesystem::exists(odd + "/p1_M_ZQ1/A01.esd"));
}

// A processed file left in the output folder is exported as it stands, without base calling it
// again. One whose good region or processing range claims more than it holds (damaged, or written
// by another program) is exported within the bases and scans it has: the run neither exhausts the
// memory nor computes past its numbers.
TEST_F(ProgramTest, AProcessedFileClaimingMoreThanItHoldsIsExportedWithinWhatItHolds)
{
    plate("run/p1", {"A01.rsd"});
    const std::string p1 = (root / "run/p1").string();
    const std::filesystem::path processed = output / "p1_M_ZQ1/A01.esd";
    // Twelve bases inside the processed trace (scans 2312 to 2999).
    ::setenv("FAKEPLUG_LOCATIONS", "2400,2410,2420,2430,2440,2450,2460,2470,2480,2490,2500,2510", 1);
    ASSERT_EQ(run("-ip " + p1 + " -bc fakeplug.so"), 0) << stdoutText;
    const std::vector<std::uint8_t> written = fixture::readBytes(processed);

    // -1 leaves a value as the file holds it. A window that ends before it starts holds no scans
    // (a processing range backwards, or bases past the 32-bit scans): the SCF file, which needs
    // some, is then reported as not written.
    struct Claim {
        const char* what;
        std::int32_t startGood, endGood, startProcessing, endProcessing, peaks;
        int status[2]; ///< over the whole list, and with -GOOD_SEQ
    };
    const Claim claims[] = {
        {"a good region past the last base", 0, 2000000000, -1, -1, -1, {0, 0}},
        {"a good region before the first base", -2000000000, 5, -1, -1, -1, {0, 0}},
        {"a good region spanning every integer", INT32_MIN, INT32_MAX, -1, -1, -1, {0, 0}},
        {"a processing end far past the scans", -1, -1, 2312, 2000000000, -1, {0, 0}},
        {"bases at the end of the 32-bit range", -1, -1, -1, -1, INT32_MAX, {0, 1}},
        {"a processing start read as unsigned", -1, -1, -1, 100, -1, {1, 1}},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.what);
        testkit::writeFile(processed, std::string(written.begin(), written.end()));
        {
            CapSampleFile file;
            ASSERT_EQ(file.Open(processed.string(), false, false), 0);
            SampleRecord r;
            ASSERT_EQ(file.ReadRecord(r), 0);
            if (c.startGood != -1 || c.endGood != -1) {
                r.analysis.startGoodSequence = c.startGood;
                r.analysis.endGoodSequence = c.endGood;
            }
            if (c.startProcessing != -1 || c.endProcessing != -1) {
                r.analysis.startTraceProcessing = c.startProcessing;
                r.analysis.endTraceProcessing = c.endProcessing;
            }
            if (c.peaks != -1)
                r.analysis.peakPositions.assign(r.analysis.peakPositions.size(), c.peaks);
            ASSERT_EQ(file.SetRecord(r), 0);
            ASSERT_EQ(file.Close(), 0);
        }
        for (const int good : {0, 1}) {
            const std::string region = good ? " -GOOD_SEQ" : "";
            SCOPED_TRACE(region);
            std::filesystem::remove(root / "all.seq");
            const std::string command =
                "cd '" + root.path().string() +
                "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:max_allocation_size_mb=512\" timeout 120 '" +
                (bin / "batchcall").string() + "' -ip " + p1 + " -bc fakeplug.so -SCF -ABD -PROC_TXT -FA_ " +
                (root / "all.seq").string() + region + " </dev/null 2>&1";
            EXPECT_EQ(testkit::runTool(command, &stdoutText), c.status[good]) << stdoutText;
            if (c.status[good] != 0) {
                const std::string scf = (output / "p1_M_ZQ1/SCF/A01.scf").string();
                EXPECT_NE(stdoutText.find("batchcall: " + scf + ": "), std::string::npos) << stdoutText;
            }
            EXPECT_NE(stdoutText.find(FormatMessage(kMsgAlreadyProcessed, {processed.string()})),
                      std::string::npos)
                << stdoutText;
            // Never more letters than the file holds bases (12 from the recording plug-in).
            const std::string fasta = testkit::readFile(root / "all.seq");
            const std::size_t tab = fasta.find('\t');
            ASSERT_NE(tab, std::string::npos) << fasta;
            EXPECT_LE(std::stoi(fasta.substr(tab + 1)), 12) << fasta;
        }
    }
}

class DiskSpaceTest : public fixture::BatchTest { };

TEST_F(DiskSpaceTest, AsksOnlyWhenTheSpaceIsShort)
{
    auto c = context();
    std::optional<std::uint64_t> free;
    c->freeSpace = [&](const std::string&) { return free; };
    free = kDiskReserve + 12 * kBytesPerFile;
    EXPECT_EQ(c->CheckDiskSpace(12), 1);
    EXPECT_TRUE(boxes.empty());
    free = *free - 1;
    EXPECT_EQ(c->CheckDiskSpace(12), 0); // the recorded box answers No
    free.reset();
    EXPECT_EQ(c->CheckDiskSpace(0), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, MessageText(kMsgDiskSpace))));
}

TEST_F(DiskSpaceTest, SwitchesOrderTheOperations)
{
    auto c = std::make_unique<BatchContext>(true);
    c->startUpLog = (root / "BaseCallStartUp.log").string();
    c->canWaitForKey = [] { return false; };
    const char* argv[] = {"batchcall", "-SCF", "-BC", "fakeplug.so", "-ABD",
                          "-bo",       "tgca", "-OD", output.c_str()};
    c->RunFromCommandLine(9, argv);
    ASSERT_TRUE(c->manager);
    EXPECT_EQ(c->manager->operations, (std::vector<std::string>{"-BC", "-SCF", "-ABD"}));
    EXPECT_EQ(c->manager->GetBaseOrder(), "tgca"); // as typed
    EXPECT_EQ(c->manager->overrideBaseOrder, 1);

    auto d = std::make_unique<BatchContext>(true);
    d->startUpLog = c->startUpLog;
    const char* argv2[] = {"batchcall", "-RAW_TXT", "-BO", "AACG", "-FAP", "-OD", output.c_str()};
    d->RunFromCommandLine(7, argv2);
    EXPECT_EQ(d->manager->operations, (std::vector<std::string>{"-RAW_TXT", "-BC", "-FAP"}));
    EXPECT_EQ(d->manager->GetBaseOrder(), "AACG"); // any four characters
}

TEST_F(DiskSpaceTest, OutputFolderRules)
{
    auto c = context();
    const std::string missing = (root / "no/such").string();
    EXPECT_EQ(c->SetOutputFolder(missing), 0);
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgPathMissing, {missing}));
    // Only a missing parent fails: a file in the folder's place is met by the first write there.
    testkit::writeFile(root / "afile", "x");
    boxes.clear();
    EXPECT_EQ(c->EnsureFolder((root / "afile").string()), 1);
    EXPECT_TRUE(boxes.empty());
    // A default output folder that cannot be made falls back to the installation's.
    os::Registry::setString(fixture::kSettingsKey, "AnalyzedDataPath", missing);
    os::Registry::setString(fixture::kSettingsKey, "CorvexDir", root.path().string());
    EXPECT_EQ(c->UseDefaultOutputFolder(), 1);
    EXPECT_EQ(c->outputFolder, root.path().string() + "/AnalyzedData");
    os::Registry::deleteValue(fixture::kSettingsKey, "Path");
    EXPECT_EQ(c->ReadSettings(), 0);
    EXPECT_EQ(boxes.back(), "Cannot locate    file \r\n");
}

} // namespace
