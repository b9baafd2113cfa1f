// MainFrameTest.cpp -- the main window against a fake scan controller: the commands' enabling,
// the bars, the scan line pane, the start-scan questions and the shutdown display.
#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelCommands.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/RawView.h>
#include <morvel/StatusBars.h>

#include "FakePelix.h"

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace morvel;
using morveltest::FakePelix;

namespace {

/// Commands that wait for a connected, ready scan controller.
constexpr int kGuarded[] = {ID_START_SCAN, ID_STOP_SCAN, ID_RAISE_ANOSTAGE, ID_ABORT, ID_LASER_ON};

/// A host record of a scan controller that is up and idle, with readbacks to show.
HOST_STATUS idleHost()
{
    HOST_STATUS r;
    SetHostWord(r, host::kHostState, 1);
    SetHostWord(r, host::kScanState, 61);
    std::memcpy(r.bytes + host::kHostText, "Host Idle", 9);
    std::memcpy(r.bytes + host::kInstrumentText, "Instrument Ready", 16);
    std::memcpy(r.bytes + host::kTitle, "Q6", 2);
    std::memcpy(r.bytes + host::kTimeText, "14:22:21", 8);
    r.bytes[host::kAnode] = 0x04; // raised, clamp locked
    r.bytes[host::kCathode] = 0x02; // raised, microtiter
    r.bytes[host::kHighPressure] = 230; // 1097 psi: red
    r.bytes[host::kPmt1] = 255;
    r.bytes[host::kPmt2] = 163;
    r.bytes[host::kLaser] = 0x0A;
    r.bytes[host::kTemperature] = 0x0B;
    r.bytes[host::kTemperature + 1] = 0xB8; // 30.0 degrees
    r.bytes[host::kHighVoltage] = 0x1F;
    r.bytes[host::kHighVoltage + 1] = 0x40; // 8000 V
    return r;
}

/// A scan data packet carrying one stroke of two smooth curves.
std::vector<std::byte> strokePacket(char direction, int points, std::uint16_t number)
{
    std::vector<std::byte> r(kInstStatusSize);
    os::storeLE16(r, 24, 14);
    os::storeLE16(r, 60, number);
    os::storeLE16(r, 30, static_cast<std::uint16_t>(249 + 4 * points));
    r[74] = static_cast<std::byte>(direction);
    const double phase = direction == 'F' ? 0 : 1.5;
    for (int k = 0; k < points; ++k) {
        const double x = k / static_cast<double>(points);
        auto a = static_cast<std::uint16_t>(1500 + 1200 * std::sin(6.28 * 3 * x + phase));
        auto b = static_cast<std::uint16_t>(2500 + 800 * std::cos(6.28 * 2 * x + phase));
        os::storeLE16(r, 281 + 4 * k, a);
        os::storeLE16(r, 283 + 4 * k, b);
    }
    return r;
}

class MainFrame : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        os::setClock(&m_clock);
    }
    void TearDown() override
    {
        GuiTest::TearDown();
        os::setClock(nullptr);
    }

    /// Pumps events until `done` holds or the deadline passes.
    bool pumpUntil(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + morveltest::kDeadline;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pump(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    bool enabled(CMainFrame* frame, int id)
    {
        wxUpdateUIEvent event(id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return event.GetEnabled();
    }

    CMainFrame* connectedFrame()
    {
        auto* frame = new CMainFrame;
        frame->SetSize(wxSize(1240, 600));
        frame->Show();
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
        HOST_STATUS idle = idleHost();
        EXPECT_TRUE(pelix.status().UpdateHost(&idle));
        pelix.status().InformNewHostStatus();
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsReady() && ScanState(frame->HostCopy()) == 61; }));
        return frame;
    }

    std::vector<std::string> sclLines(std::size_t from)
    {
        std::vector<std::string> lines;
        auto wire = pelix.wire();
        for (std::size_t i = from; i < wire.size(); ++i) {
            SCAN_MSG m = SCAN_MSG::load(wire[i]);
            if (m.id == 25)
                lines.push_back(ScanMsgText(m));
        }
        return lines;
    }

    testkit::TempRoot root;
    os::ScaledClock m_clock{0.05};
    FakePelix pelix;
};

} // namespace

