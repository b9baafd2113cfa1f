// PelixLinkLiveTest.cpp -- the Scanlink session against the program pelix and the simulated
// instrument: hello and announcement, an inquiry answered through the host record, and a pelix
// killed outright, then started again.
#include "LivePelix.h"

#include <scanlink/ScanlinkSession.h>

#include <scsi/Port.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using livepelix::Child;
using livepelix::Window;

} // namespace

// Takes one Scanlink session through connection, inquiry, loss and reconnection, with the
// simulator and pelix as child processes. Each phase waits for the window message that ends it
// before the next begins.
TEST(ScanlinkWithPelix, AnnouncedAnsweredAndFoundAgainAfterAKill)
{
    testkit::TempRoot root;
    ASSERT_EQ(testkit::runTool(std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null", nullptr), 0);
    Child instrument({ESCSIM_PATH, "--port", "0"});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Tries the port every 5 ms, for up to 60 seconds, so that pelix is started after the
    // instrument can be reached.
    while (!scsi::openPort(0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string pelix = PELIX_PATH;
    auto first = std::make_unique<Child>(std::vector<std::string>{pelix, "-debug"}, true);

    // Declared before the session and so destroyed after it, because the session keeps posting to
    // this window.
    Window window;
    ScanlinkSession session;
    session.SetWindow(&window);
    ASSERT_TRUE(window.waitFor(kScanlinkConnectedMessage)) << "hello accepted, window announced";
    EXPECT_TRUE(session.DoCAECommand1());
    auto answer = window.waitFor(kScanlinkAnswerMessage);
    ASSERT_TRUE(answer && answer->answer);
    session.GetInstrumentParameters(answer->answer.get(), nullptr, nullptr, nullptr);
    EXPECT_TRUE(session.GetCurErrorState(nullptr, nullptr, nullptr, nullptr, 0)) << "pelix runs";

    // SIGKILL leaves pelix no chance to sign off, so the session has to notice the loss from the
    // connection itself.
    first->end(SIGKILL);
    EXPECT_TRUE(window.waitFor(kScanlinkGoneMessage)) << "a broken pipe";
    // Nothing is called on the session here; it has to find the new process by itself.
    Child second({pelix, "-debug"}, true);
    EXPECT_TRUE(window.waitFor(kScanlinkConnectedMessage)) << "found again";
    session.Stop();
}
