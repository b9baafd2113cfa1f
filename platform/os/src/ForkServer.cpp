// ForkServer.cpp -- the warm parent's loop and its starter's side, over a local packet socket: a
// request is one packet (the working folder and the arguments, the three standard descriptors
// attached); the parent answers with the child's pid once forked, then its wait status and cost.
#include <os/ForkServer.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

constexpr std::array<char, 8> kGreeting = {'w', 'a', 'r', 'm', 'f', 'o', 'r', 'k'};
// Larger requests are refused: argument vectors of jobs are a few hundred bytes.
constexpr std::size_t kMaxRequest = 1 << 16;

struct Reply {
    std::int64_t waitStatus = 0;
    std::int64_t cpuMicros = 0;
    std::int64_t faults = 0;
};

bool sendPacket(int fd, const void* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n >= 0)
            return static_cast<std::size_t>(n) == size;
        if (errno != EINTR)
            return false;
    }
}

// One packet of exactly `size` bytes; false at the end of the stream or on any other size.
bool receivePacket(int fd, void* data, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(fd, data, size, MSG_TRUNC);
        if (n >= 0)
            return static_cast<std::size_t>(n) == size;
        if (errno != EINTR)
            return false;
    }
}

void putString(std::vector<char>& out, const std::string& s)
{
    const auto n = static_cast<std::uint32_t>(s.size());
    const auto* p = reinterpret_cast<const char*>(&n);
    out.insert(out.end(), p, p + sizeof n);
    out.insert(out.end(), s.begin(), s.end());
}

bool getStrings(std::span<const char> in, std::vector<std::string>& out)
{
    while (!in.empty()) {
        std::uint32_t n = 0;
        if (in.size() < sizeof n)
            return false;
        std::memcpy(&n, in.data(), sizeof n);
        in = in.subspan(sizeof n);
        if (in.size() < n)
            return false;
        out.emplace_back(in.data(), n);
        in = in.subspan(n);
    }
    return true;
}

// A request, read into `body`: the working folder, the arguments and three descriptors; false at
// the end of the requests or on a malformed one (its descriptors closed).
bool receiveRequest(int fd, std::vector<char>& body, std::string& folder, std::vector<std::string>& args,
                    std::array<UniqueFd, 3>& fds)
{
    alignas(cmsghdr) std::array<char, CMSG_SPACE(3 * sizeof(int))> control{};
    iovec io{body.data(), body.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t n = -1;
    do
        n = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return false;
    int count = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            const std::size_t k = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < k; ++i) {
                int d = -1;
                std::memcpy(&d, CMSG_DATA(c) + (i * sizeof(int)), sizeof d);
                if (count < 3)
                    fds[static_cast<std::size_t>(count++)].reset(d);
                else
                    ::close(d);
            }
        }
    std::vector<std::string> strings;
    if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || count != 3 ||
        !getStrings(std::span(body.data(), static_cast<std::size_t>(n)), strings) || strings.size() < 2)
        return false;
    folder = std::move(strings.front());
    args.assign(std::make_move_iterator(strings.begin() + 1), std::make_move_iterator(strings.end()));
    return true;
}

std::int64_t microsOf(const timeval& t)
{
    return (static_cast<std::int64_t>(t.tv_sec) * 1000000) + t.tv_usec;
}

// The CPU time and page faults of this process and of the children it has reaped.
Reply costSoFar()
{
    Reply r;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        (void)::getrusage(who, &u);
        r.cpuMicros += microsOf(u.ru_utime) + microsOf(u.ru_stime);
        r.faults += u.ru_minflt + u.ru_majflt;
    }
    return r;
}

// A signal meant for the starter's terminal goes to the children's runs, not to the parent, which
// ends when its socket closes; nor does a write to a closed socket end it.
constexpr std::array<int, 3> kIgnoredByParent = {SIGINT, SIGHUP, SIGPIPE};

[[noreturn]] void runChild(int socket, int noteFd, const std::string& folder, std::array<UniqueFd, 3>& fds,
                           std::vector<std::string>& args, const ForkServerRun& run)
{
    ::close(socket);
    for (int target = 0; target < 3; ++target)
        if (::dup2(fds[static_cast<std::size_t>(target)].get(), target) < 0)
            ::_exit(127);
    for (UniqueFd& f : fds)
        if (f.get() > 2)
            f.reset();
        else
            (void)f.release(); // now one of the standard descriptors
    // As a program started afresh: every signal at its default, none blocked. The parent keeps
    // every disposition but those it ignores at the default (`restoreForkServerSignals`), so only
    // those are set here: the rest of a full reset was 60 system calls a child.
    for (const int sig : kIgnoredByParent)
        (void)std::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (::chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot enter %s: %s\n", args[0].c_str(), folder.c_str(),
                     std::strerror(errno));
        ::_exit(127);
    }
    std::exit(run(args, noteFd));
}

} // namespace

