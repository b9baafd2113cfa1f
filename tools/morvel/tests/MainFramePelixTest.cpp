// MainFramePelixTest.cpp -- the main window watching the real scan controller: pelix -debug on the
// simulated instrument, a second program driving a script through the shared library, a scan
// started from the menu, and pelix stopped and started again under the window.
#include <morvel/AutoFocusDlg.h>
#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelCommands.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/Readback.h>
#include <morvel/StatusBars.h>
#include <plotkit/2DData.h>

#include "PelixRun.h"

#include <os/Root.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace morvel;

namespace {

/// Every command that waits for a connected scan controller taking commands.
constexpr int kGuarded[] = {ID_START_SCAN,        ID_STOP_SCAN,      ID_RAISE_CATSTAGE, ID_LOWER_CATSTAGE,
                            ID_RAISE_ANOSTAGE,    ID_LOWER_ANOSTAGE, ID_CLAMPLOCK_OPEN, ID_CLAMPLOCK_CLOSE,
                            ID_HIPRESS_ON,        ID_HIPRESS_OFF,    ID_LOPRESS_ON,     ID_LOPRESS_OFF,
                            ID_VENTP_ON,          ID_VENTP_OFF,      ID_LASER_ON,       ID_LASER_OFF,
                            ID_OPEN_SERVICE_DOOR, ID_ABORT};

class MainFrameWithPelix : public ui::testing::GuiTest {
protected:
    bool pumpUntil(const std::function<bool()>& done)
    {
        return morveltest::waitUntil(done, [] { pump(5); });
    }

    /// The commands of `kGuarded` whose enabled state is not `enabled`.
    std::vector<int> commandsNot(CMainFrame* frame, bool enabled)
    {
        std::vector<int> wrong;
        for (int id : kGuarded) {
            wxUpdateUIEvent event(id);
            event.SetEventObject(frame);
            frame->ProcessWindowEvent(event);
            if (event.GetEnabled() != enabled)
                wrong.push_back(id);
        }
        return wrong;
    }

    static bool idle(CMainFrame* frame)
    {
        return frame->IsConnected() && frame->IsReady() && ScanState(frame->HostCopy()) == 61;
    }

    testkit::TempRoot root;
    // The filter door and the service door stand open.
    morveltest::PelixRun run{root.path(), "--doors 0x0D"};
};

} // namespace

TEST_F(MainFrameWithPelix, WatchesScriptsAndScansAndFollowsTheScanControllerThroughARestart)
{
    auto* frame = new CMainFrame;
    frame->SetSize(wxSize(1240, 640));
    frame->Show();
    pump();
    // Nothing serves the pipe yet: every command waits.
    EXPECT_EQ(commandsNot(frame, false), std::vector<int>{});
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");

    ASSERT_TRUE(run.StartPelix("log"));
    ASSERT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
    EXPECT_EQ(commandsNot(frame, true), std::vector<int>{});
    EXPECT_EQ(frame->ReadbackBar()->Field(1)->GetText(), "AnoStage Raised");

    // Another program runs a script through the shared library; the bars follow the stages. The
    // instrument lowers no stage under pressure, so the script lets the pressure go first.
    testkit::writeFile(os::installDir() / "Scl" / "lowerall.scl",
                       "HIPRES OFF\r\nCATSTAGE LOWER\r\nANOSTAGE LOWER\r\n");
    pid_t client =
        morveltest::spawnShell(std::string("exec \"") + SCL_CLIENT_PATH + "\" \"" + MORVEL_LINK_PATH +
                               "\" lowerall > \"" + (root.path() / "client.log").string() + "\" 2>&1");
    int status = -1;
    ASSERT_TRUE(pumpUntil([&] { return ::waitpid(client, &status, WNOHANG) == client; }));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << testkit::readFile(root.path() / "client.log");
    EXPECT_TRUE(pumpUntil([&] { return run.LogHas("Complete \"lowerall\"."); })) << run.Log();
    EXPECT_TRUE(pumpUntil([frame] {
        return frame->ReadbackBar()->Field(1)->GetText() == "AnoStage Lowered" &&
               frame->ReadbackBar()->Field(3)->GetText() == "CatStage Lower" && idle(frame);
    })) << frame->ReadbackBar()->Field(1)->GetText()
        << " / " << frame->ReadbackBar()->Field(3)->GetText();

    // Both stages down and both doors open: the start asks about each, and the scan's lines reach
    // the scan line pane.
    answers = {IDOK, IDOK, IDOK, IDOK};
    ui::sendCommand(frame, ID_START_SCAN);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "AnoStage Is Lowered.  Continue?", "CatStage Is Lowered.  Continue?",
                            "Service Door Is Open.  Continue?", "Filter Door Is Open.  Continue?"}));
    ASSERT_TRUE(pumpUntil([frame] { return frame->Document().ScanLineData().GetSize() == 4; })) << run.Log();
    EXPECT_EQ(frame->Document().ScanLineData().GetAt(3)->GetName(), "Ch 4");
    // Stopped, the pane keeps the last line; a scan on a clock twenty times faster than the
    // instrument's would keep the window repainting under the checks.
    ui::sendCommand(frame, ID_STOP_SCAN);
    EXPECT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
    pump();
    EXPECT_EQ(frame->Document().ScanLineData().GetSize(), 4);
    expectLegible(frame);
    (void)capture(frame); // the test's picture: bars and the scan line

    // pelix ends on a signal: the window shows it down and every command waits again.
    run.StopPelix(SIGTERM);
    ASSERT_TRUE(pumpUntil([frame] { return !frame->IsConnected(); }));
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(commandsNot(frame, false), std::vector<int>{});

    // Started again, it is found without anyone asking.
    ASSERT_TRUE(run.StartPelix("log2"));
    ASSERT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
    EXPECT_EQ(commandsNot(frame, true), std::vector<int>{});
    EXPECT_NE(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
}

