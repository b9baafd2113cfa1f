// ScsidiagTest.cpp -- the console without a terminal: options, start-up, the command loop and the
// commands, keys given as text, against the simulated instrument in this process or a fake target.
#include <scsidiag/ResultCode.h>
#include <scsidiag/Scsidiag.h>

#include <os/Clock.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <siminstrument/EscInstrument.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "FakeTarget.h"

using namespace scsidiag;
using namespace scsidiagtest;
namespace fs = std::filesystem;

namespace {

// Runs the diagnostic program on scripted keys and compares its printed text, exit status,
// settings, files and sent packets with what is expected. A test chooses a target, passes it to
// make, which builds a console and a program around it, and then starts the program through run or
// loop, or calls one of its steps directly. run goes through the whole start-up, search for the
// instrument included. loop opens the port itself and runs only commands, so tests that use it set
// settings().target first. Settings and target state carry over between loop calls on one program,
// so their order within a test matters.
const char* const kKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex";

// Counts matches that do not overlap, because each search resumes after the whole of the last
// match. The text looked for must not be empty: the position would then never advance and the loop
// would not end.
std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The program is declared after the console and the instrument, so it is destroyed before them and
// never outlives the objects it was built over.
class Diag : public ::testing::Test {
protected:
    void SetUp() override { os::setClock(&clock); }
    // The clock is a member of the fixture, so it has to be withdrawn here, before the fixture and
    // the clock with it are destroyed.
    void TearDown() override { os::setClock(nullptr); }

    /// The program over `target`, keys from `keys`.
    void make(scsi::Target& target, const std::string& keys = {})
    {
        // Console and program are both replaced, so a second make in the same test starts with no
        // earlier output and with default settings.
        console = std::make_unique<ScriptConsole>(keys);
        // Only port 0 exists; a null port for a higher number is how the search learns that there
        // are no more. The target is captured by reference and must stay alive as long as the
        // program uses it.
        program = std::make_unique<Scsidiag>(*console, [&target](int port) -> std::unique_ptr<scsi::Port> {
            return port == 0 ? scsi::makeInProcessPort(target) : nullptr;
        });
    }
    /// The whole program; its status.
    int run(std::vector<std::string> args = {}, std::string self = "/opt/corvex/bin/scsidiag")
    {
        // The default path has two folders above the program, which gives /opt/corvex as the
        // installation folder when the registry offers none.
        return program->run(args, self);
    }
    /// Commands from the loop (the program's port open on target 4).
    std::string loop(const std::string& keys)
    {
        console->feed(keys);
        // The whole program would open the port during its search for the instrument. That search
        // is skipped here, so the port has to be opened before the first command.
        program->layer().openPort();
        try {
            // Most key scripts hold no exit command, so the loop may end by returning or by
            // throwing ProgramEnd. Both count as a normal end, and the output so far is handed
            // back.
            program->commandLoop();
        } catch (const ProgramEnd&) { }
        return console->take();
    }
    siminstrument::EscInstrument& escsim(bool monitor = false)
    {
        siminstrument::EscConfig c;
        c.content.lines = 50;
        c.bootMonitor = monitor;
        // This destroys the previous instrument, so a program made over that one must not be used
        // again: call make after escsim.
        instrument = std::make_unique<siminstrument::EscInstrument>(c);
        return *instrument;
    }

    testkit::TempRoot root;
    os::ScaledClock clock{0.001};
    std::unique_ptr<siminstrument::EscInstrument> instrument;
    std::unique_ptr<ScriptConsole> console;
    std::unique_ptr<Scsidiag> program;
};

} // namespace

