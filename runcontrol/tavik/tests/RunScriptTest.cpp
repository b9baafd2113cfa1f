// RunScriptTest.cpp -- Run_Script on the run: the program's argument vector, the wait switch, the
// 0x842 that lets the step go on, and a killed watcher. The programs are small shell scripts.
#include "StepFixture.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <testkit/TempRoot.h>
#include <ui/Beep.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Queues the 0x842 posts, which arrive on the watcher's thread, as the main window's queue does.
class PostingViews : public FakeViews {
public:
    void PostScriptEnded() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_posts;
        m_queue.push_back(CTavikDoc::kMsgScriptEnded);
        m_posted.notify_all();
    }
    /// The main window's turn: each queued message goes to its handler.
    void dispatch()
    {
        std::vector<UINT> queue;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            queue.swap(m_queue);
        }
        for (UINT message : queue) {
            if (message == CTavikDoc::kMsgScriptEnded) {
                EXPECT_EQ(CTavikDoc::OnScriptEnded(0, 0), 0);
            }
        }
    }
    bool waitForPosts(int n, std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_posted.wait_for(hold, limit, [&] { return m_posts >= n; });
    }
    int posts()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_posts;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
    int m_posts = 0;
    std::vector<UINT> m_queue;
};

bool waitForFile(const fs::path& path)
{
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class RunScript : public StepFixture<PostingViews> {
protected:
    void SetUp() override
    {
        StepFixture::SetUp();
        // The options are process-wide: an earlier case that loaded an installation leaves automatic
        // base calling on, and the run's end then asks for a spooler that is not there.
        m_previousOptions = CProtocolOptions::Get();
        CProtocolOptions::Get() = CProtocolOptions();
        programs = root / "dir with blank";
        fs::create_directories(programs);
    }
    void TearDown() override
    {
        StepFixture::TearDown();
        CProtocolOptions::Get() = m_previousOptions;
    }

    // A program that writes its arguments, one per line, to argv.txt and at its end touches
    // "done"; with `hold` it first touches "started" and waits for the file "go".
    fs::path writeProgram(bool hold)
    {
        const fs::path program = programs / "prog";
        std::ofstream(program)
            << "#!/bin/sh\n"
            << (hold ? "touch '" + (root / "started").string() + "'\n" : "")
            << (hold ? "while [ ! -e '" + (root / "go").string() + "' ]; do sleep 0.01; done\n" : "")
            << "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (root / "argv.tmp").string()
            << "'\n"
            << "mv '" << (root / "argv.tmp").string() << "' '" << (root / "argv.txt").string() << "'\n"
            << "touch '" << (root / "done").string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        return program;
    }

    fs::path programs;

private:
    CProtocolOptions m_previousOptions;
};

TEST_F(RunScript, WaitsForTheProgramThenTheStepGoesOn)
{
    const fs::path program = writeProgram(false);
    const int run = load("Run_Script /S \"" + program.string() + "\" a\nBeep 440 100");
    views.injectionTask = run;
    views.plate.csPlateID = "P\"7"; // a quote in a value cannot split or join arguments
    views.newRunID = "Run01";
    // The step's start makes the run folder from the application's storage folder.
    doc.m_csaStoragePaths.assign(std::size_t(std::max(CMacrosAndApps::GetCurrentApplication(), 0) + 1),
                                 "C:\\Data");
    doc.m_csParameterSheetName = "sheet one.psd";

    ASSERT_TRUE(start(run));
    ASSERT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the step waits for the program";
    ASSERT_TRUE(views.waitForPosts(1, 10s));
    // The post came after the program ended, so its record is complete.
    EXPECT_EQ(readLines(root / "argv.txt"),
              (std::vector<std::string>{program.string(), "a", "P\"7", "C:\\Data\\P\"7Run01", "Seq",
                                        "sheet one.psd"}));
    EXPECT_TRUE(beeps.empty());
    views.dispatch();
    EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{440, 100}}));
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(RunScript, WithoutTheSwitchTheStepGoesOnWhileTheProgramRuns)
{
    const fs::path program = writeProgram(true);
    const int run = load("Run_Script \"" + program.string() + "\" x\"y z\"");
    views.injectionTask = run + 1; // not the injection: only the application is added
    ASSERT_TRUE(start(run));
    ASSERT_TRUE(views.waitForPosts(1, 10s));
    EXPECT_FALSE(fs::exists(root / "done")) << "posted before the program ended";
    std::ofstream(root / "go") << "";
    ASSERT_TRUE(waitForFile(root / "done"));
    EXPECT_EQ(readLines(root / "argv.txt"), (std::vector<std::string>{program.string(), "xy z", "Seq"}));
    views.dispatch();
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
}

TEST_F(RunScript, AProgramThatCannotStartStillLetsTheStepGoOn)
{
    const int run = load("Run_Script /s " + (programs / "missing").string());
    ASSERT_TRUE(start(run));
    EXPECT_TRUE(views.waitForPosts(1, 10s));
    views.dispatch();
    EXPECT_EQ(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr);
}

TEST_F(RunScript, AKilledWatcherNeitherWaitsNorPostsAndTheProgramRunsOn)
{
    const fs::path program = writeProgram(true);
    const int run = load("Run_Script /S \"" + program.string() + "\"");
    ASSERT_TRUE(start(run));
    ASSERT_TRUE(waitForFile(root / "started"));
    CEventOut::KillScriptThread();
    std::ofstream(root / "go") << "";
    ASSERT_TRUE(waitForFile(root / "done"));
    std::this_thread::sleep_for(200ms); // room for a post that must not come
    EXPECT_EQ(views.posts(), 0);
    ASSERT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the step waits for a stop";
}

} // namespace
