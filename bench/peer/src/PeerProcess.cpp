// PeerProcess.cpp -- a peer script on two pipes.
#include <benchpeer/PeerProcess.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace benchpeer {

// Runs a program as a child with pipes for its standard input and output, and trades single lines
// with it. The constructor forks and opens the two streams; ask() writes a request and blocks
// until the answer line or end of file; askMs() reads that answer as a number. The destructor
// closes both streams before it waits for the child.
PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int toPeer[2], fromPeer[2];
    if (::pipe(toPeer) != 0)
        return;
    if (::pipe(fromPeer) != 0) {
        ::close(toPeer[0]);
        ::close(toPeer[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(toPeer[0], 0);
        ::dup2(fromPeer[1], 1);
        ::close(toPeer[0]);
        ::close(toPeer[1]);
        ::close(fromPeer[0]);
        ::close(fromPeer[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        // Reached only when execv fails; _Exit skips the exit handlers and stdio buffers that fork
        // copied from the parent.
        std::_Exit(127);
    }
    ::close(toPeer[0]);
    ::close(fromPeer[1]);
    if (m_pid < 0) {
        ::close(toPeer[1]);
        ::close(fromPeer[0]);
        return;
    }
    m_in = ::fdopen(toPeer[1], "w");
    m_out = ::fdopen(fromPeer[0], "r");
}

PeerProcess::~PeerProcess()
{
    // Closing this end first gives a child that reads to end of file its cue to exit, so waitpid
    // can return.
    if (m_in)
        std::fclose(m_in);
    if (m_out)
        std::fclose(m_out);
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::string PeerProcess::ask(const std::string& request)
{
    if (!ok())
        return {};
    std::fputs((request + "\n").c_str(), m_in);
    // Without the flush the request could stay in the buffer while both sides wait.
    std::fflush(m_in);
    std::string line;
    for (int c; (c = std::fgetc(m_out)) != EOF && c != '\n';)
        line += static_cast<char>(c);
    // An empty line counts the same as end of file; the null pointer keeps the destructor from
    // closing m_in twice.
    if (line.empty()) {
        std::fclose(m_in);
        m_in = nullptr;
    }
    return line;
}

double PeerProcess::askMs(const std::string& request)
{
    const std::string answer = ask(request);
    char* end = nullptr;
    const double ms = std::strtod(answer.c_str(), &end);
    // strtod leaves end at the start when it converts nothing, so an empty answer gives -1, while
    // "12.5 ms" gives 12.5.
    return end != answer.c_str() ? ms : -1;
}

} // namespace benchpeer