void restoreForkServerSignals()
{
    // The ignored ones are never set to the default on the way: a Ctrl-C in that moment would
    // end the parent.
    for (int sig = 1; sig < NSIG; ++sig) {
        const bool ignored =
            std::find(kIgnoredByParent.begin(), kIgnoredByParent.end(), sig) != kIgnoredByParent.end();
        (void)std::signal(sig, ignored ? SIG_IGN : SIG_DFL);
    }
}

int serveForks(int fd, const ForkServerRun& run, const ForkServerHooks& hooks)
{
    restoreForkServerSignals();
    if (!sendPacket(fd, kGreeting.data(), kGreeting.size()))
        return 1;
    // One buffer for every request: a fresh one, zeroed each time, cost a millisecond a run.
    std::vector<char> body(kMaxRequest);
    for (;;) {
        std::string folder;
        std::vector<std::string> args;
        std::array<UniqueFd, 3> fds;
        if (!receiveRequest(fd, body, folder, args, fds))
            return 0;
        const Reply before = costSoFar();
        if (hooks.beforeFork && !hooks.beforeFork()) {
            const std::int64_t refused = -1;
            (void)sendPacket(fd, &refused, sizeof refused);
            return 0;
        }
        int notes[2] = {-1, -1};
        if (::pipe2(notes, O_CLOEXEC | O_NONBLOCK) != 0)
            notes[0] = notes[1] = -1;
        UniqueFd noteRead(notes[0]);
        UniqueFd noteWrite(notes[1]);
        // Nothing buffered may be written twice, by the parent and by a child.
        (void)std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            noteRead.reset();
            runChild(fd, noteWrite.get(), folder, fds, args, run);
        }
        noteWrite.reset();
        for (UniqueFd& f : fds)
            f.reset();
        const std::int64_t taken = pid;
        if (!sendPacket(fd, &taken, sizeof taken))
            return 1;
        if (pid < 0)
            continue;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
        std::string said;
        std::array<char, 4096> chunk{};
        for (ssize_t n; noteRead && (n = ::read(noteRead.get(), chunk.data(), chunk.size())) > 0;)
            said.append(chunk.data(), static_cast<std::size_t>(n));
        if (hooks.afterChild)
            hooks.afterChild(said);
        const Reply after = costSoFar();
        const Reply reply{status, after.cpuMicros - before.cpuMicros, after.faults - before.faults};
        if (!sendPacket(fd, &reply, sizeof reply))
            return 1;
    }
}

ForkClient::~ForkClient()
{
    stop();
}

void ForkClient::stop()
{
    m_socket.reset();
    if (m_pid > 0)
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) { }
    m_pid = -1;
}

bool ForkClient::start(const std::string& program, const std::vector<std::string>& serveArguments,
                       int limitMs)
{
    stop();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    UniqueFd mine(ends[0]);
    UniqueFd theirs(ends[1]);
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    (void)posix_spawn_file_actions_adddup2(&actions, theirs.get(), 0);
    std::vector<std::string> args = serveArguments;
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    theirs.reset();
    if (rc != 0)
        return false;
    m_pid = pid;
    m_socket = std::move(mine);
    pollfd waiting{m_socket.get(), POLLIN, 0};
    int ready = -1;
    do
        ready = ::poll(&waiting, 1, limitMs);
    while (ready < 0 && errno == EINTR);
    std::array<char, kGreeting.size()> greeting{};
    if (ready == 1 && receivePacket(m_socket.get(), greeting.data(), greeting.size()) &&
        greeting == kGreeting)
        return true;
    // Not a warm parent: whatever it is, it is this process's child to end.
    (void)::kill(m_pid, SIGKILL);
    stop();
    return false;
}

ForkRunResult ForkClient::run(const std::vector<std::string>& args, const std::string& workingDirectory,
                              int in, int out, int err)
{
    ForkRunResult result;
    if (!m_socket || args.empty())
        return result;
    std::vector<char> body;
    putString(body, workingDirectory);
    for (const std::string& a : args)
        putString(body, a);
    if (body.size() > kMaxRequest)
        return result;
    const std::array<int, 3> fds = {in, out, err};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof fds)> control{};
    iovec io{body.data(), body.size()};
    msghdr message{};
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(c), fds.data(), sizeof fds);
    ssize_t n = -1;
    do
        n = ::sendmsg(m_socket.get(), &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    std::int64_t pid = -1;
    if (n != static_cast<ssize_t>(body.size()) || !receivePacket(m_socket.get(), &pid, sizeof pid) ||
        pid <= 0) {
        // A parent that cannot take runs is of no further use.
        stop();
        return result;
    }
    result.taken = true;
    result.pid = static_cast<pid_t>(pid);
    Reply reply;
    if (!receivePacket(m_socket.get(), &reply, sizeof reply)) {
        stop();
        return result;
    }
    result.ended = true;
    result.waitStatus = static_cast<int>(reply.waitStatus);
    result.cpuMicros = reply.cpuMicros;
    result.faults = reply.faults;
    return result;
}

} // namespace os
