// JobRunner.h -- the spooler's queue: jobs run one at a time on a worker thread, in the order they
// were queued, each as a program with its arguments and never through a shell.
#pragma once

#include <spooler/Submission.h>
#include <spooler/WarmCaller.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spooler {

/// One program run: its command line (split as programs here split theirs) and, when not empty, a
/// last argument appended after it (the sample file after "-if").
struct Job {
    std::string label; ///< "job 2 of 5" or "clean-up", for the report line
    std::string commandLine;
    std::string lastArgument;
};

/// The jobs of a submission in order: one per command, then the clean-up line when it is not empty.
std::vector<Job> jobsOf(const Submission& submission);

/// The argument vector a job runs with; empty when its command line is blank.
std::vector<std::string> argumentsOf(const Job& job);

/// Runs a job and waits for it; the report line: "<label>: exit status N", "<label>: killed by
/// signal N", "<label>: cannot start <program>: <reason>" or "<label>: empty command, skipped".
std::string runJob(const Job& job);

/// The same, the batch caller's jobs run through `warm`'s parent where it takes them.
std::string runJob(const Job& job, WarmCaller& warm);

class JobRunner {
public:
    /// `report` gets each job's report line, from the worker thread.
    explicit JobRunner(std::function<void(const std::string&)> report);
    /// Runs what is queued, then stops the worker.
    ~JobRunner();
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;

    void queue(std::vector<Job> jobs);
    /// Waits until every queued job has run.
    void drain();
    /// True when no job waits or runs.
    bool idle();
    /// Removes the jobs not yet started (the running one goes on); returns how many were removed.
    std::size_t dropQueued();

private:
    void work();

    std::function<void(const std::string&)> m_report;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    WarmCaller m_warm; // used by the worker only
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace spooler
