// ProgressTest.cpp -- the status-bar percentage and the report callbacks, with a scripted window host.
#include <core/Progress.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the progress percentage and the report callbacks against two recording test doubles. Host
// keeps switches and counters that the first test sets and reads, and Bar stores the pane texts in
// order. They are registered through global setters, so the test has to unregister them before its
// local objects go.
class Host : public CoreUiHost {
public:
    void WaitCursor(int op) override { cursor += op; }
    bool HasMainWindow() const override { return true; }
    bool IsMainWindowEnabled() const override { return enabled; }
    void EnableMainWindow(bool e) override { enabled = e; }
    // Always true, so the code under test must take a limited number of messages per call; waiting
    // for an empty queue would never end.
    bool MessagePending() override { return true; }
    void PumpMessage() override { ++pumped; }
    bool IsEscapeDown() override { return escape; }
    void SetPumpTimer(bool on) override { timer = on; }
    int cursor = 0;
    bool enabled = true;
    bool escape = false;
    bool timer = false;
    int pumped = 0;
};

class Bar : public CoreStatusSink {
public:
    void SetPaneText(int pane, std::string_view text) override
    {
        texts.push_back(std::to_string(pane) + ":" + std::string(text));
    }
    void Invalidate() override { }
    std::vector<std::string> texts;
};

TEST(Progress, PercentShowsEachValueOncePumpsAndStopsOnEscape)
{
    Host host;
    Bar bar;
    CORE_SetUiHost(&host);
    CORE_SetStatusBar(&bar);
    EXPECT_EQ(APP_MonitorPercent(1, 2, 1), 0) << "no percentage running";
    ASSERT_EQ(APP_BeginPercent(), 1);
    EXPECT_FALSE(host.enabled);
    EXPECT_TRUE(host.timer);
    EXPECT_EQ(APP_MonitorPercent(50, 100, 1), 0);
    EXPECT_EQ(APP_MonitorPercent(50, 100, 1), 0);
    EXPECT_EQ(APP_MonitorPercent(3, 0, 1), 0) << "a total of 0 shows nothing";
    // Three messages for the three calls since APP_BeginPercent: the repeated value and the zero
    // total pump too, while the call before the start did not.
    EXPECT_EQ(host.pumped, 3);
    host.escape = true;
    EXPECT_EQ(APP_MonitorPercent(60, 100, 0), 1);
    host.escape = false;
    // Escape is released again, yet the abort still holds.
    EXPECT_EQ(APP_MonitorPercent(100, 100, 1), 1);
    APP_EndPercent();
    EXPECT_TRUE(host.enabled);
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(host.cursor, 0);
    // 50% appears once despite two calls, and the 60% call, made with 0 as its last argument,
    // leaves no text.
    EXPECT_EQ(bar.texts, (std::vector<std::string>{"0:", "0: 50% done.  Press ESC to abort.",
                                                   "0:100% done.  Press ESC to abort.", "0:Ready"}));

    // Without a status bar the window is still disabled, pumped and Escape still stops.
    CORE_SetStatusBar(nullptr);
    APP_BeginPercent();
    EXPECT_FALSE(host.enabled);
    host.escape = true;
    EXPECT_EQ(APP_MonitorPercent(10, 100, 1), 1);
    APP_EndPercent();
    CORE_SetUiHost(nullptr);
}

int begin(std::int32_t, std::int32_t)
{
    return 1;
}

TEST(Progress, ReportCallbacksAreHandedOutOnlyWhileEnabled)
{
    CORE_SetBeginReportCallBack(&begin);
    // The setting is global, so the old one is kept and put back at the end.
    const int previous = CORE_EnableReportCallBack(0);
    EXPECT_EQ(CORE_GetBeginReportCallBack(), nullptr);
    EXPECT_EQ(CORE_EnableReportCallBack(1), 0);
    EXPECT_EQ(CORE_GetBeginReportCallBack(), &begin);
    CORE_EnableReportCallBack(previous);
    CORE_SetBeginReportCallBack(nullptr);
    EXPECT_EQ(std::string(CORE_SetReportMessage(std::string(300, 'x').c_str())).size(), 255u);
    CORE_SetReportMessage(nullptr);
}

} // namespace
