// MainFrameTest.cpp -- the main window against a fake scan controller: the commands' enabling,
// the bars, the scan line pane, the start-scan questions and the shutdown display.
#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelCommands.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/RawView.h>
#include <morvel/SclDlg.h>
#include <morvel/StatusBars.h>

#include "MainFrameFixture.h"

#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <wx/menu.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <thread>
#include <vector>

using namespace morvel;
using namespace morveltest;

// Drives a real CMainFrame against the fixture's fake scan controller and checks both what the
// window shows and what goes out to the controller. All tests but the first start from
// connectedFrame(). To change the instrument's state, a test hands a record to pelix.status(),
// announces it with InformNewHostStatus() and pumps events until the frame shows it; only then are
// menus, bars and dialogs compared. In the other direction, a test notes pelix.count() before a
// command and waits for the messages after that mark. Message box replies come from answers, and
// the texts asked collect in messages.
TEST_F(MainFrame, CommandsWaitForTheConnectionAndTheBarsShowTheRecord)
{
    // No scan controller answers yet: take its pipe away until the frame is up.
    pelix.stop();
    auto* frame = new CMainFrame;
    frame->Show();
    pump();
    for (int id : kGuarded)
        EXPECT_FALSE(enabled(frame, id)) << id;
    // The Control menu opens with its four main commands, worded as users know them.
    const wxMenu* control = frame->GetMenuBar()->GetMenu(frame->GetMenuBar()->FindMenu("Control"));
    const char* const mainCommands[] = {"Start Scan", "Stop Scan", "Acqu Data", "SCL"};
    // The index is also the menu position, so a reordered item fails here as well as a reworded
    // one.
    for (std::size_t i = 0; i < std::size(mainCommands); ++i)
        EXPECT_EQ(control->FindItemByPosition(i)->GetItemLabelText().utf8_string(), mainCommands[i]) << i;
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument Status Unknown ...");
    EXPECT_EQ(frame->ReadbackBar()->Field(0)->GetText(), "Tmpr N/A");

    pelix.start();
    ASSERT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
    // The inquiry follows the hello.
    ASSERT_TRUE(pelix.waitFor(2));
    // wire() counts from zero: entry 0 is the hello, entry 1 the inquiry.
    EXPECT_EQ(SCAN_MSG::load(pelix.wire()[1]).id, 8u);
    HOST_STATUS idle = idleHost();
    pelix.status().UpdateHost(&idle);
    pelix.status().InformNewHostStatus();
    // Waiting for the host text as well as readiness means the checks below run on a frame that
    // has already taken in this record.
    ASSERT_TRUE(pumpUntil(
        [frame] { return frame->IsReady() && frame->HostBar()->HostField()->GetText() == "Host Idle"; }));
    for (int id : kGuarded)
        EXPECT_TRUE(enabled(frame, id)) << id;
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument Ready");
    EXPECT_EQ(frame->ReadbackBar()->Field(10)->GetText(), "Hi Pres 1097 Psi");
    // 1097 Psi counts as an alarm in this field; the shutdown test relies on the same idle record
    // to see the alarm go away.
    EXPECT_TRUE(frame->ReadbackBar()->Field(10)->IsAlarm());
    EXPECT_EQ(frame->ReadbackBar()->Field(6)->GetText(), "PMT1 1100.0 V");
    EXPECT_EQ(frame->Document().GetTitle(), "Q6");
    EXPECT_EQ(frame->StatusLine()->GetPaneText(1), "14:22:21");

    // Busy scan states disable the commands again.
    SetHostWord(idle, host::kScanState, 60);
    // Only the scan state differs from the idle record sent above, so it alone must be what takes
    // readiness away.
    pelix.status().UpdateHost(&idle);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return !frame->IsReady(); }));
    EXPECT_FALSE(enabled(frame, ID_START_SCAN));
}

