// ScsidiagProgramTest.cpp -- the scsidiag program on a pseudo-terminal against escsim: the first
// start downloads the firmware, a second finds it there and runs the menus, a third downloads,
// waits and checks the result; and the exit statuses without an instrument.
#include <os/Registry.h>
#include <os/ByteOrder.h>
#include <os/Root.h>
#include <pktcodec/PacketHeader.h>
#include <pktcodec/Pktcodec.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

const std::string kEscsim = ESCSIM_PATH;
const std::string kScsidiag = SCSIDIAG_PATH;

pid_t spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// escsim on port 0, until the test ends.
class Escsim {
public:
    explicit Escsim(std::vector<std::string> args)
    {
        args.insert(args.begin(), kEscsim);
        m_pid = spawn(args);
        const fs::path socket = os::rootDir() / "run" / "scsi" / "Scsi0";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
    }
    ~Escsim()
    {
        ::kill(m_pid, SIGTERM);
        waitExit(m_pid);
    }

private:
    pid_t m_pid = -1;
};

/// scsidiag on a pseudo-terminal: its output is read until a text shows up, keys are typed.
class Session {
public:
    Session(const std::vector<std::string>& args, const fs::path& folder)
    {
        m_pid = ::forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            if (::chdir(folder.c_str()) != 0)
                ::_exit(120);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(121);
        }
    }
    ~Session()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_master >= 0)
            ::close(m_master);
    }

    /// Reads until `text` has come (true) or the deadline passed or the terminal closed (false).
    bool waitFor(const std::string& text, std::chrono::seconds limit = 120s)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (output().find(text, m_seen) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            m_output.append(buffer, static_cast<std::size_t>(n));
        }
        m_seen = output().find(text, m_seen) + text.size();
        return true;
    }
    void type(const std::string& keys)
    {
        ASSERT_EQ(::write(m_master, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    int exitStatus()
    {
        waitFor("\x01never", 120s); // drains the output until the terminal closes
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    /// The output with the terminal's line ends made plain (the terminal turns "\n" into "\r\n").
    std::string output() const
    {
        std::string plain;
        for (std::size_t i = 0; i < m_output.size(); ++i)
            if (!(m_output[i] == '\r' && i + 1 < m_output.size() && m_output[i + 1] == '\n'))
                plain.push_back(m_output[i]);
        return plain;
    }

private:
    int m_master = -1;
    pid_t m_pid = -1;
    bool m_ended = false;
    std::string m_output;
    std::size_t m_seen = 0;
};

class ScsidiagProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("CORVEX_TIME_SCALE", "0.05", 1);
        ASSERT_EQ(waitExit(spawn({kEscsim, "--setup", "--lines", "50"})), 0);
        install = fs::path(*os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "CorvexDir"));
        bin = install / "bin";
        fs::create_directories(bin);
    }
    void TearDown() override { ::unsetenv("CORVEX_TIME_SCALE"); }

    testkit::TempRoot root;
    fs::path install;
    fs::path bin;
};

} // namespace

