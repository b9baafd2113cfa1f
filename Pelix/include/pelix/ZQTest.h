// ZQTest.h -- the dry-run test task: exercises the instrument with random requests, unattended.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <os/Clock.h>

#include <cstdint>
#include <memory>

struct SCAN_MSG;

/// The test task posts only SCL lines.
struct TestLinks {
    SclPort scl;
};

/// While a dry run is on, sends one randomly chosen request to the SCL task at most every 15
/// seconds of os::clock(); follows the instrument state so that a dry run ends when the
/// instrument goes down or reboots.
class ZQTest : public PelixTask {
public:
    explicit ZQTest(TestLinks links);
    /// Seeds the task's generator (0 to 32767, the C library's classic sequence). Start-up seeds it
    /// with the time; tests with a fixed value.
    void SeedRandom(std::uint32_t seed) { m_random = seed; }
    bool DryRunOn() const { return m_dryRun; }
    bool DataSetOpen() const { return m_dataSet; }
    int InstrumentState() const { return m_state; }

protected:
    unsigned Entry() override;
    int Handle(QMSG& msg) override;

private:
    TestLinks m_links;
    void step();
    void send(std::unique_ptr<SCAN_MSG> msg);
    int nextRandom();

    bool m_dryRun = false;
    bool m_dataSet = false;
    int m_state = 59;
    os::Clock::time_point m_lastAction;
    std::uint32_t m_random = 1;
};