// Sends one stroke in each direction, then checks the document's traces and compares the whole
// window with a stored picture. Any visible change to the bars, panes or scan line view therefore
// needs a new reference image.
TEST_F(MainFrame, ScanLineAndBarsMatchTheirPicture)
{
    CMainFrame* frame = connectedFrame();
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('F', 300, 41)));
    // Seeing packet 41 in the pane before sending 42 makes sure that the first stroke was handled
    // by itself and not merged with the second.
    ASSERT_TRUE(pumpUntil([frame] { return frame->StatusLine()->GetPaneText(2) == "Pkt:     41"; }));
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('R', 300, 42)));
    ASSERT_TRUE(pumpUntil([frame] { return frame->RawView()->GetSubviews().GetSize() == 1; }));
    ASSERT_EQ(frame->Document().ScanLineData().GetSize(), 4);
    EXPECT_EQ(frame->Document().ScanLineData().GetAt(0)->GetName(), "Ch 1");
    // Lets pending layout and paint events run, so the capture shows the finished window.
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/main_frame_scan_line.png");
}

// Runs the same command twice, first cancelling at the second question and then agreeing to both,
// and tells the two runs apart by message count.
TEST_F(MainFrame, StartScanAsksAboutEachOpenDoorAndCancelSendsNothing)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS doors = idleHost();
    doors.bytes[host::kDoors] = 0x0D; // service and filter doors open
    pelix.status().UpdateHost(&doors);
    pelix.status().InformNewHostStatus();
    // The command must not run before the new doors byte is in the frame's copy, or the questions
    // would be decided on the old record.
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[host::kDoors] == 0x0D; }));
    // Taken before the cancelled attempt, so the exact count at the end covers both attempts.
    const std::size_t before = pelix.count();

    // One reply per question, in order: OK to the service door leads on to the filter door, and
    // Cancel there ends the command.
    answers = {IDOK, IDCANCEL};
    ui::sendCommand(frame, ID_START_SCAN);
    EXPECT_EQ(messages, (std::vector<std::string>{"Service Door Is Open.  Continue?",
                                                  "Filter Door Is Open.  Continue?"}));
    EXPECT_FALSE(frame->IsScanning());

    messages.clear();
    answers = {IDOK, IDOK};
    ui::sendCommand(frame, ID_START_SCAN);
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_TRUE(frame->IsScanning());
    SCAN_MSG start;
    // Had the cancelled attempt sent something, that message would be number before + 1 and the
    // start would be the one after it.
    ASSERT_TRUE(pelix.waitFor(before + 1, &start));
    EXPECT_EQ(start.id, 14u);
    EXPECT_EQ(pelix.count(), before + 1); // the cancelled start sent nothing
}

TEST_F(MainFrame, InstrumentCommandsUseTheFramesHostCopy)
{
    CMainFrame* frame = connectedFrame();
    const std::size_t before = pelix.count();
    ui::sendCommand(frame, ID_RAISE_ANOSTAGE); // the idle record has the clamp locked
    // One command yields three messages here, so the wait is for the last of them; reading the
    // lines earlier could give a short list.
    ASSERT_TRUE(pelix.waitFor(before + 3));
    EXPECT_EQ(sclLines(before), (std::vector<std::string>{"clamp open", "anostage raise", "clamp close"}));
}

// Calls the handler directly instead of going through the fake controller, so the checks after it
// need no pumping: the display must have changed by the time OnLinkMessage returns.
TEST_F(MainFrame, HostStateDownShowsTheShutdownAtOnce)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS down = idleHost();
    SetHostWord(down, host::kHostState, host::kStateDown);
    {
        // Handled straight from the record, as the link's message would be.
        std::lock_guard guard(LinkLock());
        // Writing the record and handling it under one hold of the lock keeps another record from
        // slipping in between the two steps.
        LinkHostRecord() = down;
        frame->OnLinkMessage(kMsgHostStatus);
    }
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument State Unknown ...");
    EXPECT_FALSE(frame->IsConnected());
    // A command that worked while connected must be disabled again, not just the bars reworded.
    EXPECT_FALSE(enabled(frame, ID_RAISE_ANOSTAGE));
    // Nothing of the scan controller that went stays up.
    EXPECT_EQ(frame->ReadbackBar()->Field(10)->GetText(), "Hi Pres N/A");
    EXPECT_FALSE(frame->ReadbackBar()->Field(10)->IsAlarm());
    EXPECT_EQ(frame->ReadbackBar()->Field(0)->GetText(), "Tmpr N/A");
    EXPECT_EQ(frame->StatusLine()->GetPaneText(1), "");
}