TEST_F(Diag, Options)
{
    FakeTarget target;
    struct Case {
        std::vector<std::string> args;
        int status; // -100: the program goes on
        std::string text;
    };
    // One character more than is kept: of the 80 given, the expected text holds 79.
    const std::string eighty(80, 'p');
    // The texts are searched for within the output, so the third case checks only the last of its
    // two timeouts and that the word without a dash does not stop the parsing. A bare -t reads as
    // 0. Asking for help with -? ends with status 1 just as an invalid option does.
    const Case cases[] = {
        {{"-f" + eighty}, -100, "Download path= " + eighty.substr(0, 79) + "\n"},
        {{"-t"}, -100, "SCSI timeout = 0\n"},
        {{"/T 35x", "ignored", "-t7"}, -100, "SCSI timeout = 7\n"},
        {{"-d"}, -100, "Download files and wait for result file.\n"},
        {{"-x"}, 1, "Option -x invalid\n" + std::string(kUsage)},
        {{"-?"}, 1, kUsage},
        {{"--help"}, 1, "Option --help invalid\n" + std::string(kUsage)}, // "-" is its letter
    };
    for (const Case& c : cases) {
        make(target);
        // The value stays at -100 only if parseOptions returns; a ProgramEnd overwrites it with
        // the real status.
        int status = -100;
        try {
            program->parseOptions(c.args);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
        EXPECT_EQ(status, c.status) << c.args.front();
        EXPECT_NE(console->output().find(c.text), std::string::npos) << console->output();
    }
    make(target);
    // Three options in one call check that a later one does not reset an earlier one.
    program->parseOptions(std::vector<std::string>{"-s7", "-m", "-p"});
    EXPECT_EQ(program->settings().installLimit, 7u);
    EXPECT_TRUE(program->settings().modelNumber && program->settings().pcbTest);
}

TEST_F(Diag, InstallationFromTheRegistryOrTheProgramsFolder)
{
    FakeTarget target;
    make(target);
    // The last two parts of the path are dropped: /opt/corvex/bin/scsidiag gives /opt/corvex, and
    // the list's default name is added below its Firmware folder.
    program->locateInstallation("/opt/corvex/bin/scsidiag");
    EXPECT_EQ(program->settings().downloadList, "/opt/corvex/Firmware/ESConfig.txt");
    EXPECT_NE(
        console->output().find("Warning!  Corvexdir path registry info not found.  Use local dir.\n"
                               "Local path is /opt/corvex/bin/scsidiag.\n"
                               "Corvexdir path is set to /opt/corvex.\n INTERACTIVE NT SCSI HOST DRIVER    "),
        std::string::npos)
        << console->output();

    make(target);
    // A path with a single separator has no second folder level to drop, so the failure is printed
    // and the path itself stays as the installation folder.
    program->locateInstallation("/scsidiag");
    EXPECT_NE(console->output().find("Failed creating local dir.\n"), std::string::npos);
    EXPECT_EQ(program->settings().installDir, "/scsidiag");

    make(target);
    // With no path of its own and no registry values there is nothing to derive a folder from, and
    // the program ends.
    EXPECT_THROW(program->locateInstallation(""), ProgramEnd);

    // An empty ConfigFile makes the registry count for nothing.
    ASSERT_TRUE(os::Registry::setString(kKey, "CorvexDir", "c:\\corvex"));
    ASSERT_TRUE(os::Registry::setString(kKey, "ConfigFile", ""));
    make(target);
    program->locateInstallation("/opt/corvex/bin/scsidiag");
    EXPECT_EQ(program->settings().installDir, "/opt/corvex");

    // Two long values make a long path, whole.
    const std::string dir(255, 'd'), file(255, 'f');
    // The stored folder is 259 characters long and only its first 255 are used, so "tail" must
    // vanish. The joined path is 255 + 10 + 255 = 520 characters and must not be cut again.
    ASSERT_TRUE(os::Registry::setString(kKey, "CorvexDir", dir + "tail"));
    ASSERT_TRUE(os::Registry::setString(kKey, "ConfigFile", file));
    make(target);
    program->locateInstallation("/opt/corvex/bin/scsidiag");
    EXPECT_EQ(program->settings().downloadList, dir + "\\Firmware\\" + file);
    EXPECT_NE(console->output().find("find Corvexdir path registry: " + dir + ".\n"), std::string::npos);

    // The banner ends with the build's date and time as the compiler stamps them.
    console = std::make_unique<ScriptConsole>();
    // locateInstallation needs no port, so the factory may return null. A fixed Build makes the
    // banner's ending predictable.
    program = std::make_unique<Scsidiag>(
        *console, [](int) { return nullptr; }, Build{"Dec 22 2000", "14:03:54"});
    program->locateInstallation("/opt/corvex/bin/scsidiag");
    EXPECT_NE(console->output().find(" INTERACTIVE NT SCSI HOST DRIVER    Dec 22 2000  14:03:54\n"),
              std::string::npos)
        << console->output();
    const Build stamp;
    // The compiler pads a day below 10 with a space instead of a zero, as in "Dec  2 2000", which
    // is why the first place of the day may be blank.
    EXPECT_TRUE(std::regex_match(stamp.date, std::regex("[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}"))) << stamp.date;
    EXPECT_TRUE(std::regex_match(stamp.time, std::regex("[0-2][0-9]:[0-5][0-9]:[0-6][0-9]"))) << stamp.time;
}

TEST_F(Diag, FindingTheInstrument)
{
    // No port served: status 4.
    FakeTarget target;
    console = std::make_unique<ScriptConsole>();
    // Even port 0 is refused here, so the search fails before any device has been listed.
    program = std::make_unique<Scsidiag>(*console, [](int) { return nullptr; });
    EXPECT_EQ(run(), 4);
    EXPECT_NE(console->output().find("\n SCSI open fail\n"), std::string::npos);

    // Only another device: the message, then the next port, which nothing serves.
    target.devices = {{2, 0, true, inquiryData("OTHERDEVDISK")}};
    make(target, "x");
    // Port 0 opens but holds no matching device, so the search moves on to port 1, gets null and
    // ends with the same status as when no port opens at all.
    EXPECT_EQ(run(), 4);
    EXPECT_NE(console->output().find("SCSI Bus Number: 0\n  ID  Inquiry Info\n --- -----------------------\n"
                                     "   2 OTHERDEVDISK"),
              std::string::npos);
    EXPECT_NE(console->output().find("\nNo Vantorel Instruments found\n"), std::string::npos);

    // A first record with target id 8 or more lists nothing.
    target.devices = {{9, 0, true, inquiryData("QVTX")}};
    make(target, "x");
    EXPECT_EQ(run(), 4);
    EXPECT_NE(console->output().find(" NO DEVICES FOUND ON THIS BUS"), std::string::npos);

    // Two instruments: the last one listed is taken.
    target.devices = {{3, 0, true, inquiryData("QVTX    A")}, {5, 0, true, inquiryData("QVTX    B")}};
    make(target, "x");
    // Called directly instead of through run, so that the chosen id can be read before any
    // download or command follows. Ids 3 and 5 both match, and 5 is kept.
    program->findInstrument();
    EXPECT_EQ(program->settings().target, 5u);
}

TEST_F(Diag, SilentInstrumentEndsWithThree)
{
    siminstrument::EscConfig c;
    c.content.lines = 50;
    // The parsed fault is dereferenced without a check, so the name must be one the simulator
    // knows.
    c.faults.push_back(*siminstrument::parseEscFault("mute-inquiry", nullptr));
    siminstrument::EscInstrument silent(c);
    make(silent, "x");
    EXPECT_EQ(run(), 3);
    const std::string& out = console->output();
    EXPECT_NE(out.find("\nWaiting for instrument to Boot up. (maximum 1 minute wait).\n"), std::string::npos);
    // The 60 second line must appear and the 65 second line must not, which pins the end of the
    // wait to the announced maximum of one minute.
    EXPECT_NE(out.find("\rElapsed time =   60 seconds"), std::string::npos);
    EXPECT_EQ(out.find("\rElapsed time =   65 seconds"), std::string::npos);
    EXPECT_NE(out.find("\n\nThe instrument is not communicating,  Boot it up and try again !\n\n"),
              std::string::npos);
}

TEST_F(Diag, StartUpDownloadsIntoTheBootMonitorThenCommandsRun)
{
    siminstrument::EscInstrument& esc = escsim(true);
    const fs::path list = root / "list.txt";
    const fs::path big = root / "big.bin";
    testkit::writeFile(big, std::string(1025, 'b'));
    // The list mixes both kinds of line ending and puts the missing file in the middle, so the
    // third entry shows that the download continued past it.
    testkit::writeFile(list, big.string() + " e:\\big.bin\r\n" + (root / "missing.bin").string() +
                                 " e:\\missing.bin\n" + big.string() + " e:\\again.bin\n");
    // These are four separate keys: h for help, Enter, K, which no command uses, and x to leave.
    make(esc, "h\nKx");
    EXPECT_EQ(run({"-f" + list.string()}), 0);
    const std::string& out = console->output();
    EXPECT_NE(out.find("   4 QVTX    SCAN CONTROLLER"), std::string::npos) << out;
    // In the boot monitor the version reads 0.0; the test that starts with the instrument's
    // program running sees 1.3.
    EXPECT_NE(out.find("\nfirmware version: 0.0\n"), std::string::npos);
    // 1025 bytes go as 512, 512 and 4 (the last byte rounded up to a word).
    EXPECT_NE(out.find("Download " + big.string() + " (1025 bytes)\n\r0\r1\r2 \nblks; " + big.string() +
                       " written to e:\\big.bin\n"),
              std::string::npos)
        << out;
    // The padding is stored along with the data, so the copy on the instrument is 3 bytes longer
    // than the host file.
    EXPECT_EQ(esc.storedFile("e:\\big.bin")->size(), 1028u);
    // A missing host file is reported and the list goes on.
    EXPECT_NE(out.find((root / "missing.bin").string() + " not opened = 0x2\n"), std::string::npos);
    EXPECT_TRUE(esc.storedFile("e:\\again.bin"));
    EXPECT_NE(out.find("finished downloading\nTarget has been restarted\n"), std::string::npos);

    // The help listing, then the loop: a row's name, a key of no row, lower case, Enter, exit.
    EXPECT_NE(
        out.find("\nSelect command by entering the parenthesized letter:\nB - Soft re(B)oot Instrument.\n"
                 "C - (C)onfigure debug options.\n"),
        std::string::npos);
    // The command listing is printed before the first prompt, and the name of the h command
    // follows that prompt.
    EXPECT_NE(out.find("X - e(x)it.\n\n>(H)elp\n"), std::string::npos);
    EXPECT_NE(
        out.find(
            ">\n>\nDidn't recognize that command, valid commands are:\nB -- Soft re(B)oot Instrument.\n"),
        std::string::npos);
    // Only the list shown after an unknown key separates its columns with two dashes; the help
    // listing uses one. The count is therefore the number of commands, 15, from a single unknown
    // key.
    EXPECT_EQ(count(out, " -- "), 15u);
    EXPECT_NE(out.find(">e(x)it\n"), std::string::npos);
}

TEST_F(Diag, AStartWithTheDownloadFlagWaitsAndChecksTheResult)
{
    // The instrument's own program must be running at the start, since this case covers leaving it
    // for the download and waiting for the installation afterwards.
    ASSERT_TRUE(escsim(false).running());
    const fs::path list = root / "list.txt";
    testkit::writeFile(root / "fw.bin", "firmware");
    testkit::writeFile(list, (root / "fw.bin").string() + " e:\\fw.bin\n");
    make(*instrument);
    EXPECT_EQ(run({"-d", "-f" + list.string()}), 0);
    const std::string& out = console->output();
    EXPECT_NE(out.find("\nfirmware version: 1.3\n"), std::string::npos);
    EXPECT_NE(out.find("Please be patient.  This may take up to 15 minutes ( 900 sec)\n"), std::string::npos);
    EXPECT_NE(out.find("\n\nDone waiting !\n"), std::string::npos);
    EXPECT_NE(out.find("\n\nResults check out OK !\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Read the Result.txt file"), std::string::npos);
    // Searching backwards from position 0 can match only at the start, so this checks how the host
    // copy of the result file begins.
    EXPECT_EQ(testkit::readFile(os::hostPath("c:\\temp\\result.txt")).rfind("Scan controller", 0), 0u);
}

TEST_F(Diag, InstallationWaitStopsAtTheFirstStepPastTheLimit)
{
    // A target that never answers an inquiry once told to leave its program.
    struct Stuck final : scsi::Target {
        // Everything is passed on to the real simulator except the inquiries that are to fail, so
        // start-up and download behave normally.
        siminstrument::EscInstrument& inner;
        bool left = false;
        explicit Stuck(siminstrument::EscInstrument& i) : inner(i) { }
        std::vector<std::byte> deviceList() override { return inner.deviceList(); }
        scsi::Result execute(const scsi::Request& r) override
        {
            // The size is tested before byte 4 is read, because shorter blocks are sent too. The
            // request that sets the flag is still carried out by the inner instrument.
            if (r.direction == scsi::Direction::Out && r.dataOut.size() >= 24 && r.dataOut[4] == std::byte{7})
                left = true;
            // 0x12 is the SCSI INQUIRY command. Inquiries sent before the flag is set still
            // succeed, otherwise the search would not find the instrument and the wait would never
            // begin.
            if (left && r.cdb[0] == 0x12)
                return {EIO};
            return inner.execute(r);
        }
        void busReset() override { inner.busReset(); }
    } stuck(escsim(false));
    // An empty list leaves nothing to download, so the test goes straight on to the wait.
    testkit::writeFile(root / "list.txt", "");
    make(stuck);
    // The limit of 7 seconds is announced as 0 minutes, since 7 / 60 is rounded down.
    EXPECT_EQ(run({"-d", "-s7", "-f" + (root / "list.txt").string()}), 2);
    const std::string& out = console->output();
    EXPECT_NE(out.find("up to 0 minutes ( 7 sec)\n\nElapsed time =    0 seconds"), std::string::npos);
    // The limit is compared only at each step of the wait: 10 is the first value shown past 7, so
    // the wait ends there and 15 is never reached.
    EXPECT_EQ(out.find("Elapsed time =   15 seconds"), std::string::npos);
    EXPECT_NE(
        out.find("\rElapsed time =   10 seconds"
                 "scsio: SCSI_INQUIRY : comm. error\n\n\nERROR - Instrument never finished installation. "
                 "CALL SERVICE\n\n"),
        std::string::npos)
        << out;
}

TEST_F(Diag, ResultFileCountsTheWordErrorAnywhere)
{
    // The search ignores case and the words around the match, so even a report of "no errors"
    // counts as an error. A space inside the word prevents the match.
    EXPECT_TRUE(holdsError("all done, no errors\n"));
    EXPECT_TRUE(holdsError("ErRoR"));
    EXPECT_FALSE(holdsError("erro r"));

    escsim(false);
    make(*instrument);
    // None on the drive of a fresh instrument: a copy an earlier run left on the host does not count.
    fs::create_directories(os::hostPath("c:\\temp"));
    // If getResult read this old copy it would find no error in it; the expected 2 proves that the
    // file is fetched from the instrument.
    testkit::writeFile(os::hostPath("c:\\temp\\result.txt"), "Results of last week, all fine\n");
    program->settings().target = 4;
    // Neither run nor loop is used in this test, so the target id and the port have to be set up
    // by hand.
    program->layer().openPort();
    EXPECT_EQ(program->getResult(), 2);
    EXPECT_NE(console->output().find("\n\nError opening the result file: C:\\TEMP\\RESULT.TXT\n"),
              std::string::npos);

    testkit::writeFile(root / "r.txt", "Nodes: 9, no errors\n");
    program->downloadFile((root / "r.txt").string(), "e:\\result.txt");
    // Drops the output collected so far, so that the next check sees only what the second
    // getResult prints.
    console->take();
    // The file now exists on the instrument, and the value 1 comes from the word in "no errors".
    EXPECT_EQ(program->getResult(), 1);
    EXPECT_NE(console->output().find(
                  "Now check for errors \n\nERROR found in the result file (c:\\temp\\result.txt)!!\n"),
              std::string::npos);
}

TEST(DownloadList, PairsStayPairedPastAnOverlongWord)
{
    // The name has 12 + 80 + 4 = 96 characters. The first 79 are kept and the other 17 must be
    // thrown away; read as a word of their own they would shift the pairs that follow.
    const std::string longName = "c:\\firmware\\" + std::string(80, 'x') + ".bin";
    const auto pairs = parseDownloadList(longName + " e:\\a.bin\r\n  h2.bin\te:\\b.bin\nodd");
    // Words pair up in order whatever blanks, tabs or line ends separate them, and the last word,
    // which has no partner, is dropped.
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, longName.substr(0, 79));
    EXPECT_EQ(pairs[0].second, "e:\\a.bin");
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"h2.bin", "e:\\b.bin"}));
}