TEST_F(MainFrame, CommandsWaitForTheConnectionAndTheBarsShowTheRecord)
{
    // No scan controller answers yet: take its pipe away until the frame is up.
    pelix.stop();
    auto* frame = new CMainFrame;
    frame->Show();
    pump();
    for (int id : kGuarded)
        EXPECT_FALSE(enabled(frame, id)) << id;
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument Status Unknown ...");
    EXPECT_EQ(frame->ReadbackBar()->Field(0)->GetText(), "Tmpr N/A");

    pelix.start();
    ASSERT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
    // The inquiry follows the hello.
    ASSERT_TRUE(pelix.waitFor(2));
    EXPECT_EQ(SCAN_MSG::load(pelix.wire()[1]).id, 8u);
    HOST_STATUS idle = idleHost();
    pelix.status().UpdateHost(&idle);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil(
        [frame] { return frame->IsReady() && frame->HostBar()->HostField()->GetText() == "Host Idle"; }));
    for (int id : kGuarded)
        EXPECT_TRUE(enabled(frame, id)) << id;
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument Ready");
    EXPECT_EQ(frame->ReadbackBar()->Field(10)->GetText(), "Hi Pres 1097 Psi");
    EXPECT_TRUE(frame->ReadbackBar()->Field(10)->IsAlarm());
    EXPECT_EQ(frame->ReadbackBar()->Field(6)->GetText(), "PMT1 1100.0 V");
    EXPECT_EQ(frame->Document().GetTitle(), "Q6");
    EXPECT_EQ(frame->StatusLine()->GetPaneText(1), "14:22:21");

    // Busy scan states disable the commands again.
    SetHostWord(idle, host::kScanState, 60);
    pelix.status().UpdateHost(&idle);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return !frame->IsReady(); }));
    EXPECT_FALSE(enabled(frame, ID_START_SCAN));
}

TEST_F(MainFrame, ScanLineAndBarsMatchTheirPicture)
{
    CMainFrame* frame = connectedFrame();
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('F', 300, 41)));
    ASSERT_TRUE(pumpUntil([frame] { return frame->StatusLine()->GetPaneText(2) == "Pkt:     41"; }));
    ASSERT_TRUE(pelix.status().UpdateInst(strokePacket('R', 300, 42)));
    ASSERT_TRUE(pumpUntil([frame] { return frame->RawView()->GetSubviews().GetSize() == 1; }));
    ASSERT_EQ(frame->Document().ScanLineData().GetSize(), 4);
    EXPECT_EQ(frame->Document().ScanLineData().GetAt(0)->GetName(), "Ch 1");
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/main_frame_scan_line.png");
}

TEST_F(MainFrame, StartScanAsksAboutEachOpenDoorAndCancelSendsNothing)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS doors = idleHost();
    doors.bytes[host::kDoors] = 0x0D; // service and filter doors open
    pelix.status().UpdateHost(&doors);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[host::kDoors] == 0x0D; }));
    const std::size_t before = pelix.count();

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
    ASSERT_TRUE(pelix.waitFor(before + 1, &start));
    EXPECT_EQ(start.id, 14u);
    EXPECT_EQ(pelix.count(), before + 1); // the cancelled start sent nothing
}

TEST_F(MainFrame, InstrumentCommandsUseTheFramesHostCopy)
{
    CMainFrame* frame = connectedFrame();
    const std::size_t before = pelix.count();
    ui::sendCommand(frame, ID_RAISE_ANOSTAGE); // the idle record has the clamp locked
    ASSERT_TRUE(pelix.waitFor(before + 3));
    EXPECT_EQ(sclLines(before), (std::vector<std::string>{"clamp open", "anostage raise", "clamp close"}));
}

TEST_F(MainFrame, HostStateDownShowsTheShutdownAtOnce)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS down = idleHost();
    SetHostWord(down, host::kHostState, host::kStateDown);
    {
        // Handled straight from the record, as the link's message would be.
        std::lock_guard guard(LinkLock());
        LinkHostRecord() = down;
        frame->OnLinkMessage(kMsgHostStatus);
    }
    EXPECT_EQ(frame->HostBar()->HostField()->GetText(), "Pelix Down ...");
    EXPECT_EQ(frame->HostBar()->InstrumentField()->GetText(), "Instrument State Unknown ...");
    EXPECT_FALSE(frame->IsConnected());
    EXPECT_FALSE(enabled(frame, ID_RAISE_ANOSTAGE));
}

