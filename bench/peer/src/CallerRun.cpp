// CallerRun.cpp -- our callers timed in a child of their own on the peer's clock.
#include <benchpeer/CallerRun.h>

#include <benchpeer/CpuClock.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace benchpeer {

CallerRun runCaller(const std::filesystem::path& dir, const char* who,
                    const std::vector<qksynth::SynthTrace>& reads, const std::function<bool()>& setUp,
                    const std::function<std::string(const qksynth::SynthTrace&)>& call)
{
    CallerRun out;
    const std::filesystem::path file = dir / (std::string(who) + ".txt");
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!setUp())
            std::_Exit(3);
        std::vector<std::string> calls(reads.size());
        const double roundMs = medianCpuMs([&] {
            for (std::size_t i = 0; i < reads.size(); ++i)
                calls[i] = call(reads[i]);
        });
        std::ofstream res(file);
        res << roundMs << '\n';
        for (const std::string& c : calls)
            res << (c.empty() ? "-" : c) << '\n';
        // _Exit runs no destructors: the results reach the parent only once the stream is closed.
        res.close();
        std::_Exit(res ? 0 : 4);
    }
    int status = 0;
    if (pid < 0 || ::wait4(pid, &status, 0, &out.usage) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::printf("%-8s not run (status %d)\n", who, status);
        return out;
    }
    std::ifstream res(file);
    double roundMs = 0;
    res >> roundMs;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        std::string calls;
        res >> calls;
        out.calls.push_back(calls == "-" ? std::string() : calls);
    }
    out.ran = static_cast<bool>(res);
    out.cpuMsPerTrace = reads.empty() ? 0 : roundMs / static_cast<double>(reads.size());
    return out;
}

void printSpeed(const char* who, double cpuMsPerTrace, long peakRssKb, const char* covers)
{
    std::printf("%-8s %.1f ms CPU per trace (%s; %s), %.2f traces/s per core, peak RSS %ld kB\n", who,
                cpuMsPerTrace, kClockWords, covers, cpuMsPerTrace > 0 ? 1e3 / cpuMsPerTrace : 0, peakRssKb);
}

} // namespace benchpeer
