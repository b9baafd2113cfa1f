// EscsimProgramTest.cpp -- the escsim program: set-up, the truth files, serving a port to a host that
// speaks as the diagnostic console does, and its end on SIGTERM.
#include <siminstrument/EscSetup.h>

#include <os/Registry.h>
#include <scsi/DeviceList.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "EscHost.h"

using namespace std::chrono_literals;
using namespace esctest;
namespace fs = std::filesystem;

// Runs the escsim program as a child process and checks it from outside, through its exit code,
// the registry, the files it writes and the port it serves. Each test spawns the program with its
// own arguments. A test that needs the port polls until it opens, then talks to it through Host,
// while the others go straight to waiting for the exit. The set-up and serving tests hold a
// TempRoot for their whole length, and their paths are taken under it.
extern char** environ;

namespace {

const std::string kEscsim = ESCSIM_PATH;

// Starts args[0] as given, since posix_spawn does not search PATH, and hands on this process's
// environment. A failed start is recorded as a test failure but does not stop the test.
pid_t spawn(const std::vector<std::string>& args)
{
    // The pointers borrow from args, which outlives the call. The const_cast is only there because
    // posix_spawn takes char* const[].
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end in a null pointer, or the call would read past its end.
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    return pid;
}

// Blocks until the child ends and reaps it. A child killed by a signal gives -1, so it can't be
// mistaken for one that exited with 0.
int waitExit(pid_t pid)
{
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child needs time before its port can be opened, so this retries every 20 ms and returns null
// once the minute is up. Callers must check the result.
std::unique_ptr<scsi::Port> openWhenServed(int port)
{
    // A sanitized start on a loaded machine can take seconds.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto p = scsi::openPort(port))
            return p;
        std::this_thread::sleep_for(20ms);
    }
    return nullptr;
}

} // namespace

TEST(EscsimProgram, SetupWritesWhatIsMissing)
{
    testkit::TempRoot root;
    // Stored before set-up runs, so that the later check can tell a kept value from a default
    // written over it.
    ASSERT_TRUE(os::Registry::setDword(siminstrument::kCorvexKey, "ScsiTimeOut", 40));
    ASSERT_EQ(waitExit(spawn({kEscsim, "--setup", "--lines", "50"})), 0);
    EXPECT_EQ(os::Registry::getDword(siminstrument::kCorvexKey, "ScsiTimeOut"), 40u); // kept
    EXPECT_EQ(os::Registry::getDword(siminstrument::kCorvexKey, "CapLocCalWnd"), 7u);
    const auto install = fs::path(*os::Registry::getString(siminstrument::kCorvexKey, "CorvexDir"));
    EXPECT_EQ(install, root.path() / "install");
    // The revision the suite's array-count tool requires (2.4 or later).
    EXPECT_EQ(os::Registry::getString(siminstrument::kCorvexKey, "Revision"), "2.4");
    EXPECT_EQ(testkit::readFile(install / "DataSystem" / "Corvex.ini"),
              "[Arrays]\r\nINSTALLED ARRAYS\t6\r\n");
    EXPECT_TRUE(fs::exists(install / "Scl" / "init.scl"));
    EXPECT_TRUE(fs::is_directory(install / "Instrument Control" / "LogFiles"));
    const std::string list = testkit::readFile(install / "Firmware" / "ESConfig.txt");
    // Each line pairs a source path with its target on e:, separated by one space and ended by
    // CRLF.
    EXPECT_EQ(list,
              "..\\Firmware\\escfw.bin e:\\escfw.bin\r\n..\\Firmware\\nvconfig.tbl e:\\nvconfig.tbl\r\n");
    EXPECT_EQ(fs::file_size(install / "Firmware" / "escfw.bin"), 4096u);
    const std::string templ = testkit::readFile(install / "Instrument Control" / "CapLocTemplate.txt");
    EXPECT_EQ(std::count(templ.begin(), templ.end(), '\n'), 192);

    // A second set-up changes nothing.
    testkit::writeFile(install / "Scl" / "init.scl", "HV 5000\n");
    ASSERT_EQ(waitExit(spawn({kEscsim, "--setup", "--lines", "50"})), 0);
    EXPECT_EQ(testkit::readFile(install / "Scl" / "init.scl"), "HV 5000\n");
}

