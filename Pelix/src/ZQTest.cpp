// ZQTest.cpp -- the dry-run test task.
#include <pelix/ZQTest.h>

#include <pelix/PelixService.h>
#include <pelix/PelixMsg.h>

#include <scanlink/ScanMsg.h>

#include <chrono>
#include <cstring>

namespace {

// The least time between two actions. Steps are taken from Handle, so an action also waits for the
// next message to arrive.
constexpr auto kActionSpacing = std::chrono::seconds(15);

// Actions 5 to 13 are single SCL lines.
constexpr const char* kHardwareLines[] = {
    "pmt1 = 0, pmt2 = 0",
    "hipress off",
    "tmpr = 30",
    "hv = 8000",
    "catstage raise ignore",
    "catstage lower",
    "anostage raise ignore",
    "anostage lower",
    "user 1 cat ignore",
};

} // namespace

// The start time seeds the random sequence, so runs differ in the order of their actions.
ZQTest::ZQTest(TestLinks links)
    : PelixTask("ZQTest", "ZQTest():  unable to create MultiCast queue", 5, 1000), m_links(std::move(links)),
      m_lastAction(os::clock().now()),
      m_random(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()))
{ }

// A linear congruential generator. Bits 16 to 30 of the state are returned, giving 0 to 32767.
int ZQTest::nextRandom()
{
    m_random = m_random * 214013u + 2531011u;
    return static_cast<int>((m_random >> 16) & 0x7fffu);
}

// Restarts the spacing, so the first action comes at least 15 seconds after the task begins
// running.
unsigned ZQTest::Entry()
{
    m_lastAction = os::clock().now();
    return PelixTask::Entry();
}

// Follows the instrument and the run through the messages, then takes a step if a dry run is on.
// It returns 0 for the end message and 1 otherwise. m_state holds plain numbers that step()
// compares with.
int ZQTest::Handle(QMSG& msg)
{
    switch (msg.id) {
    case 0:
    case kMsgResponse:
        break;
    case kMsgFilesNotCreated:
    case kMsgStopRun:
    case kMsgDiskLow:
    case kMsgCapLocFailed:
        // The data set is over, so action 0 may start a new one.
        m_dataSet = false;
        break;
    case kMsgEndTask:
        Trace("Get end task msg.\n");
        return 0;
    case kMsgInstrumentDown:
        Trace("Recv ESC down msg.  Dry run stop.\n");
        m_dryRun = m_dataSet = false;
        m_state = 59;
        break;
    case kMsgInstrumentRebooting:
        Trace("Recv ESC reboot msg.  Dry run stop.\n");
        m_dryRun = m_dataSet = false;
        m_state = 60;
        break;
    case kMsgInstrumentReady:
    case kMsgScanning:
        m_state = static_cast<int>(msg.id);
        break;
    case kMsgDryRunStop:
        Trace("Recv stop dry run req.\n");
        m_dryRun = false;
        break;
    case kMsgDryRun:
        if (m_state == 59) {
            Trace("ESC down.  Cannot start dryrun.\n");
            m_dryRun = false;
        } else {
            Trace("Recv dry run req.\n");
            m_dryRun = true;
        }
        break;
    default:
        Trace("Get msg id %u, no act taken.\n", static_cast<unsigned>(msg.id));
        break;
    }
    if (m_dryRun)
        step();
    return 1;
}

void ZQTest::step()
{
    auto now = os::clock().now();
    if (now - m_lastAction < kActionSpacing)
        return;
    m_lastAction = now;
    // Gives 0 to 14: 16384 leads to 7, and just 32767 reaches 14, which does nothing. Actions 5 to
    // 13 index the nine hardware lines as 0 to 8.
    int action = nextRandom() * 14 / 32767;
    std::unique_ptr<SCAN_MSG> msg;
    switch (action) {
    case 0:
        // One data set at a time: another is not requested until a message handled above clears
        // the flag.
        if (!m_dataSet) {
            m_dataSet = true;
            ACQU_PARM run;
            run.units = 1;
            run.currentWanted = 1;
            run.rawWanted = 1;
            run.length = 99;
            std::strcpy(run.prefix, "SysTest");
            msg = MakeRecord<SCAN_MSG>(kMsgDataSet, run);
        }
        break;
    case 1:
        if (m_state == 61) {
            msg = MakeRecord<SCAN_MSG>(kMsgStartScan);
            m_state = 62;
        }
        break;
    case 2:
        if (m_state == 62)
            msg = MakeRecord<SCAN_MSG>(kMsgStopScan);
        break;
    case 3:
        msg = MakeRecord<SCAN_MSG>(kMsgSclLine, "SysTest");
        break;
    case 4:
        // The flag stays set here; it is cleared when kMsgStopRun comes back to Handle.
        if (m_dataSet)
            msg = MakeRecord<SCAN_MSG>(kMsgStopRun);
        break;
    case 14:
        break;
    default:
        msg = MakeRecord<SCAN_MSG>(kMsgSclLine, kHardwareLines[action - 5]);
        break;
    }
    if (msg)
        send(std::move(msg));
}

// A refused request shuts the service down, because the dry run cannot go on without the SCL task.
void ZQTest::send(std::unique_ptr<SCAN_MSG> msg)
{
    if (!m_links.scl.PostRequest(std::move(msg)))
        Shutdown(kShutdownRefusedPost, 1);
}
