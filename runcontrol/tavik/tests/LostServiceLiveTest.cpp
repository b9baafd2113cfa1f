// LostServiceLiveTest.cpp -- a step of the run-control program that loses what it runs on, through
// the real scan controller link against pelix and the simulated instrument on the faster clock:
// pelix killed outright while the step waits on its script (the step ends as failed and the
// operator is told; a new pelix takes the next step), and the instrument killed while the step
// runs (pelix says so once, not once per check; the abort ends the step; the instrument started
// again is found, loaded with its firmware, and runs the next step).
#include "PelixStepFixture.h"

#include <tavikcore/Events.h>
#include <tavikcore/TavikDoc.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using livepelix::Clock;
using livepelix::PulseWatch;

constexpr const char* kNotRunning = "Pelix is not running.";

class LostService : public livepelix::TavikWithPelix {
protected:
    void SetUp() override
    {
        // Fifty times faster than real time: the programs inherit the scale.
        ::setenv("CORVEX_TIME_SCALE", "0.02", 1);
        TavikWithPelix::SetUp();
    }
    void TearDown() override
    {
        TavikWithPelix::TearDown();
        ::unsetenv("CORVEX_TIME_SCALE");
    }

    std::unique_ptr<livepelix::Child> startInstrument()
    {
        auto instrument = std::make_unique<livepelix::Child>(
            std::vector<std::string>{ESCSIM_PATH, "--port", "0", "--boot"});
        const auto deadline = Clock::now() + 60s;
        while (!scsi::openPort(0) && Clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return instrument;
    }
    std::unique_ptr<livepelix::Child> startPelix()
    {
        return std::make_unique<livepelix::Child>(std::vector<std::string>{PELIX_PATH, "-debug"}, true,
                                                  pelixLog.string());
    }
    // The link knows pelix runs and its instrument is up (code 31: a script, the instrument's
    // own start-up one, still runs).
    bool instrumentUp()
    {
        return pumpUntil([&] {
            int code = 31;
            session.GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
            return answers > 0 && link.IsPelixRunning() && !session.PelixDownOrReboot() && code != 31 &&
                   !link.m_bFirstContact;
        });
    }
    std::size_t logLines() const
    {
        std::ifstream in(pelixLog);
        return std::size_t(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
    }
    // A short step run to its end: true when it ended with "Done" and the finished pulse.
    bool shortStepRuns()
    {
        const int run = load("hv 5000\nhv 0", "hv 0");
        views.activities.clear();
        PulseWatch finished("Corvex Tavik Finished");
        if (!doc.CanStartProtocol() || !CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start())
            return false;
        const bool ended = pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; });
        return ended && finished.stop() == 1 &&
               std::find(views.activities.begin(), views.activities.end(), "Done") != views.activities.end();
    }

    std::filesystem::path pelixLog = root / "pelix.log";
};

} // namespace

TEST_F(LostService, PelixKilledMidStepEndsTheStepAndANewPelixRunsTheNext)
{
    auto instrument = startInstrument();
    auto pelix = startPelix();
    ASSERT_TRUE(instrumentUp()) << "connects " << connects << ", answers " << answers;
    views.boxes.clear();

    // The step's script sleeps for an hour of the faster clock: only the lost pelix ends it.
    const int run = load("hv 5000\nSLEEP 3600\nhv 0", "hv 0");
    PulseWatch finished("Corvex Tavik Finished");
    ASSERT_TRUE(doc.CanStartProtocol());
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    ASSERT_TRUE(pumpUntil([&] { return link.m_bCommandPending && answers > 2; }));

    pelix->end(SIGKILL);
    ASSERT_TRUE(pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "the step still waits on a pelix that is gone";
    EXPECT_EQ(gones, 1);
    EXPECT_EQ(views.boxes, std::vector<std::string>{kNotRunning});
    EXPECT_NE(std::find(views.activities.begin(), views.activities.end(), kNotRunning),
              views.activities.end());
    EXPECT_EQ(std::find(views.activities.begin(), views.activities.end(), "Done"), views.activities.end());
    EXPECT_EQ(finished.stop(), 0) << "a failed step pulses nothing";
    messages.clear();
    EXPECT_FALSE(doc.CanStartProtocol());
    EXPECT_EQ(messages, std::vector<std::string>{kNotRunning});

    // pelix started again: the next step runs to its end.
    pelix = startPelix();
    ASSERT_TRUE(pumpUntil([&] { return connects == 2 && link.IsPelixRunning(); }));
    ASSERT_TRUE(instrumentUp());
    EXPECT_TRUE(shortStepRuns()) << "boxes " << views.boxes.size() << ": " << views.boxes.back();
}

TEST_F(LostService, InstrumentKilledMidStepIsLoggedOnceAbortedAndFoundAgainWhenRestarted)
{
    auto instrument = startInstrument();
    auto pelix = startPelix();
    ASSERT_TRUE(instrumentUp()) << "connects " << connects << ", answers " << answers;
    views.boxes.clear();

    // The instrument goes while the step sleeps; its last command meets nothing.
    const int run = load("hv 5000\nSLEEP 60\nhv 0", "hv 0");
    views.answers = {IDABORT};
    ASSERT_TRUE(doc.CanStartProtocol());
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    ASSERT_TRUE(pumpUntil([&] { return link.m_bCommandPending && answers > 2; }));
    instrument->end(SIGKILL);

    // The error box, answered Abort: the abort script cannot reach the instrument, and the step
    // ends all the same.
    ASSERT_TRUE(pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "boxes " << views.boxes.size();
    ASSERT_FALSE(views.boxes.empty());
    EXPECT_EQ(std::find(views.activities.begin(), views.activities.end(), "Done"), views.activities.end());

    // Two minutes of the faster clock with the instrument away (sixty checks): pelix's log holds
    // the instrument's going, not a line per check.
    ASSERT_TRUE(pumpUntil([&] { return session.PelixDownOrReboot(); })) << "pelix never saw it go";
    const std::size_t before = logLines();
    std::this_thread::sleep_for(2400ms);
    const std::size_t during = logLines() - before;
    EXPECT_LE(during, 3u) << testkit::readFile(pelixLog);
    const std::string log = testkit::readFile(pelixLog);
    for (const char* once : {"Get ESC down msg.", "DevIoControl error"}) {
        std::size_t count = 0;
        for (std::size_t at = log.find(once); at != std::string::npos; at = log.find(once, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << once << "\n" << log;
    }

    // The instrument started again in its boot firmware: pelix finds it, loads the firmware, and
    // the next step runs to its end.
    instrument = startInstrument();
    views.boxes.clear();
    ASSERT_TRUE(instrumentUp()) << log;
    EXPECT_TRUE(shortStepRuns()) << (views.boxes.empty() ? "" : views.boxes.back());
}