// pelix killed while it scans gives no shutdown event: the window notices the hung-up pipe, shows
// the scan controller down with nothing stale left up, and a scan started after a restart reaches
// the new pelix.
TEST_F(MainFrameWithPelix, NoticesAKilledScanControllerAndScansOnTheRestartedOne)
{
    auto* frame = new CMainFrame;
    frame->SetSize(wxSize(1240, 640));
    frame->Show();
    ASSERT_TRUE(run.StartPelix("log"));
    ASSERT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
    answers = {IDOK, IDOK};
    ui::sendCommand(frame, ID_START_SCAN);
    ASSERT_TRUE(pumpUntil([frame] {
        return frame->StatusLine()->GetPaneText(2).starts_with("Pkt:") &&
               ScanState(frame->HostCopy()) == host::kScanScanning;
    })) << run.Log();

    run.StopPelix(SIGKILL);
    ASSERT_TRUE(pumpUntil([frame] { return !frame->IsConnected(); }));
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument State Unknown ...");
    EXPECT_EQ(commandsNot(frame, false), std::vector<int>{});
    for (int i = 0; i < kReadbackFields; ++i)
        EXPECT_EQ(frame->ReadbackBar()->Field(i)->GetText(),
                  kReadbackLayout[static_cast<std::size_t>(i)].initial);
    EXPECT_EQ(frame->StatusLine()->GetPaneText(2), "");
    pump();
    expectLegible(frame);

    ASSERT_TRUE(run.StartPelix("log2"));
    ASSERT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
    EXPECT_EQ(commandsNot(frame, true), std::vector<int>{});
    messages.clear();
    answers = {IDOK, IDOK};
    ui::sendCommand(frame, ID_START_SCAN);
    EXPECT_TRUE(pumpUntil([frame] { return ScanState(frame->HostCopy()) == host::kScanScanning; }))
        << run.Log();
    ui::sendCommand(frame, ID_STOP_SCAN);
    EXPECT_TRUE(pumpUntil([frame] { return idle(frame); })) << run.Log();
}

namespace {

class HighVoltageNodeWithPelix : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    // The high voltage board refuses its next command as out of range.
    morveltest::PelixRun run{root.path(), "--fault node-error=Ephv:0x4200"};
};

} // namespace

TEST_F(HighVoltageNodeWithPelix, TheDialogShowsTheBoardsErrorOnceTheScanControllerReportsIt)
{
    auto* frame = new CMainFrame;
    frame->Show();
    ASSERT_TRUE(run.StartPelix("log"));
    ASSERT_TRUE(
        morveltest::waitUntil([frame] { return frame->IsConnected() && frame->IsReady(); }, [] { pump(5); }))
        << run.Log();
    ui::sendCommand(frame, ID_EPHV_NODE);
    pump();
    CNodeDlg* dialog = frame->NodeDialog(ID_EPHV_NODE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(kNodeErrorId), "Normal");

    run.Console(".hv 5000");
    EXPECT_TRUE(morveltest::waitUntil(
        [dialog] {
            return dialog->GetDlgItemText(kNodeErrorId) ==
                   "Out of range data sent to HV board, setpoint not changed";
        },
        [] { pump(5); }))
        << dialog->GetDlgItemText(kNodeErrorId) << "\n"
        << run.Log();
    pump();
    expectLegible(dialog);
    (void)capture(dialog);
}

namespace {

class AutofocusWithPelix : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    morveltest::PelixRun run{root.path(), ""};
};

} // namespace

TEST_F(AutofocusWithPelix, AnAutofocusStartedFromItsDialogRunsInTheScanController)
{
    auto* frame = new CMainFrame;
    frame->Show();
    ASSERT_TRUE(run.StartPelix("log"));
    ASSERT_TRUE(
        morveltest::waitUntil([frame] { return frame->IsConnected() && frame->IsReady(); }, [] { pump(5); }))
        << run.Log();
    ui::sendCommand(frame, ID_AUTO_FOCUS);
    pump();
    auto* dialog = dynamic_cast<CAutoFocusDlg*>(frame->Dialog(ID_AUTO_FOCUS));
    ASSERT_NE(dialog, nullptr);
    // The scan controller's own parameters: only the rate goes.
    wxWindow* useDefault = dialog->GetDlgItem(1338);
    wxCommandEvent press(wxEVT_BUTTON, useDefault->GetId());
    press.SetEventObject(useDefault);
    useDefault->ProcessWindowEvent(press);
    ASSERT_EQ(dialog->GetDlgItemText(1338), "Use Manual");
    dialog->OnStartStop();
    EXPECT_TRUE(morveltest::waitUntil(
        [frame] { return HostWord(frame->HostCopy(), host::kAutofocusRunning) == 1; }, [] { pump(5); }))
        << run.Log();
    EXPECT_NE(run.Log().find("Starting AutoFocusing!"), std::string::npos) << run.Log();
    EXPECT_EQ(dialog->GetDlgItemText(1170), "Stop");
    EXPECT_FALSE(dialog->GetDlgItem(1338)->IsEnabled());
    pump();
    expectLegible(dialog);
    (void)capture(dialog);
}