TEST_F(ScsidiagProgram, DownloadsRunsMenusAndChecksTheResult)
{
    Escsim escsim({"--boot", "--lines", "50"});
    {
        Session s({kScsidiag}, bin);
        ASSERT_TRUE(s.waitFor("SCSI Bus Number: 0\n")) << s.output();
        ASSERT_TRUE(s.waitFor("   4 QVTX    SCAN CONTROLLER"));
        ASSERT_TRUE(s.waitFor("\nfirmware version: 0.0\n")) << s.output();
        ASSERT_TRUE(s.waitFor("finished downloading\n")) << s.output();
        ASSERT_TRUE(s.waitFor("Target has been restarted\n"));
        ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>"));
        s.type("x");
        EXPECT_EQ(s.exitStatus(), 0);
    }
    {
        Session s({kScsidiag}, bin);
        ASSERT_TRUE(s.waitFor("Files already downloaded\n")) << s.output();
        ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>"));
        s.type("h");
        ASSERT_TRUE(s.waitFor("(H)elp\n\nSelect command by entering the parenthesized letter:\n"
                              "B - Soft re(B)oot Instrument.\n"));
        s.type("k");
        ASSERT_TRUE(s.waitFor(
            "\nDidn't recognize that command, valid commands are:\nB -- Soft re(B)oot Instrument.\n"));
        s.type("i");
        ASSERT_TRUE(s.waitFor("99. Return to main cmd level [0x99] \t:"));
        s.type("a\r");
        ASSERT_TRUE(s.waitFor("Node Sts':\n")) << s.output();
        ASSERT_TRUE(s.waitFor("[ADAQ]=2 not scanning, no errors\n"));
        ASSERT_TRUE(s.waitFor("All interlocks are all engaged\n\n")) << s.output();
        s.type("14\r");
        ASSERT_TRUE(
            s.waitFor("Unknown command!  May the bird of paradise leave a present in\nyour breakfast.\n"));
        s.type("57\r");
        ASSERT_TRUE(s.waitFor("unknown command\n"));
        s.type("99\r");
        ASSERT_TRUE(s.waitFor("\n>"));
        s.type("x");
        EXPECT_EQ(s.exitStatus(), 0);
    }
    {
        Session s({kScsidiag, "-d"}, bin);
        ASSERT_TRUE(s.waitFor("Download files and wait for result file.\n"));
        ASSERT_TRUE(s.waitFor("\n\nDone waiting !\n", 300s)) << s.output();
        ASSERT_TRUE(s.waitFor("\n\nResults check out OK !\n")) << s.output();
        EXPECT_EQ(s.exitStatus(), 0);
    }
    // A list that cannot be read fails the run at once: the target still holds the last
    // download's result, which must not pass for this one's. A FIFO (no writer, or one that never
    // ends) is refused before its open could wait.
    fs::create_directories(bin / "folder");
    ASSERT_EQ(::mkfifo((bin / "fifo").c_str(), 0600), 0);
    for (const char* list : {"folder", "fifo", "missing"}) {
        Session s({kScsidiag, std::string("-f") + list, "-d"}, bin);
        ASSERT_TRUE(s.waitFor(std::string(list) + " could not be opened\nFirmware download failed!\n", 20s))
            << s.output();
        EXPECT_EQ(s.exitStatus(), 1) << list;
        EXPECT_EQ(s.output().find("Results check out OK"), std::string::npos) << s.output();
    }
    // A good run whose standard output is lost is no success.
    {
        const std::string err = (bin / "full.err").string();
        Session s({"/bin/sh", "-c", "exec '" + kScsidiag + "' -d >/dev/full 2>'" + err + "'"}, bin);
        EXPECT_EQ(s.exitStatus(), 1);
        EXPECT_NE(testkit::readFile(err).find("scsidiag: cannot write the standard output: "),
                  std::string::npos)
            << testkit::readFile(err);
    }
}

TEST_F(ScsidiagProgram, ExitStatusesWithoutAnInstrument)
{
    {
        Session s({kScsidiag}, bin);
        EXPECT_EQ(s.exitStatus(), 4) << s.output();
    }
    {
        Escsim escsim({"--other-device", "2", "--other-only"});
        Session s({kScsidiag}, bin);
        ASSERT_TRUE(s.waitFor("\nNo Vantorel Instruments found\n")) << s.output();
        EXPECT_EQ(s.exitStatus(), 4);
    }
    {
        Escsim escsim({"--fault", "mute-inquiry"});
        Session s({kScsidiag}, bin);
        ASSERT_TRUE(
            s.waitFor("\n\nThe instrument is not communicating,  Boot it up and try again !\n\n", 300s))
            << s.output();
        EXPECT_EQ(s.exitStatus(), 3);
    }
}