TEST_F(Diag, ConfigureTogglesTheRememberedMask)
{
    escsim(true);
    make(*instrument);
    program->settings().target = 4;
    struct Step {
        std::string keys;
        std::string shown;
    };
    // Tag 1 value 3 toggles bit 3; tag 2 leaves the mask; a second toggle turns it back.
    const Step steps[] = {{"c1\n3\n", "tag=0x1; val=0x5b0f\n"}, {"c2\n5\n", "tag=0x2; val=0x5\n"},
                          {"c1\n3\n", "tag=0x1; val=0x5b07\n"}, {"c\n16\n", "tag=0x1; val=0xffff\n"},
                          {"c1\n17\n", "tag=0x1; val=0\n"},     {"c1\n40\n", "tag=0x1; val=0x28\n"}};
    // Each step works on the mask the one before it left, so their order is fixed. 0x5b07 with bit
    // 3 turned on is 0x5b0f. Value 16 sets sixteen bits, 17 clears the mask, and the larger 40
    // becomes the mask itself, 0x28. An empty answer for the tag means tag 1.
    for (const Step& s : steps)
        EXPECT_NE(loop(s.keys).find(s.shown), std::string::npos) << s.keys;
    EXPECT_EQ(program->settings().printMask, 40u);
    // Prompts ask again after a bad number or one beyond 32 bits.
    EXPECT_NE(loop("cq\n1\n\n").find("Invalid long unsigned integer\n"), std::string::npos);
    // 4294967296 is 2 to the power 32, one too many, so the tag is asked for again; 4294967295 is
    // the largest value accepted.
    const std::string out = loop("c4294967296\n2\n4294967295\n");
    EXPECT_NE(out.find("Invalid long unsigned integer\n"), std::string::npos);
    EXPECT_NE(out.find("tag=0x2; val=0xffffffff\n"), std::string::npos) << out;
}