TEST_F(MainFrame, TheFullStopKeyOpensAnSclLine)
{
    CMainFrame* frame = connectedFrame();
    frame->Raise();
    frame->SetFocus();
    pump();
    // Counts only CSclDlg windows that are shown, since a hidden one can still be in
    // wxTopLevelWindows.
    auto sclLines = [] {
        int n = 0;
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<CSclDlg*>(w) && w->IsShown())
                ++n;
        return n;
    };
    // Starting from none proves that the dialog found afterwards came from the key press.
    ASSERT_EQ(sclLines(), 0);
    key('.');
    pump();
    EXPECT_EQ(sclLines(), 1);
}

// Follows one node dialog through its life: opened from a prepared record, refreshed, closed by
// the keyboard, and then gone when a further record arrives.
TEST_F(MainFrame, AdaqNodeDialogShowsTheRecordRefreshesTheNodeAndClosesOnEnter)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS node = idleHost();
    node.bytes[644 + 0] = 0x15; // self test failed, scanning, failed, busy
    node.bytes[654] = 0x00;
    // The divisor is stored high byte first: 0x00, 0xFA is 250, which control 1240 shows as
    // 10000.0.
    node.bytes[655] = 0xFA; // divisor 250
    node.bytes[663] = 0x03; // two calibration errors: the first is named
    node.bytes[662] = 96;
    node.bytes[665] = 16;
    pelix.status().UpdateHost(&node);
    pelix.status().InformNewHostStatus();
    // The dialog is opened only after the frame holds the record, so its first contents are the
    // bytes set above.
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[644] == 0x15; }));

    ui::sendCommand(frame, ID_ADAQ_NODE);
    pump();
    CNodeDlg* dialog = frame->NodeDialog(ID_ADAQ_NODE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(enabled(frame, ID_ADAQ_NODE)) << "one at a time";
    EXPECT_EQ(dialog->GetTitle(), "Analog / Digital Acquisition Node");
    EXPECT_EQ(dialog->GetDlgItemText(1200), "Failed");
    // Colour carries meaning besides the text: red for failed, and yellow on black for the
    // scanning state below.
    EXPECT_EQ(dialog->GetDlgItem(1200)->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dialog->GetDlgItemText(1239), "Scanning");
    EXPECT_EQ(dialog->GetDlgItem(1239)->GetForegroundColour(), wxColour(255, 255, 0));
    EXPECT_EQ(dialog->GetDlgItem(1239)->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(dialog->GetDlgItemText(1229), "Busy");
    EXPECT_EQ(dialog->GetDlgItemText(1240), "10000.0");
    // No byte set in this test leads to this text; it comes from the idle record, whose PMT1
    // readback is 1100.0 V too.
    EXPECT_EQ(dialog->GetDlgItemText(1243), "1100.0");
    EXPECT_EQ(dialog->GetDlgItemText(1199), "The offset calibration for preamp channel #1 failed.");
    pump();
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/adaq_node_dialog.png");

    // Refresh asks the scan controller for the node's status again.
    const std::size_t before = pelix.count();
    click(dialog->GetDlgItem(1343), wxPoint(10, 8));
    SCAN_MSG refresh;
    // Waiting for before + 1 picks out the message the click caused, whatever was sent while
    // connecting or opening the dialog.
    ASSERT_TRUE(pelix.waitFor(before + 1, &refresh));
    EXPECT_EQ(refresh.id, 17u);

    // Enter closes it (it has no default button), even with the focus on Refresh, which it does
    // not press; the command is free again and the next record goes to no dialog.
    dialog->Raise();
    dialog->GetDlgItem(1343)->SetFocus();
    pump();
    key(WXK_RETURN);
    // The frame forgets the dialog once it closes, so from here on the test asks the frame and no
    // longer uses the dialog pointer.
    ASSERT_TRUE(pumpUntil([frame] { return frame->NodeDialog(ID_ADAQ_NODE) == nullptr; }));
    EXPECT_TRUE(enabled(frame, ID_ADAQ_NODE));
    EXPECT_EQ(pelix.count(), before + 1);
    // A status byte unlike the 0x15 before it makes the arrival of this later record visible in
    // the frame's copy.
    node.bytes[644] = 0x02;
    pelix.status().UpdateHost(&node);
    pelix.status().InformNewHostStatus();
    EXPECT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[644] == 0x02; }));
}

