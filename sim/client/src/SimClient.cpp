// SimClient.cpp -- running one script on the scan controller and following it to the end.
#include <scanlink/HostWatch.h>
#include <simclient/SimClient.h>

#include <os/AtomicFile.h>
#include <os/Clock.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <scanlink/ScanlinkClient.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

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

bool ParseSimClientArgs(int argc, char** argv, SimClientOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--script") {
            options.script = value;
        } else if (arg == "--name") {
            options.name = value;
        } else if (arg == "--timeout") {
            char* end = nullptr;
            errno = 0;
            double seconds = std::strtod(value, &end);
            if (errno || end == value || *end || !(seconds > 0)) {
                error = std::string("bad time-out ") + value;
                return false;
            }
            options.timeoutSeconds = seconds;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.script.empty()) {
        error = "--script FILE is required";
        return false;
    }
    if (options.name.empty())
        options.name = options.script.stem().string();
    if (!plainName(options.name)) {
        error = "the script's name must be one word of letters, digits, '_' or '-': " + options.name;
        return false;
    }
    return true;
}

std::filesystem::path InstallScript(const SimClientOptions& options, std::string& error)
{
    char folder[260] = {};
    if (!_GetRegStr("Corvex", "SclPath", folder, sizeof folder) || !folder[0]) {
        error = "SclPath is not set (run escsim --setup)";
        return {};
    }
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        error = "cannot read " + options.script.string();
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::filesystem::path target = os::hostPath(folder) / (options.name + ".scl");
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (!os::replaceFile(target, text.str(), &error))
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
    std::printf("simclient: script %s\n", installed.c_str());
    std::fflush(stdout);

    const auto deadline = os::clock().now() + std::chrono::duration_cast<os::Clock::duration>(
                                                  std::chrono::duration<double>(options.timeoutSeconds));
    ScanlinkClient pipe;
    while (!pipe.Connect()) {
        if (os::clock().now() > deadline) {
            std::fprintf(stderr, "simclient: the scan controller's pipe does not answer\n");
            return 1;
        }
        os::clock().sleepFor(kPoll);
    }
    if (const Answer a = send(pipe, SCAN_MSG(kHello)); a != Answer::accepted) {
        if (a == Answer::none)
            return notAnswering();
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

    HostWatch watch([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    bool sent = false;
    // One record, as the watch reads it: an exit status once the run is over, else -1. The script
    // goes only on the newest record, so that no older one is read as the script's.
    auto take = [&](const HOST_STATUS& host, bool newest) -> int {
        HostWatch::Outcome outcome = watch.Take(host);
        if (outcome == HostWatch::Outcome::Closed)
            return 0;
        if (outcome == HostWatch::Outcome::Failed) {
            std::fprintf(stderr, "simclient: %s\n", watch.Why().c_str());
            return 1;
        }
        const bool due = (!sent && watch.InstrumentUp() && !watch.ScriptOpen() && watch.Settled(kSettled)) ||
                         watch.ResendDue();
        if (newest && due) {
            if (const Answer a = send(pipe, SCAN_MSG(kSclLine, options.name.c_str()));
                a != Answer::accepted) {
                if (a == Answer::none)
                    return notAnswering();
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
        if (os::clock().now() >= nextProbe) {
            if (send(pipe, SCAN_MSG(kProbe), kProbeWaitMs) == Answer::none && !pipe.PeerGone())
                return notAnswering();
            nextProbe = os::clock().now() + kProbeEvery;
        }
        if (os::clock().now() > deadline) {
            std::fprintf(stderr, "simclient: timed out\n");
            return 1;
        }
        os::clock().sleepFor(kPoll);
    }
}