TEST_F(Diag, TargetCommandsAgainstTheBootMonitor)
{
    escsim(true);
    make(*instrument);
    program->settings().target = 4;
    std::string out = loop("b");
    EXPECT_NE(out.find("Soft re(B)oot Instrument\n<QVTX"), std::string::npos) << out;

    out = loop("p\n\n2\n");
    EXPECT_NE(out.find(" Port 0x10=0\n Port 0x10=0\n>"), std::string::npos) << out;

    // A DOS line, a line the target refuses, then exit.
    out = loop("f\ndir\nformat\nexit\n");
    EXPECT_NE(out.find("@>"), std::string::npos);
    EXPECT_NE(out.find(" System error no. "), std::string::npos) << out;

    // Write a file, read it back through the console.
    testkit::writeFile(root / "in.txt", "hello target\n");
    // Command 3 sends the host file to the target and command 2 fetches it back. Both ask for the
    // host name first.
    out = loop("f3\n" + (root / "in.txt").string() + "\ne:\\t.txt\nf2\n" + (root / "out.txt").string() +
               "\ne:\\t.txt\n");
    EXPECT_NE(out.find(" (hostfile) <-- e:\\t.txt (targetfile)\n"), std::string::npos) << out;
    // The text has 13 bytes and travels as 16, so the copy that comes back ends with three zero
    // bytes.
    EXPECT_EQ(testkit::readFile(root / "out.txt"), std::string("hello target\n") + std::string(3, '\0'));

    // An unknown target file: the target's error, and the host file is not touched.
    out = loop("f2\n" + (root / "out.txt").string() + "\ne:\\none.txt\n");
    EXPECT_NE(out.find(" File error no. "), std::string::npos) << out;
    // The 16 bytes of the earlier copy are still there, so the host file is not emptied before the
    // target has accepted the request.
    EXPECT_EQ(testkit::readFile(root / "out.txt").size(), 16u);

    out = loop("r");
    EXPECT_NE(out.find("scsio: SCSI_RECEIVE : comm. error\n"), std::string::npos) << out;
    out = loop("s");
    EXPECT_NE(out.find("(S)end data\nNot implemented yet\n"), std::string::npos);
    out = loop("o");
    EXPECT_EQ(out.find("not in NT Registry"), std::string::npos) << out;
    // Only the id changes between the two calls, so the message depends on the target chosen and
    // not on the command.
    program->settings().target = 3;
    out = loop("o");
    EXPECT_NE(out.find("SCSI ID 3 not in NT Registry; unable to open target\n"), std::string::npos) << out;
}

