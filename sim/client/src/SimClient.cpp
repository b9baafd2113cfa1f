// SimClient.cpp -- running one script on the scan controller and following it to the end.
#include <scanlink/HostWatch.h>
#include <simclient/SimClient.h>

#include <os/AtomicFile.h>
#include <os/Clock.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <scanlink/ScanlinkClient.h>

#include <os/RegularFile.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr MSGID kHello = 52;
constexpr MSGID kSclLine = 25;
// An id the service answers without acting on it ("ignored"): its answer shows that it still serves.
constexpr MSGID kProbe = 0;
constexpr auto kPoll = std::chrono::milliseconds(50);
constexpr long kReplyWaitMs = 5000;
// A service that is stopped or hangs leaves the status record as it was and the pipe open; only
// a request left unanswered shows it. Probing twice a minute and waiting 20 s for the answer
// reports it within a minute and leaves a loaded machine time to answer.
constexpr auto kProbeEvery = std::chrono::seconds(30);
constexpr long kProbeWaitMs = 20000;
// The instrument's own start-up scripts print a line at least every few seconds while they run.
constexpr auto kSettled = std::chrono::seconds(5);
// A script is a page of SCL lines; a file far beyond that is no script.
constexpr std::size_t kLongestScript = 1 << 20;

enum class Answer { accepted, refused, none };

Answer send(ScanlinkClient& pipe, const SCAN_MSG& request, long waitMs = kReplyWaitMs)
{
    SCAN_MSG reply;
    if (!pipe.Exchange(request, reply, waitMs))
        return pipe.PeerGone() ? Answer::refused : Answer::none;
    return reply.status == kScanMsgAccepted ? Answer::accepted : Answer::refused;
}

int notAnswering()
{
    std::fprintf(stderr, "simclient: pelix does not answer\n");
    return 1;
}

// A script's name is one word of the SCL line that names it.
bool plainName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return false;
    return true;
}

} // namespace

const char* SimClientUsage()
{
    return "usage: simclient --script FILE [--name N] [--timeout S]\n"
           "Runs one SCL script on the scan controller (pelix) and follows its data set until the\n"
           "files close.\n"
           "  --script FILE   the script to run; copied into the SCL folder first\n"
           "  --name N        its name there (letters, digits, '_', '-'); the file's stem by default\n"
           "  --timeout S     seconds (of the suite's clock) for the whole run, every wait included;\n"
           "                  600 by default\n"
           "  --help          this text\n"
           "Status: 0 when the data set's files closed, 1 with a line saying why not, 2 for a bad\n"
           "command line.\n";
}

SimClientArgs ParseSimClientArgs(int argc, char** argv, SimClientOptions& options, std::string& error)
{
    // GNU getopt_long: "--name=N" and "--name N", unique abbreviations, "--" ends the options.
    // Its own messages are off (opterr) so that every line starts with the program's short name.
    enum { kScript = 1, kName, kTimeout };
    static const option kLong[] = {{"script", required_argument, nullptr, kScript},
                                   {"name", required_argument, nullptr, kName},
                                   {"timeout", required_argument, nullptr, kTimeout},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
    static const char* const kNames[] = {"", "--script", "--name", "--timeout"};
    optind = 0; // a fresh scan, also when a test parses a second command line
    opterr = 0;
    for (;;) {
        const int c = getopt_long(argc, argv, ":h", kLong, nullptr);
        if (c == -1)
            break;
        switch (c) {
        case 'h':
            return SimClientArgs::help;
        case kScript:
            options.script = optarg;
            break;
        case kName:
            options.name = optarg;
            break;
        case kTimeout: {
            char* end = nullptr;
            errno = 0;
            const double seconds = std::strtod(optarg, &end);
            if (errno || end == optarg || *end || !(seconds > 0)) {
                error = std::string("invalid time-out '") + optarg + "': seconds above 0 expected";
                return SimClientArgs::bad;
            }
            options.timeoutSeconds = seconds;
            break;
        }
        case ':':
            error =
                optopt > 0 && optopt <= kTimeout
                    ? std::string("option '") + kNames[optopt] + "' requires an argument"
                    : "option requires an argument -- '" + std::string(1, static_cast<char>(optopt)) + "'";
            return SimClientArgs::bad;
        default:
            if (optopt != 0)
                error = "invalid option -- '" + std::string(1, static_cast<char>(optopt)) + "'";
            else
                error = "unrecognized option '" + std::string(argv[optind - 1]) + "'";
            return SimClientArgs::bad;
        }
    }
    if (optind < argc) {
        error = std::string("extra operand '") + argv[optind] + "'";
        return SimClientArgs::bad;
    }
    if (options.script.empty()) {
        error = "missing --script FILE";
        return SimClientArgs::bad;
    }
    if (options.name.empty())
        options.name = options.script.stem().string();
    if (!plainName(options.name)) {
        error = "the script's name must be one word of letters, digits, '_' or '-': " +
                os::printableText(options.name);
        return SimClientArgs::bad;
    }
    return SimClientArgs::run;
}

std::filesystem::path InstallScript(const SimClientOptions& options, std::string& error)
{
    char folder[260] = {};
    if (!_GetRegStr("Corvex", "SclPath", folder, sizeof folder) || !folder[0]) {
        error = "SclPath is not set (run escsim --setup)";
        return {};
    }
    // Only a regular file is read, and a bounded one: a folder, a FIFO (which would never end or
    // block the open) or a device is refused with the reason.
    std::string text;
    const std::string shown = os::printableText(options.script.string());
    std::string why;
    if (std::optional<std::string> read = os::readRegularFile(options.script, kLongestScript, &why))
        text = std::move(*read);
    else {
        error = "cannot read " + shown + ": " + why;
        return {};
    }
    // An empty script runs nothing and opens no data set: nothing would ever end the wait.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        error = "the script " + shown + " is empty";
        return {};
    }
    std::filesystem::path target = os::hostPath(folder) / (options.name + ".scl");
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!os::replaceFile(target, text, &error))
        return {};
    return target;
}

