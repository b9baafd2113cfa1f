// Spawn.cpp -- starting another program without a shell.
#include <os/Spawn.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>

// Starts a program directly through posix_spawn and returns its process id, or -1 with errno set.
// SpawnSetup turns the options into spawn attributes and file actions, and must outlive the spawn
// call that reads them. The child gets this process's environment.
extern char** environ;

namespace os {

namespace {

// The attribute and file-action objects of one start, destroyed on every way out.
class SpawnSetup {
public:
    SpawnSetup() = default;
    // A copy would destroy the same attribute and action objects a second time.
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup()
    {
        if (m_hasAttr)
            posix_spawnattr_destroy(&m_attr);
        if (m_hasActions)
            posix_spawn_file_actions_destroy(&m_actions);
    }

    // Returns 0 or an error number. After a failure halfway, the destructor still frees whatever
    // was initialised.
    int apply(const SpawnOptions& options)
    {
        if (options.newSession) {
            if (int rc = posix_spawnattr_init(&m_attr); rc != 0)
                return rc;
            // Set before the flags call, so that a failure there still destroys the attributes.
            m_hasAttr = true;
            if (int rc = posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID); rc != 0)
                return rc;
        }
        if (options.nullInput) {
            if (int rc = initActions(); rc != 0)
                return rc;
            if (int rc = posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0); rc != 0)
                return rc;
        }
        if (!options.workingDirectory.empty()) {
            if (int rc = initActions(); rc != 0)
                return rc;
            if (int rc = posix_spawn_file_actions_addchdir_np(&m_actions, options.workingDirectory.c_str());
                rc != 0)
                return rc;
        }
        return 0;
    }

    // Null tells posix_spawn to use its defaults, so an object that was never initialised is not
    // handed over.
    const posix_spawnattr_t* attr() const { return m_hasAttr ? &m_attr : nullptr; }
    const posix_spawn_file_actions_t* actions() const { return m_hasActions ? &m_actions : nullptr; }

private:
    // Null input and a working directory share one action list; a second init would lose the
    // actions already added.
    int initActions()
    {
        if (m_hasActions)
            return 0;
        if (int rc = posix_spawn_file_actions_init(&m_actions); rc != 0)
            return rc;
        m_hasActions = true;
        return 0;
    }

    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_hasAttr = false;
    bool m_hasActions = false;
};

} // namespace

pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args,
                   const SpawnOptions& options)
{
    if (program.empty()) {
        errno = EINVAL;
        return -1;
    }
    // The strings are copied because argv needs writable pointers. With no args, program "ls"
    // gives argv {"ls", null}; otherwise args[0] is the child's argv[0], not program.
    std::vector<std::string> owned = args.empty() ? std::vector<std::string>{program} : args;
    std::vector<char*> argv;
    argv.reserve(owned.size() + 1);
    for (std::string& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    SpawnSetup setup;
    if (int rc = setup.apply(options); rc != 0) {
        errno = rc;
        return -1;
    }
    pid_t pid = 0;
    const int rc =
        options.searchPath
            ? posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
            : posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    // The posix_spawn calls return the error number, so it is copied to errno for the caller.
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

pid_t spawnProcess(const std::string& program, const std::vector<std::string>& args, bool searchPath)
{
    SpawnOptions options;
    options.searchPath = searchPath;
    return spawnProcess(program, args, options);
}

} // namespace os