TEST_F(ScsidiagProgram, HighVoltageBoardAgainstEscsim)
{
    Escsim escsim({"--lines", "50", "--fault", "node-error=Ephv:0x0040"});
    Session s({kScsidiag}, bin);
    ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>")) << s.output();
    s.type("i51\r");
    ASSERT_TRUE(s.waitFor("8. Stop the High Voltage\n\n: [255] \t:"));
    // The first command meets the fault: its word has no row of the board's table.
    s.type("2\r10\r");
    ASSERT_TRUE(s.waitFor("ERROR CONDITION(s):  error status = 40 hex\n\n")) << s.output();
    s.type("6\r3\r20000\r");
    ASSERT_TRUE(s.waitFor("     = 20000 Volts at the High Voltage output\n")) << s.output();
    s.type("6\r6\r");
    ASSERT_TRUE(
        s.waitFor("The ADC reading of the Voltage Setpoint out to the HV PS is:\n     = 4000 ADC counts\n"
                  "     = 10000 mVolts at TP6; the voltage setpoint DAC output\n"
                  "     = 20000 Volts at the High Voltage output\n"))
        << s.output();
    s.type("1\r40000\r");
    ASSERT_TRUE(s.waitFor("    Out of range data sent to HV board, setpoint not changed\n")) << s.output();
    s.type("255\r16\r1\r");
    // Steps 0 to 33, one per status poll, then the end.
    ASSERT_TRUE(s.waitFor("macro_step 0 \r")) << s.output();
    ASSERT_TRUE(s.waitFor("macro_step 33 \r\nMacro complete\n")) << s.output();
    s.type("99\r99\rx");
    EXPECT_EQ(s.exitStatus(), 0);
}

// The oven takes hundredths of a degree: 250 typed for 25.0 degrees is refused by the board, which
// keeps its set-point; 2500 is taken.
TEST_F(ScsidiagProgram, OvenSetPointsOutsideTheChambersRangeAreRefused)
{
    Escsim escsim({"--lines", "50"});
    Session s({kScsidiag}, bin);
    ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>")) << s.output();
    s.type("i52\r");
    ASSERT_TRUE(s.waitFor("4. Run the Temperature Diagnostics\n\n: [255] \t:")) << s.output();
    s.type("1\r250\r");
    ASSERT_TRUE(s.waitFor("    Out of range data sent to tmpr, setpoint not changed\n")) << s.output();
    s.type("3\r");
    ASSERT_TRUE(s.waitFor("Temperature Setpoint  = 40.00 degC\n")) << s.output();
    s.type("1\r2500\r");
    ASSERT_TRUE(s.waitFor("Temperature Setpoint  = 25.00 degC\n")) << s.output();
    s.type("255\r99\rx");
    EXPECT_EQ(s.exitStatus(), 0);
}

TEST_F(ScsidiagProgram, ScanCaptureAgainstEscsim)
{
    Escsim escsim({"--lines", "50"});
    Session s({kScsidiag}, bin);
    ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>")) << s.output();
    // Without a template the capture asks whether to go on.
    s.type("ie\r20\r0\r");
    ASSERT_TRUE(s.waitFor(" \r20;\n")) << s.output();
    ASSERT_TRUE(s.waitFor(" \nStop scan responded\n")) << s.output();
    s.type("99\rx");
    EXPECT_EQ(s.exitStatus(), 0);

    // Every packet as it came (24 + xcnt bytes), read back by the packet codec.
    const std::string scan = testkit::readFile(os::hostPath("c:\\temp\\scan.dat"));
    std::size_t at = 0, packets = 0;
    while (at < scan.size()) {
        CPktcodec codec;
        const std::size_t head = CPktcodec::GetHeaderSize();
        ASSERT_LE(at + head, scan.size());
        std::memcpy(codec.GetDataPacket(), scan.data() + at, head);
        const std::size_t rest = codec.NumOfRemaining();
        ASSERT_LE(at + head + rest, scan.size());
        std::memcpy(codec.GetPacketTypePortion(), scan.data() + at + head, rest);
        EXPECT_EQ(head + rest,
                  24 + os::loadLE16(std::span(reinterpret_cast<const std::byte*>(scan.data()) + at, head),
                                    pktcodec::hdr::kCnt));
        EXPECT_TRUE(codec.IsDataCountValid());
        at += head + rest;
        ++packets;
    }
    EXPECT_EQ(packets, 20u);

    // The stop's template: 192 lines, one number each.
    const std::string templ = testkit::readFile(os::hostPath("c:\\temp\\template.dat"));
    EXPECT_EQ(std::count(templ.begin(), templ.end(), '\n'), 192);
    EXPECT_NE(templ.find_first_not_of("0\n"), std::string::npos);
    // They are the instrument's centres, as its set-up wrote them for the scan controller service.
    const auto centres = os::Registry::getString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "CapLocTemplate");
    ASSERT_TRUE(centres);
    EXPECT_EQ(templ, testkit::readFile(*centres));
}

