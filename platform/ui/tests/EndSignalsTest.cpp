// EndSignalsTest.cpp -- an end signal reaches the program's handler on the main thread, once; the
// next one would take the signal's default action.
#include <ui/EndSignals.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/thread.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

class EndSignals : public ui::testing::GuiTest { };

bool isDefault(int signal)
{
    struct sigaction now { };
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST_F(EndSignals, ASignalFromAnotherThreadRunsTheHandlerOnceOnTheMainThread)
{
    int calls = 0;
    bool onMainThread = false;
    ASSERT_TRUE(ui::setEndSignalHandler([&] {
        ++calls;
        onMainThread = wxIsMainThread();
    }));
    EXPECT_FALSE(isDefault(SIGTERM));
    // Nothing runs inside the signal: the handler waits for the event loop.
    std::thread([] { ::kill(::getpid(), SIGHUP); }).join();
    EXPECT_EQ(calls, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (calls == 0 && std::chrono::steady_clock::now() < deadline)
        pump(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMainThread);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_TRUE(isDefault(signal)) << signal;

    // Installed again and then removed: the signals take their default action again.
    ASSERT_TRUE(ui::setEndSignalHandler([&] { ++calls; }));
    EXPECT_FALSE(isDefault(SIGINT));
    ASSERT_TRUE(ui::setEndSignalHandler({}));
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_TRUE(isDefault(signal)) << signal;
    EXPECT_EQ(calls, 1);
}

} // namespace