TEST_F(MainFrame, AdaqNodeDialogShowsTheRecordRefreshesTheNodeAndClosesOnEnter)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS node = idleHost();
    node.bytes[644 + 0] = 0x15; // self test failed, scanning, failed, busy
    node.bytes[654] = 0x00;
    node.bytes[655] = 0xFA; // divisor 250
    node.bytes[663] = 0x03; // two calibration errors: the first is named
    node.bytes[662] = 96;
    node.bytes[665] = 16;
    pelix.status().UpdateHost(&node);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[644] == 0x15; }));

    ui::sendCommand(frame, ID_ADAQ_NODE);
    pump();
    CNodeDlg* dialog = frame->NodeDialog(ID_ADAQ_NODE);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(enabled(frame, ID_ADAQ_NODE)) << "one at a time";
    EXPECT_EQ(dialog->GetTitle(), "Analog / Digital Acquisition Node");
    EXPECT_EQ(dialog->GetDlgItemText(1200), "Failed");
    EXPECT_EQ(dialog->GetDlgItem(1200)->GetForegroundColour(), wxColour(255, 0, 0));
    EXPECT_EQ(dialog->GetDlgItemText(1239), "Scanning");
    EXPECT_EQ(dialog->GetDlgItem(1239)->GetForegroundColour(), wxColour(255, 255, 0));
    EXPECT_EQ(dialog->GetDlgItem(1239)->GetBackgroundColour(), wxColour(0, 0, 0));
    EXPECT_EQ(dialog->GetDlgItemText(1229), "Busy");
    EXPECT_EQ(dialog->GetDlgItemText(1240), "10000.0");
    EXPECT_EQ(dialog->GetDlgItemText(1243), "1100.0");
    EXPECT_EQ(dialog->GetDlgItemText(1199), "The offset calibration for preamp channel #1 failed.");
    pump();
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/adaq_node_dialog.png");

    // Refresh asks the scan controller for the node's status again.
    const std::size_t before = pelix.count();
    click(dialog->GetDlgItem(1343), wxPoint(10, 8));
    SCAN_MSG refresh;
    ASSERT_TRUE(pelix.waitFor(before + 1, &refresh));
    EXPECT_EQ(refresh.id, 17u);

    // Enter closes it (it has no default button), even with the focus on Refresh, which it does
    // not press; the command is free again and the next record goes to no dialog.
    dialog->Raise();
    dialog->GetDlgItem(1343)->SetFocus();
    pump();
    key(WXK_RETURN);
    ASSERT_TRUE(pumpUntil([frame] { return frame->NodeDialog(ID_ADAQ_NODE) == nullptr; }));
    EXPECT_TRUE(enabled(frame, ID_ADAQ_NODE));
    EXPECT_EQ(pelix.count(), before + 1);
    node.bytes[644] = 0x02;
    pelix.status().UpdateHost(&node);
    pelix.status().InformNewHostStatus();
    EXPECT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[644] == 0x02; }));
}

TEST_F(MainFrame, AllNodeStatusAsksEveryNodeAndShowsTheirBytes)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS nodes = idleHost();
    nodes.bytes[644 + 8] = 0x15;
    pelix.status().UpdateHost(&nodes);
    pelix.status().InformNewHostStatus();
    ASSERT_TRUE(pumpUntil([frame] { return frame->HostCopy().bytes[652] == 0x15; }));
    const std::size_t before = pelix.count();
    ui::sendCommand(frame, ID_ALL_NODES);
    SCAN_MSG inquiry;
    ASSERT_TRUE(pelix.waitFor(before + 1, &inquiry));
    EXPECT_EQ(inquiry.id, 10u);
    pump();
    CNodeDlg* dialog = frame->NodeDialog(ID_ALL_NODES);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(1208), "Failed");
    EXPECT_EQ(dialog->GetDlgItemText(1238), "Scanning");
    EXPECT_EQ(dialog->GetDlgItemText(1228), "Busy");
    EXPECT_EQ(dialog->GetDlgItemText(1200), "Passed");
    EXPECT_EQ(dialog->GetDlgItem(1200)->GetForegroundColour(), wxColour(0, 255, 0));
    expectLegible(dialog);
    (void)capture(dialog);
}
