// JobRunner.cpp -- running the spooler's jobs, one at a time.
#include <spooler/JobRunner.h>

#include <os/CommandLine.h>
#include <os/Root.h>
#include <os/Spawn.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/wait.h>

namespace spooler {

// Turns a submission into labelled jobs and runs them one at a time on a worker thread, passing a
// report line for each to the callback. queue() appends to m_jobs and work() takes from its front;
// a job is split into arguments, offered to the warm caller and, if that gives no line, started as
// a process of its own and waited for. m_lock guards m_jobs, m_busy and m_stopping; m_changed
// wakes both the worker and drain().
std::vector<Job> jobsOf(const Submission& s)
{
    std::vector<Job> jobs;
    const std::size_t n = s.commands.size();
    for (std::size_t k = 0; k < n; ++k)
        jobs.push_back({"job " + std::to_string(k + 1) + " of " + std::to_string(n), s.commands[k],
                        k < s.files.size() ? s.files[k] : std::string()});
    // An empty clean-up, or one of blanks and tabs alone, adds no job.
    if (s.cleanup && s.cleanup->find_first_not_of(" \t") != std::string::npos)
        jobs.push_back({"clean-up", *s.cleanup, {}});
    return jobs;
}

std::vector<std::string> argumentsOf(const Job& job)
{
    std::vector<std::string> args = os::splitCommandLine(job.commandLine);
    if (args.empty())
        return args;
    args[0] = os::hostPath(args[0]).string();
    // Added after the split, so a file name with a blank, such as /runs/A01 x.fsa, stays one
    // argument.
    if (!job.lastArgument.empty())
        args.push_back(job.lastArgument);
    return args;
}

namespace {

std::string startJob(const Job& job, const std::vector<std::string>& args)
{
    // The spooler has no input to give: a job that reads its standard input gets end of file.
    os::SpawnOptions options;
    options.searchPath = true;
    options.nullInput = true;
    const pid_t pid = os::spawnProcess(args[0], args, options);
    if (pid < 0)
        return job.label + ": cannot start " + args[0] + ": " + std::strerror(errno);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return job.label + ": lost " + args[0] + ": " + std::strerror(errno);
    if (WIFSIGNALED(status))
        return job.label + ": killed by signal " + std::to_string(WTERMSIG(status));
    return job.label + ": exit status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

std::string runJob(const Job& job)
{
    const std::vector<std::string> args = argumentsOf(job);
    if (args.empty())
        return job.label + ": empty command, skipped";
    return startJob(job, args);
}

std::string runJob(const Job& job, WarmCaller& warm)
{
    const std::vector<std::string> args = argumentsOf(job);
    if (args.empty())
        return job.label + ": empty command, skipped";
    // Any line, even one that reports a loss, ends the job here; going on to startJob could run it
    // twice.
    if (std::optional<std::string> line = warm.run(job.label, args))
        return *line;
    return startJob(job, args);
}

JobRunner::JobRunner(std::function<void(const std::string&)> report)
    : m_report(std::move(report)), m_worker([this] { work(); })
{ }

// Jobs still queued are run before the join returns, since work() leaves only when m_jobs is
// empty; dropQueued() beforehand avoids that.
JobRunner::~JobRunner()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

void JobRunner::queue(std::vector<Job> jobs)
{
    {
        std::lock_guard guard(m_lock);
        for (Job& j : jobs)
            m_jobs.push_back(std::move(j));
    }
    // The worker and drain() wait on the same condition variable for different things, so waking
    // just one could leave the worker asleep.
    m_changed.notify_all();
}

void JobRunner::drain()
{
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_jobs.empty() && !m_busy; });
}

bool JobRunner::idle()
{
    std::lock_guard guard(m_lock);
    return m_jobs.empty() && !m_busy;
}

std::size_t JobRunner::dropQueued()
{
    std::size_t dropped = 0;
    {
        std::lock_guard guard(m_lock);
        dropped = m_jobs.size();
        m_jobs.clear();
    }
    m_changed.notify_all();
    return dropped;
}

void JobRunner::work()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and nothing is left to run
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set under the same lock as the pop, so drain() and idle() cannot take the emptied queue
        // for a finished one.
        m_busy = true;
        guard.unlock();
        const std::string line = runJob(job, m_warm);
        // Reported before m_busy clears, so drain() returns only after the last line is delivered;
        // a callback that called drain() would wait for itself.
        m_report(line);
        guard.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace spooler
