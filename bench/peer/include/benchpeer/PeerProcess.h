// PeerProcess.h -- a peer program (a Python script) kept running beside a benchmark, so that its
// rounds can take turns with ours: it is asked one line at a time and answers one line, its own
// timing of the work alone on the benchmarks' clock (CPU time of its process).
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace benchpeer {

class PeerProcess {
public:
    /// Starts `program` with `arguments`, its standard input and output piped to us; ok() is false
    /// when it could not be started.
    PeerProcess(const std::string& program, const std::vector<std::string>& arguments);
    /// Closes its input (the peer ends at end of input) and waits for it.
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool ok() const { return m_in && m_out; }
    /// Sends `request` as one line and returns the peer's one-line answer without its newline;
    /// empty once the peer has ended or failed (ok() is false from then on).
    std::string ask(const std::string& request);
    /// ask() for an answer that is a number (the peer's CPU ms of one round); negative on failure.
    double askMs(const std::string& request);

private:
    pid_t m_pid = -1;
    std::FILE* m_in = nullptr; // the peer's standard input
    std::FILE* m_out = nullptr; // the peer's standard output
};

} // namespace benchpeer