int RunSimClient(const SimClientOptions& options)
{
    std::string error;
    std::filesystem::path installed = InstallScript(options, error);
    if (installed.empty()) {
        std::fprintf(stderr, "simclient: %s\n", error.c_str());
        return 1;
    }
    // Standard output is checked as any file: a line that cannot be written ends the run. The
    // service's lines may carry a name's control characters: they are escaped, one line each.
    bool outputFailed = false;
    const auto print = [&outputFailed](const std::string& line) {
        if (outputFailed)
            return;
        std::fputs((os::printableText(line) + "\n").c_str(), stdout);
        outputFailed = !os::flushStandardOutput("simclient");
    };
    print("simclient: script " + installed.string());
    if (outputFailed)
        return 1;

    const auto deadline = os::clock().now() + std::chrono::duration_cast<os::Clock::duration>(
                                                  std::chrono::duration<double>(options.timeoutSeconds));
    // Each wait takes at most what is left of the time-out.
    const auto left = [&deadline](long ms) {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - os::clock().now()).count();
        return std::clamp<long>(static_cast<long>(rest), 0, ms);
    };
    const auto timedOut = [] {
        std::fprintf(stderr, "simclient: timed out\n");
        return 1;
    };
    ScanlinkClient pipe;
    while (!pipe.Connect(static_cast<std::uint32_t>(left(1000)))) {
        if (os::clock().now() > deadline) {
            std::fprintf(stderr, "simclient: the scan controller's pipe does not answer\n");
            return 1;
        }
        os::clock().sleepFor(kPoll);
    }
    if (const Answer a = send(pipe, SCAN_MSG(kHello), left(kReplyWaitMs)); a != Answer::accepted) {
        if (a == Answer::none)
            return os::clock().now() >= deadline ? timedOut() : notAnswering();
        std::fprintf(stderr, "simclient: hello refused\n");
        return 1;
    }
    ZQStatus status;
    while (!status.Open()) {
        if (os::clock().now() > deadline) {
            std::fprintf(stderr, "simclient: no status database\n");
            return 1;
        }
        os::clock().sleepFor(kPoll);
    }

    bool sent = false;
    // Only the lines that follow the script's name are this run's: the record standing before it
    // holds the last run's ending, which would read as this run's first line.
    HostWatch watch([&print, &sent](const std::string& line) {
        if (sent)
            print(line);
    });
    // One record, as the watch reads it: an exit status once the run is over, else -1. The script
    // goes only on the newest record, so that no older one is read as the script's.
    auto take = [&](const HOST_STATUS& host, bool newest) -> int {
        HostWatch::Outcome outcome = watch.Take(host);
        if (outputFailed)
            return 1;
        if (outcome == HostWatch::Outcome::Closed)
            return 0;
        if (outcome == HostWatch::Outcome::Failed) {
            std::fprintf(stderr, "simclient: %s\n", os::printableText(watch.Why()).c_str());
            return 1;
        }
        const bool due = (!sent && watch.InstrumentUp() && !watch.ScriptOpen() && watch.Settled(kSettled)) ||
                         watch.ResendDue();
        if (newest && due) {
            if (const Answer a = send(pipe, SCAN_MSG(kSclLine, options.name.c_str()), left(kReplyWaitMs));
                a != Answer::accepted) {
                if (a == Answer::none)
                    return os::clock().now() >= deadline ? timedOut() : notAnswering();
                std::fprintf(stderr, "simclient: the script's name was refused\n");
                return 1;
            }
            sent = true;
            watch.Sent();
        }
        return -1;
    };
    // Every record since the last look, from the service's ring: a line that stood only briefly
    // (files opened, files that could not be made) is seen on a loaded machine too.
    std::uint64_t seen = status.HostVersion();
    if (HOST_STATUS host; status.RetrieveHost(&host))
        if (int end = take(host, true); end >= 0)
            return end;
    auto nextProbe = os::clock().now() + kProbeEvery;
    for (;;) {
        // A service that was killed writes no last record: its end of the pipe closing is the sign.
        if (pipe.PeerGone()) {
            std::fprintf(stderr, "simclient: pelix went down\n");
            return 1;
        }
        const std::uint64_t latest = status.HostVersion();
        if (latest > seen + kHostRingSize)
            seen = latest - kHostRingSize;
        if (latest == seen) {
            // Nothing new: the settle time and a due resend still need a look at the record.
            if (HOST_STATUS host; status.RetrieveHost(&host))
                if (int end = take(host, true); end >= 0)
                    return end;
        }
        for (; seen < latest; ++seen) {
            HOST_STATUS host;
            if (!status.RetrieveHostVersion(seen + 1, &host))
                continue;
            if (int end = take(host, seen + 1 == latest); end >= 0)
                return end;
        }
        if (os::clock().now() >= nextProbe && os::clock().now() < deadline) {
            if (send(pipe, SCAN_MSG(kProbe), left(kProbeWaitMs)) == Answer::none && !pipe.PeerGone() &&
                os::clock().now() < deadline)
                return notAnswering();
            nextProbe = os::clock().now() + kProbeEvery;
        }
        if (os::clock().now() >= deadline)
            return timedOut();
        os::clock().sleepFor(kPoll);
    }
}