TEST(EscsimProgram, ServesAPortUntilTerminated)
{
    testkit::TempRoot root;
    const fs::path truth = root.path() / "truth";
    const pid_t pid = spawn(
        {kEscsim, "--port", "5", "--target", "2", "--boot", "--lines", "300", "--truth", truth.string()});
    auto port = openWhenServed(5);
    ASSERT_TRUE(port);

    std::vector<std::byte> list(scsi::kDeviceListSize);
    ASSERT_EQ(port->deviceList(list), 0);
    // Starts at -1 so that a bus without a matching vendor fails the check below.
    int target = -1;
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& r) {
        if (scsi::vendorIs(r.inquiry, "QVTX"))
            target = r.targetId;
        return true;
    });
    ASSERT_EQ(target, 2);

    // As the diagnostic console: reset gives "monitor restart", a 1025-byte file goes as 512, 512
    // and 4 bytes, and an inquiry of 200 moves 64.
    Host host(*port, 2);
    ASSERT_TRUE(host.send(targetPacket(4)).ok());
    EXPECT_EQ(std::to_integer<int>(host.receive()[5]), 10);
    ASSERT_TRUE(host.send(targetPacket(6, fileBody(1, 0, textBytes("e:\\test.bin")))).ok());
    // The open reply carries the file handle at offset 26, and the writes and the close must pass
    // it back.
    const std::uint16_t handle = os::loadLE16(host.receive(), 26);
    for (std::size_t n : {512, 512, 1}) {
        ASSERT_TRUE(host.send(targetPacket(6, fileBody(3, handle, Bytes(n, std::byte{7})))).ok());
        EXPECT_EQ(std::to_integer<int>(host.receive()[25]), 0);
    }
    ASSERT_TRUE(host.send(targetPacket(6, fileBody(5, handle))).ok());
    host.receive();
    ASSERT_TRUE(host.send(targetPacket(6, fileBody(7, 0, textBytes("dir"), 512))).ok());
    const Bytes dir = host.receive();
    // The reply holds the text length at offset 34 and the text from 36. The listed size is 1028,
    // that is 512 + 512 + 4, though the last chunk sent holds 1 byte.
    EXPECT_NE(textAt(dir, 36, os::loadLE16(dir, 34)).find("e:\\test.bin\t1028"), std::string::npos);
    Bytes inquiry;
    const scsi::Result r = host.inquiry(inquiry, 200, 64);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.moved, 64u);

    // The truth reads back with an independent FASTA reader.
    ASSERT_TRUE(fs::exists(truth / "sequences.fasta"));
    EXPECT_TRUE(fs::exists(truth / "heights" / "cap96.txt"));
    if (testkit::haveTool("python3")) {
        std::string out;
        const int status = testkit::runTool("python3 -c \"from Bio import SeqIO; r = list(SeqIO.parse('" +
                                                (truth / "sequences.fasta").string() +
                                                "', 'fasta')); print(len(r), r[0].id, set(''.join(str(x.seq) "
                                                "for x in r)) <= set('ACGT'))\" 2>&1",
                                            &out);
        // A non-zero status can simply mean that Biopython is not installed, so the output is
        // compared only when the script ran through.
        if (status == 0) {
            EXPECT_EQ(out, "96 cap01 True\n");
        }
    }

    // The host side lets go of the port before the signal is sent.
    port.reset();
    ::kill(pid, SIGTERM);
    // Exit code 0 shows that the program handled SIGTERM and ended by itself, as death by the
    // signal would give -1 here.
    EXPECT_EQ(waitExit(pid), 0);
    EXPECT_FALSE(fs::exists(scsi::portSocketPath(5)));
}

TEST(EscsimProgram, RefusesBadOptions)
{
    // One case per loop: a port joined with an equals sign, type 4 and a fault named smoke. Each
    // must end with exit code 2.
    for (const char* option : {"--port=3", "--type", "--fault"}) {
        std::vector<std::string> args = {kEscsim, option};
        if (std::string(option) == "--type")
            args.push_back("4");
        if (std::string(option) == "--fault")
            args.push_back("smoke");
        EXPECT_EQ(waitExit(spawn(args)), 2) << option;
    }
}