// Every refresh has message id 17, so the payload is what tells the nodes apart. Each one is
// compared with what ParseSCL produces for that node's line. The loop closes no dialog, so dialogs
// of different nodes have to work side by side.
TEST_F(MainFrame, EachNodeDialogsRefreshSendsItsOwnNodeCommand)
{
    CMainFrame* frame = connectedFrame();
    const std::pair<int, const char*> nodes[] = {
        {ID_ADAQ_NODE, "Node Adaq"}, {ID_BEAM_NODE, "Node Beam"}, {ID_CMON_NODE, "Node CMon"},
        {ID_EPHV_NODE, "Node Ephv"}, {ID_FLTR_NODE, "Node Fltr"}, {ID_INTC_NODE, "Node Intc"},
        {ID_PDIO_NODE, "Node PDio"}, {ID_TMPR_NODE, "Node Tmpr"},
    };
    for (const auto& node : nodes) {
        const int command = node.first;
        const char* const line = node.second;
        ui::sendCommand(frame, command);
        pump();
        CNodeDlg* dialog = frame->NodeDialog(command);
        ASSERT_NE(dialog, nullptr) << line;
        // Counted after the dialog is open, so that anything sent by opening it cannot pass for
        // the refresh.
        const std::size_t before = pelix.count();
        click(dialog->GetDlgItem(1343), wxPoint(10, 8));
        SCAN_MSG refresh;
        ASSERT_TRUE(pelix.waitFor(before + 1, &refresh)) << line;
        // Zeroed first because all kSclOutputSize bytes are compared, including those the parser
        // may leave alone.
        std::uint8_t expected[kSclOutputSize] = {};
        int id = 0;
        ASSERT_EQ(ParseSCL(line, &id, expected, nullptr), 0) << line;
        EXPECT_EQ(refresh.id, 17u) << line;
        EXPECT_EQ(std::memcmp(refresh.payload, expected, kSclOutputSize), 0) << line;
    }
}

TEST_F(MainFrame, AllNodeStatusAsksEveryNodeAndShowsTheirBytes)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS nodes = idleHost();
    // Byte 644 + 8 belongs to the ninth node, so its texts are in the controls ending in 8, such
    // as 1208, 1228 and 1238.
    nodes.bytes[644 + 8] = 0x15;
    pelix.status().UpdateHost(&nodes);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[652] == 0x15; }));
    const std::size_t before = pelix.count();
    ui::sendCommand(frame, ID_ALL_NODES);
    SCAN_MSG inquiry;
    // Opening this dialog sends an inquiry by itself, before Refresh is pressed.
    ASSERT_TRUE(pelix.waitFor(before + 1, &inquiry));
    EXPECT_EQ(inquiry.id, 10u);
    pump();
    CNodeDlg* dialog = frame->NodeDialog(ID_ALL_NODES);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(1208), "Failed");
    EXPECT_EQ(dialog->GetDlgItemText(1238), "Scanning");
    EXPECT_EQ(dialog->GetDlgItemText(1228), "Busy");
    // The first node shows as passed beside the failed ninth, so one node's byte does not colour
    // another's row.
    EXPECT_EQ(dialog->GetDlgItemText(1200), "Passed");
    EXPECT_EQ(dialog->GetDlgItem(1200)->GetForegroundColour(), wxColour(0, 255, 0));
    expectLegible(dialog);
    (void)capture(dialog);

    // Its Refresh asks all nodes again, not one of them.
    dialog->Raise();
    pump();
    // A fresh mark is needed because opening the dialog already sent a message with the same id
    // 10.
    const std::size_t mark = pelix.count();
    click(dialog->GetDlgItem(1343), wxPoint(10, 8));
    SCAN_MSG refresh;
    ASSERT_TRUE(pelix.waitFor(mark + 1, &refresh));
    EXPECT_EQ(refresh.id, 10u);
}
