// WarmCaller.cpp -- running the batch caller's jobs through its warm parent.
#include <spooler/WarmCaller.h>

#include <os/UniqueFd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a job of the program named kWarmProgramName through a parent process that stays up between
// jobs, and gives its report line. No value means the caller should start the job plainly, as for
// other programs or a parent that will not start. The parent is kept while the program file,
// environment and working folder match m_key, and is started anew when they change.
extern char** environ;

namespace spooler {

namespace {

constexpr const char* kServeArgument = "--serve-samples";

// The file a program name starts, as a plain start looks it up; empty when there is none.
std::filesystem::path programFile(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        // Without a further colon, substr takes the rest as the last folder. An empty entry, as at
        // the start of ":/bin", means the current folder.
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

} // namespace

std::optional<std::string> WarmCaller::run(const std::string& label, const std::vector<std::string>& args)
{
    m_last = {};
    if (args.empty())
        return std::nullopt;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(programFile(args[0]), error);
    if (error || file.filename() != kWarmProgramName)
        return std::nullopt;
    struct stat st { };
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e)
        environment.emplace_back(*e);
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return std::nullopt;
    // File identity, size and both times are in the key so that a replaced or edited program gets
    // a new parent. Times are whole nanoseconds: 2 s and 5 ns make 2000000005.
    Key key{file.string(),
            st.st_dev,
            st.st_ino,
            st.st_size,
            (static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000) + st.st_mtim.tv_nsec,
            (static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000) + st.st_ctim.tv_nsec,
            std::move(environment),
            folder.string()};
    // A start that failed is not tried again for the same key, which spares later jobs a futile
    // attempt; a change to the program or its surroundings allows another.
    if (m_refused && *m_refused == key)
        return std::nullopt;
    // A parent that is no longer there is replaced even when the key is unchanged.
    if (m_client.parentPid() <= 0 || key != m_key) {
        if (!m_client.start(file.string(), {kServeArgument})) {
            m_refused = key;
            return std::nullopt;
        }
        m_key = std::move(key);
    }
    // As a plain start gives it: standard input at end of file, the spooler's output and errors.
    const os::UniqueFd nothing(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!nothing)
        return std::nullopt;
    m_last = m_client.run(args, folder.string(), nothing.get(), STDOUT_FILENO, STDERR_FILENO);
    // A job that was not taken can still be started plainly. Once taken it must yield a line, even
    // if the parent ended first, because no value would make the caller start it again.
    if (!m_last.taken)
        return std::nullopt;
    if (!m_last.ended)
        return label + ": lost " + args[0] + ": its warm parent ended";
    if (WIFSIGNALED(m_last.waitStatus))
        return label + ": killed by signal " + std::to_string(WTERMSIG(m_last.waitStatus));
    return label + ": exit status " + std::to_string(WEXITSTATUS(m_last.waitStatus));
}

} // namespace spooler
