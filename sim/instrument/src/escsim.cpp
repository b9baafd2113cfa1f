// escsim.cpp -- the simulated instrument's scan controller behind a SCSI port, until SIGTERM.
#include <os/RegularFile.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <scsi/PortServer.h>
#include <siminstrument/EscInstrument.h>
#include <siminstrument/EscSetup.h>

namespace {

// Runs the simulated scan controller as a program: options fill an EscConfig, an EscInstrument is
// built from it, and a PortServer offers that on a SCSI port. With --setup it writes the
// installation's files and ends instead. A separate thread waits for SIGTERM or SIGINT and stops
// the server, so that run() returns and the program ends in the ordinary way. runProgram returns 2
// for bad options, 1 for failures and 0 otherwise.
const char* const kUsage =
    "usage: escsim [options]\n"
    "  --port N            serve SCSI port N (0 to 9; default 0)\n"
    "  --target ID         the instrument's SCSI target id (0 to 15; default 4)\n"
    "  --seed S            seed of every stroke and read (default 1)\n"
    "  --boot              start in the boot monitor: the firmware must be downloaded first\n"
    "  --type T            instrument type 0 to 3 (the identifier's third character)\n"
    "  --fifo N            strokes held for a host that reads too slowly (1 to 65535; default 16)\n"
    "  --fault F           show a fault; may be given again:\n"
    "                        drop=CODE[xN|xall][@scan]   answers to request CODE are lost\n"
    "                        packet-status=S@N           scan packet N carries status S\n"
    "                        start-status=S[@all]        the next start (or all) is refused with S\n"
    "                        node-error=NODE:WORD        NODE's next command fails with WORD\n"
    "                        silence[=SECONDS][@N]       nothing answers after N scan packets\n"
    "                        bad-checksum@N              the N-th packet received has a bad sum\n"
    "                        fail-detect[=N]             no capillary is found (N starts, or all)\n"
    "                        mute-inquiry                INQUIRY is never answered\n"
    "                        systest=CODE[,CODE]         the next system-test reply has these errors\n"
    "  --other-device ID   a second device on the bus, no instrument, at target ID (0 to 15)\n"
    "  --other-only        the bus lists only that other device\n"
    "  --doors BITS        door switches open (0x01 filter door, 0x0C service door)\n"
    "  --lines N           scan lines of each capillary's read (default 12000)\n"
    "  --focus-spread S    best focus of the capillaries spread over +-S steps (default 20)\n"
    "  --array-offset B=S  best focus of array B (0 to 5) lies S steps off 1350\n"
    "  --truth DIR         write each capillary's sequence and channel heights into DIR\n"
    "  --setup             write the installation's missing settings and files, then end\n"
    "  --help              this text\n";

// Base 0 lets strtol read the prefix, so "0x0C" gives 12 and "010" gives 8. Empty text, trailing
// characters and values outside low to high are refused, and out then keeps its old value.
bool parseInt(const char* text, long low, long high, long& out)
{
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so a stale value would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    if (errno || end == text || *end || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Returns the exit status, so that the option loop can report and leave in one statement.
int usageError(const std::string& why)
{
    std::fprintf(stderr, "escsim: %s\n%s", why.c_str(), kUsage);
    return 2;
}

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    siminstrument::EscConfig config;
    int port = 0;
    bool setup = false;
    std::string truth;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Steps i past the value, so the loop does not take it for the next option. An option at
        // the end of the line gets nullptr.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long n = 0;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--boot") {
            config.bootMonitor = true;
        } else if (arg == "--other-only") {
            config.otherOnly = true;
        } else if (arg == "--other-device") {
            const char* v = value();
            if (!v || !parseInt(v, 0, 15, n))
                return usageError(arg + " needs a number in range");
            config.otherDevice = static_cast<std::uint8_t>(n);
        } else if (arg == "--setup") {
            setup = true;
        } else if (arg == "--port" || arg == "--target" || arg == "--seed" || arg == "--type" ||
                   arg == "--lines" || arg == "--focus-spread" || arg == "--fifo" || arg == "--doors") {
            const char* v = value();
            const long high = arg == "--port"     ? 9
                              : arg == "--target" ? 15
                              : arg == "--type"   ? 3
                              : arg == "--fifo"   ? 65535
                              : arg == "--doors"  ? 255
                                                  : 0x7FFFFFFF;
            // A run needs at least one line and the queue at least one place; the other numbers
            // may be 0.
            if (!v || !parseInt(v, arg == "--lines" || arg == "--fifo" ? 1 : 0, high, n))
                return usageError(arg + " needs a number in range");
            // The seed goes to both the strokes and the capillary content, so one option fixes the
            // whole run.
            if (arg == "--port")
                port = static_cast<int>(n);
            else if (arg == "--target")
                config.targetId = static_cast<std::uint8_t>(n);
            else if (arg == "--seed")
                config.seed = config.content.seed = static_cast<std::uint32_t>(n);
            else if (arg == "--type")
                config.type = static_cast<int>(n);
            else if (arg == "--lines")
                config.content.lines = static_cast<int>(n);
            else if (arg == "--fifo")
                config.fifoDepth = static_cast<std::uint32_t>(n);
            else if (arg == "--doors")
                config.doors = static_cast<std::uint8_t>(n);
            else
                config.content.focusSpread = static_cast<double>(n);
        } else if (arg == "--array-offset") {
            const char* v = value();
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            long bank = 0, steps = 0;
            // The text is cut at the equals sign: "2=-150" puts array 2 at 150 steps below. The
            // range check on the bank also guards the index used below.
            if (!eq || !parseInt(std::string(v, eq).c_str(), 0, 5, bank) ||
                !parseInt(eq + 1, -2700, 2700, steps))
                return usageError("--array-offset needs BANK=STEPS");
            config.content.arrayOffset[static_cast<std::size_t>(bank)] = static_cast<double>(steps);
        } else if (arg == "--fault") {
            const char* v = value();
            std::string error = "--fault needs a fault";
            // Without a value the text set above stays as the message; otherwise the parser can
            // replace it with its own reason.
            const auto fault = v ? siminstrument::parseEscFault(v, &error) : std::nullopt;
            if (!fault)
                return usageError(error);
            config.faults.push_back(*fault);
        } else if (arg == "--truth") {
            const char* v = value();
            if (!v)
                return usageError("--truth needs a folder");
            truth = v;
        } else {
            return usageError("unknown option " + arg);
        }
    }