TEST_F(Diag, InstrumentMenu)
{
    escsim(false);
    make(*instrument);
    program->settings().target = 4;
    const std::string out = loop("ia\n14\n57\n4\n\n12\n8\n99\n");
    EXPECT_NE(out.find("99. Return to main cmd level [0x99] \t:"), std::string::npos);
    EXPECT_NE(out.find("Node Sts':\n[ADAQ]=2 not scanning, no errors\n[BEAM]=2 not scanning, no errors\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("[TMPR]=2 not scanning, no errors\n\n"), std::string::npos);
    EXPECT_NE(out.find("All interlocks are all engaged\n\n"), std::string::npos);
    EXPECT_NE(out.find("Unknown command!  May the bird of paradise leave a present in\nyour breakfast.\n"),
              std::string::npos);
    EXPECT_NE(out.find("unknown command\n"), std::string::npos);
    EXPECT_NE(out.find("0 ticks delayed in scanner\n"), std::string::npos);
    EXPECT_NE(out.find("CV00-00001\n"), std::string::npos);
    EXPECT_NE(out.find("No ..\\FIRMWARE\\FLASH\\SERIAL.NUM found.\n"), std::string::npos);

    // The focus motor homes, then moves back 40 steps (away from home).
    EXPECT_NE(instrument->focusPosition(), 0);
    // 54 opens a menu below the instrument menu, so two 99 entries are needed to get back to the
    // command loop. The position was checked to be other than 0 beforehand, otherwise homing would
    // prove nothing.
    loop("i54\n31\n99\n99\n");
    EXPECT_EQ(instrument->focusPosition(), 0);
    loop("i54\n29\n40\n99\n99\n");
    EXPECT_EQ(instrument->focusPosition(), 40);

    // A capture of 20 packets without a template, then the stop with its template.
    const std::string scan = loop("ie\n20\n\n99\n");
    EXPECT_NE(scan.find("No position template file (c:\\temp\\template.dat) found.\n"), std::string::npos);
    EXPECT_NE(scan.find(" \r20;\n"), std::string::npos) << scan;
    EXPECT_NE(scan.find(" \nStop scan responded\n"), std::string::npos) << scan;
    const std::string data = testkit::readFile(os::hostPath("c:\\temp\\scan.dat"));
    std::size_t at = 0, packets = 0;
    // Walks the capture packet by packet: a header of 24 bytes, whose 16-bit value at offset 6
    // gives the length of the body after it.
    while (at + 24 <= data.size()) {
        const auto bytes = std::as_bytes(std::span(data)).subspan(at);
        EXPECT_EQ(os::loadLE16(bytes, 24), 14);
        at += 24 + os::loadLE16(bytes, 6);
        ++packets;
    }
    // Ending exactly at the file's size shows that no packet was cut short and nothing was written
    // after the last one.
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(packets, 20u);
    const std::string templ = testkit::readFile(os::hostPath("c:\\temp\\template.dat"));
    // The template is text with one number to a line, so the line ends count its values.
    EXPECT_EQ(std::count(templ.begin(), templ.end(), '\n'), 192);
    EXPECT_EQ(templ.substr(0, templ.find('\n')), std::to_string(instrument->templateWords()[0]));
}

TEST_F(Diag, InstrumentPacketsAsSent)
{
    FakeTarget target;
    // Every instrument request is answered with its own header, done.
    target.echo = [](const Bytes& request) {
        // A request is a header of 24 bytes and a body. Only the body is reused, and packet builds
        // a new header around it.
        Bytes body(request.begin() + 24, request.end());
        os::storeLE16(body, 4, 1);
        return packet(0x80, 0x80, body);
    };
    make(target);
    program->settings().target = 4;

    // DAQ_PARMS, detection off: collect type 1, and the PMT bytes of 1100 V and 550 V.
    std::string out = loop("id\n\n\n1100\n550\n\n99\n");
    EXPECT_NE(out.find("Collect_type = 1\n"), std::string::npos);
    ASSERT_FALSE(target.sent.empty());
    const Bytes& daq = target.sent.back();
    ASSERT_EQ(daq.size(), 46u);
    // These follow 24 bytes of packet header and 8 of body header, 46 - 32 = 14 in all. The last
    // two are the voltages scaled so that 1100 V is 255: 550 V gives 127.5, cut to 127.
    const int expected[] = {1, 1, 4, 0, 0x60, 0, 4, 0, 0, 8, 100, 0, 255, 127};
    for (std::size_t i = 0; i < 14; ++i)
        EXPECT_EQ(std::to_integer<int>(daq[32 + i]), expected[i]) << i;

    // Image capture, channel types (2, 3), mark 3: collect type 12.
    out = loop("id\n\n\n\n\n1\n1\n2\n3\n3\n99\n");
    EXPECT_NE(out.find("1. No capillary detection marking in image\n3. Mark both channel 1 & 2\n"),
              std::string::npos);
    EXPECT_NE(out.find("Collect_type = 12\n"), std::string::npos);

    // The echo test compares every byte of each packet: 3 packets of 4 bytes, all changed.
    target.echo = [](const Bytes& request) {
        Bytes body(request.begin() + 24, request.end());
        // The first 8 bytes are the body's own header and stay usable. Inverting the rest
        // guarantees that each data byte differs from the one sent.
        for (std::size_t i = 8; i < body.size(); ++i)
            body[i] = ~body[i];
        os::storeLE16(body, 2, 1);
        os::storeLE16(body, 6, static_cast<std::uint16_t>(body.size() - 8));
        return packet(0x80, 0x80, body);
    };
    out = loop("i7\n3\n4\n99\n");
    EXPECT_EQ(count(out, "Mismatch at pkt #"), 12u) << out;
    // Packets and bytes are both numbered from 0, so this is the last byte of the third packet.
    EXPECT_NE(out.find("Mismatch at pkt #2:[3]="), std::string::npos);
}

TEST_F(Diag, QueuedPacketTestReceivesLikeTheReceiveCommand)
{
    FakeTarget target;
    make(target);
    program->settings().target = 4;
    auto counting = [](std::uint32_t first, std::uint32_t words, std::uint16_t node) {
        Bytes body(8 + 4 * words);
        os::storeLE16(body, 0, 2);
        os::storeLE16(body, 2, node);
        os::storeLE16(body, 6, static_cast<std::uint16_t>(4 * words));
        // Word 2 is raised by 5 while its neighbours keep counting: from 10 the words are 10, 11,
        // 17 and 13.
        for (std::uint32_t w = 0; w < words; ++w)
            os::storeLE32(body, 8 + 4 * w, first + w + (w == 2 ? 5 : 0));
        return packet(0x80, 0x80, body);
    };
    // The first packet breaks its count at word 2, the second fails its checksum.
    target.replies.push_back(counting(10, 4, 1));
    Bytes broken = counting(20, 4, 1);
    // Byte 40 is 24 + 8 + 8, the start of word 2. It is changed after packet has built the whole,
    // so the checksum no longer fits the data.
    broken[40] ^= std::byte{1};
    target.replies.push_back(broken);
    const std::string out = loop("i2\n3\n4\n99\n");
    ASSERT_EQ(target.sent.size(), 1u);
    // The second answer, 4, is sent at offset 28 and the first, 3, at offset 30, so the two go out
    // in the reverse of the order in which they were typed.
    EXPECT_EQ(os::loadLE16(target.sent[0], 28), 4);
    EXPECT_EQ(os::loadLE16(target.sent[0], 30), 3);
    // 0xb is 11 and 0x11 is 17, the first neighbouring pair in which the count does not go up by
    // one.
    EXPECT_NE(out.find("Error: [0x1]=0xb and [0x2]=0x11\n"), std::string::npos) << out;
    EXPECT_NE(out.find("scsio: SCSI_RECEIVE : bad checksum\nError on pkt 0x1\n"), std::string::npos) << out;
}
