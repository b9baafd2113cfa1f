// TavikStepLiveTest.cpp -- a step of the run-control program through the real scan controller
// link, against pelix and the simulated instrument: a node error answered Retry (the same command
// under a new tag) and then Abort (no "Done", no pulse), and a pelix killed outright, on which
// the start check refuses every step until a new one answers.
#include "PelixStepFixture.h"

#include <tavikcore/Events.h>
#include <tavikcore/TavikDoc.h>

#include <os/NamedObjects.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using livepelix::Clock;
using livepelix::PulseWatch;
using livepelix::TavikWithPelix;

} // namespace

TEST_F(TavikWithPelix, NodeErrorRetriedThenAbortedAndAKilledPelixRefusesTheNextStep)
{
    // The high-voltage board fails its next two commands.
    livepelix::Child instrument({ESCSIM_PATH, "--port", "0", "--boot", "--fault", "node-error=Ephv:0x21",
                                 "--fault", "node-error=Ephv:0x21"});
    auto deadline = Clock::now() + 60s;
    while (!scsi::openPort(0) && Clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    const std::string pelix = PELIX_PATH;
    auto first = std::make_unique<livepelix::Child>(std::vector<std::string>{pelix, "-debug"}, true);

    // 0x466, the inquiry after the frame's timer, and answers until the instrument is up.
    // (Code 31: a script, the instrument's own start-up one, still runs.)
    ASSERT_TRUE(pumpUntil([&] {
        int code = 31;
        session.GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
        return answers > 0 && link.IsPelixRunning() && !session.PelixDownOrReboot() && code != 31 &&
               !link.m_bFirstContact;
    })) << "connects "
        << connects << ", answers " << answers;
    EXPECT_EQ(connects, 1);
    // The first contact may show the instrument's state in a box of its own (on a loaded machine
    // the instrument is often still unknown then); only the step's boxes count below.
    views.boxes.clear();

    const int run = load("hv 5000\nhv 0", "hv 0");
    views.answers = {IDRETRY, IDABORT};
    PulseWatch finished("Corvex Tavik Finished");
    ASSERT_TRUE(doc.CanStartProtocol()); // as the task view asks before every start
    ASSERT_TRUE(CEventSendNew::Create(CEventInOut::kRunId, 0, 0, run)->Start());
    const std::uint32_t firstTag = link.m_dwTag;
    ASSERT_TRUE(pumpUntil([&] { return views.boxes.size() == 1; })) << "the node error's box";
    EXPECT_EQ(views.boxes[0].rfind("Error on node ", 0), 0u) << views.boxes[0];
    // Retry sent the same command under the next tag; it failed again, and Abort ended the step.
    ASSERT_TRUE(pumpUntil([&] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; }))
        << "boxes " << views.boxes.size();
    ASSERT_EQ(views.boxes.size(), 2u);
    EXPECT_EQ(views.boxes[1], views.boxes[0]);
    EXPECT_GE(link.m_dwTag, firstTag + 2) << "the retry and the abort each got a tag of their own";
    EXPECT_EQ(logged(), (std::vector<std::string>{"hv 5000", "hv 5000", "hv 0"}));
    EXPECT_TRUE(std::none_of(views.activities.begin(), views.activities.end(),
                             [](const std::string& a) { return a == "Done"; }));
    EXPECT_EQ(finished.stop(), 0) << "an aborted step pulses nothing";

    // pelix killed: 0x467, and the task view's start check refuses with the document's own text.
    first->end(SIGKILL);
    ASSERT_TRUE(pumpUntil([&] { return gones > 0; })) << "a broken pipe";
    messages.clear();
    EXPECT_FALSE(doc.CanStartProtocol());
    EXPECT_EQ(messages, std::vector<std::string>{"Pelix is not running."});

    // A new pelix is found again and answers the inquiry.
    livepelix::Child second({pelix, "-debug"}, true);
    ASSERT_TRUE(pumpUntil([&] { return connects == 2 && link.IsPelixRunning(); }));
    EXPECT_TRUE(doc.CanStartProtocol());
}
