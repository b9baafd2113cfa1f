// JobRunnerTest.cpp -- how jobs become programs and their report lines.
#include <spooler/JobRunner.h>
#include <spooler/WarmCaller.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

using spooler::Job;

TEST(JobRunnerTest, ArgumentsFromTheCommandLineAndTheFile)
{
    struct Case {
        const char* command;
        const char* file;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"\"/opt/base call/batchcall\" -e -bc %1 -if",
         "/runs/A01 x.fsa",
         {"/opt/base call/batchcall", "-e", "-bc", "%1", "-if", "/runs/A01 x.fsa"}},
        // A name holding a blank arrives quoted and stays one argument.
        {"/bin/bc -e -bc \"Call Plug\" -if", "f", {"/bin/bc", "-e", "-bc", "Call Plug", "-if", "f"}},
        // Shell syntax is text, never run.
        {"/bin/bc ; rm -rf $HOME", "", {"/bin/bc", ";", "rm", "-rf", "$HOME"}},
        {"   ", "f", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(spooler::argumentsOf({"job", c.command, c.file}), c.expected);
    }
}

TEST(JobRunnerTest, JobsOfASubmissionThenItsCleanup)
{
    spooler::Submission s;
    s.files = {"a.fsa", "a.fsa"};
    s.commands = {"bc -bc A -if", "bc -bc B -if"};
    s.cleanup = "clean P1";
    auto jobs = spooler::jobsOf(s);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0].label, "job 1 of 2");
    EXPECT_EQ(jobs[1].lastArgument, "a.fsa");
    EXPECT_EQ(jobs[2].label, "clean-up");
    EXPECT_EQ(jobs[2].lastArgument, "");
    for (const char* blank : {"", "  "}) {
        s.cleanup = blank;
        EXPECT_EQ(spooler::jobsOf(s).size(), 2u);
    }
}

TEST(JobRunnerTest, ReportLines)
{
    struct Case {
        const char* command;
        const char* expected;
    };
    const Case cases[] = {
        {"/bin/sh -c \"exit 0\"", "j: exit status 0"},
        {"/bin/sh -c \"exit 7\"", "j: exit status 7"},
        {"/bin/sh -c \"kill -9 $$\"", "j: killed by signal 9"},
        {"/no/such/program -if", "j: cannot start /no/such/program: No such file or directory"},
        {" ", "j: empty command, skipped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spooler::runJob({"j", c.command, ""}), c.expected);
}

TEST(JobRunnerTest, JobsRunOneAtATimeInOrder)
{
    testkit::TempRoot root;
    const std::string log = (root / "order.txt").string();
    std::vector<std::string> lines;
    std::mutex lock;
    {
        spooler::JobRunner runner([&](const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(line);
        });
        std::vector<Job> jobs;
        // The first job sleeps before it writes: were jobs run side by side, the second would
        // write first.
        jobs.push_back({"one", "/bin/sh -c \"sleep 0.2; echo 1 >> '" + log + "'\"", ""});
        jobs.push_back({"two", "/bin/sh -c \"echo 2 >> '" + log + "'\"", ""});
        runner.queue(std::move(jobs));
        runner.queue({{"three", "/bin/sh -c \"echo 3 >> '" + log + "'; exit 3\"", ""}});
        runner.drain();
        EXPECT_EQ(testkit::readFile(log), "1\n2\n3\n");
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"one: exit status 0", "two: exit status 0", "three: exit status 3"}));
}

TEST(JobRunnerTest, ABatchCallerWithoutAWarmParentIsStartedPlainly)
{
    // A program of the batch caller's name that knows no warm mode: its start as a parent fails
    // once, and each job then runs as a program of its own.
    testkit::TempRoot root;
    const auto program = root / "batchcall";
    const std::string log = (root / "runs.txt").string();
    testkit::writeFile(program, "#!/bin/sh\necho \"$*\" >> '" + log + "'\nexit 3\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    spooler::WarmCaller warm;
    for (const char* file : {"A01.rsd", "B01.rsd"})
        EXPECT_EQ(spooler::runJob({"j", "\"" + program.string() + "\" -e -if", file}, warm),
                  "j: exit status 3");
    EXPECT_EQ(warm.parentPid(), -1);
    EXPECT_EQ(testkit::readFile(log), "--serve-samples\n-e -if A01.rsd\n-e -if B01.rsd\n");
}