    // Signals are taken by one thread, so the server can be stopped outside a signal handler.
    sigset_t signals;
    // Blocked before the program starts its threads, because a new thread inherits the mask. A
    // thread with these signals unblocked could take one by the default action and end the process
    // at once.
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    if (!setup) {
        // The instrument is a machine of its own: its strokes fall due whatever else the host runs,
        // so the simulation asks not to wait behind other work (best effort, as pelix does).
        (void)::setpriority(PRIO_PROCESS, 0, -10);
    }
    siminstrument::EscInstrument instrument(config);
    if (setup) {
        std::vector<std::string> done;
        std::string error;
        if (!siminstrument::writeInstallation(instrument, &done, &error)) {
            std::fprintf(stderr, "escsim: set-up failed: %s\n", error.c_str());
            return 1;
        }
        for (const std::string& line : done)
            std::printf("escsim: wrote %s\n", line.c_str());
        return 0;
    }
    if (!truth.empty()) {
        std::string error;
        // Written before the port opens, so the files are complete by the time a host can send
        // anything.
        if (!instrument.content().writeTruth(truth, &error)) {
            std::fprintf(stderr, "escsim: %s\n", error.c_str());
            return 1;
        }
    }

    // The two options may come in either order, so the pair can be judged only after the whole
    // line is read.
    if (config.otherOnly && !config.otherDevice)
        return usageError("--other-only needs --other-device");
    std::string error;
    auto server = scsi::PortServer::listen(port, instrument, &error);
    if (!server) {
        std::fprintf(stderr, "escsim: %s\n", error.c_str());
        return 1;
    }
    // Written by the waiting thread and read by this one after run() returns, hence atomic.
    std::atomic<bool> stopped{false};
    std::thread signalWaiter([&] {
        int signal = 0;
        sigwait(&signals, &signal);
        // Set before stop(), so that once run() returns because of a signal, this flag is already
        // true and no second signal is sent.
        stopped = true;
        server->stop();
    });
    std::fprintf(stderr, "escsim: Scsi%d: target %d, %s\n", port, config.targetId,
                 config.bootMonitor ? "boot monitor" : "firmware running");
    server->run();
    // If the server ended by itself, the other thread is still in sigwait and join() would hang.
    // The signal is blocked, so it wakes that thread instead of ending the process.
    if (!stopped)
        ::kill(::getpid(), SIGTERM); // lets the waiting thread end
    signalWaiter.join();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("escsim", runProgram(argc, argv));
}