TEST_F(ScsidiagProgram, InterfaceBoardAndSystemTestsAgainstEscsim)
{
    Escsim escsim({"--lines", "50", "--fault", "systest=0x0E,99"});
    Session s({kScsidiag, "-p"}, bin);
    ASSERT_TRUE(s.waitFor("X - e(x)it.\n\n>")) << s.output();
    const std::string prompt = "ALL OFF (PCB Test ONLY)\n: [255] \t:";
    s.type("i53\r");
    ASSERT_TRUE(s.waitFor(prompt)) << s.output();
    const std::string stars = "*******************************************************\n";
    s.type("32\r");
    ASSERT_TRUE(s.waitFor("High pressure is 1002 PSI\n")) << s.output();
    // The pressure interlock: a stage is not lowered under pressure.
    s.type("3\r");
    ASSERT_TRUE(s.waitFor(stars + "Cannot lower anode stage with pressure on\n" + stars)) << s.output();
    ASSERT_TRUE(s.waitFor(prompt));
    // The commands of the second NV (solenoid test, indexer polling and cycling) are answered.
    const std::size_t before = s.output().size();
    s.type("36\r80\r81\r90\r91\r37\r");
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(s.waitFor(prompt)) << s.output();
    const std::string second = s.output().substr(before);
    EXPECT_EQ(second.find(stars), std::string::npos) << second;
    EXPECT_EQ(second.find("not communicating"), std::string::npos) << second;
    // The service door's latch opens the door, its switches and the interlock loop; no laser comes
    // on while it is open.
    s.type("33\r31\r");
    ASSERT_TRUE(s.waitFor("BIT 2    Service door switch 1 mech  \t *Open*\n"
                          "BIT 3    Service door switch 2 mech  \t *Open*\n"))
        << s.output();
    ASSERT_TRUE(s.waitFor("BIT 6    L_INTERLOCK                 \t *Open*\n")) << s.output();
    s.type("8\r");
    ASSERT_TRUE(s.waitFor(stars + "Green Laser did not turn on\n" + stars)) << s.output();
    // Back in the instrument menu the high-voltage board finds its interlock open.
    s.type("255\ra\r");
    ASSERT_TRUE(s.waitFor("One or more interlocks are open.\n\n")) << s.output();
    // So does the start of a scan, which asks before going on; without a template it is left.
    s.type("e\r0\r");
    ASSERT_TRUE(s.waitFor("Service door switch 1 open\n")) << s.output();
    s.type("\r");
    ASSERT_TRUE(s.waitFor("No position template file (c:\\temp\\template.dat) found.\n")) << s.output();
    s.type("1\r");

    // The system test's first sub-test fails with the fault's codes: the others are not run.
    s.type("10\r0\r");
    ASSERT_TRUE(s.waitFor("   All internal PCIF FIFO and Interrupt tests.\n")) << s.output();
    ASSERT_TRUE(s.waitFor("\nERROR *******************\n"
                          "ERROR #14, ADAQ SOS from Scan Stage not received. (sensor, stage or cables?)\n"
                          "ERROR #99, Error value not found\n"))
        << s.output();
    EXPECT_EQ(s.output().find("Data from the ADAQ over the 50 pin cable"), std::string::npos);
    // The fault was for the next reply only: the whole test now passes.
    s.type("0\r");
    ASSERT_TRUE(s.waitFor("   Scan Stage flag to ADAQ and PDIO, then over cables to PCIF boards\n"))
        << s.output();
    ASSERT_TRUE(s.waitFor("\n   TESTS PASS..   No Errors\n")) << s.output();
    s.type("255\r99\rx");
    EXPECT_EQ(s.exitStatus(), 0);
}
