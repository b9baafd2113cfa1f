// DialogsTest.cpp -- the monitor's node and settings dialogs in the main window against a fake scan
// controller: what they show of the records, what they send, and their number fields.
#include <morvel/AutoFocusDlg.h>
#include <morvel/CurrentMonitoringDlg.h>
#include <morvel/DacParamDlg.h>
#include <morvel/DataAcqDlg.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/SclDlg.h>

#include "MainFrameFixture.h"

#include <scanlink/Scanlink.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <wx/button.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>

using namespace morvel;
using namespace morveltest;

namespace {

class Dialogs : public MainFrame {
protected:
    CMorvelDlg* open(CMainFrame* frame, int command)
    {
        ui::sendCommand(frame, command);
        pump();
        CMorvelDlg* dialog = frame->Dialog(command);
        if (dialog) {
            dialog->Raise();
            pump();
        }
        return dialog;
    }

    /// Types `text` into a number field and takes the focus away with Tab, as a user would.
    void enter(CMorvelDlg* dialog, int id, const char* text)
    {
        auto* field = dynamic_cast<wxTextCtrl*>(dialog->GetDlgItem(id));
        ASSERT_NE(field, nullptr) << id;
        field->SetFocus();
        pump();
        field->SelectAll();
        key(WXK_DELETE);
        type(text);
        pump();
        key(WXK_TAB);
        pump();
    }

    /// A real click in the middle of a control.
    void press(CMorvelDlg* dialog, int id)
    {
        wxWindow* control = dialog->GetDlgItem(id);
        ASSERT_NE(control, nullptr) << id;
        const wxSize size = control->GetClientSize();
        click(control, wxPoint(size.x / 2, size.y / 2));
        pump();
    }

    /// A real click on the arrow of a spin button that adds one (+1) or takes one away (-1): the
    /// toolkit draws them side by side, the one that takes away first.
    void spinClick(CMorvelDlg* dialog, int id, int direction)
    {
        wxWindow* spin = dialog->GetDlgItem(id);
        ASSERT_NE(spin, nullptr) << id;
        const wxSize size = spin->GetClientSize();
        click(spin, wxPoint(direction > 0 ? size.x * 3 / 4 : size.x / 4, size.y / 2));
        pump();
    }

    static bool focused(CMorvelDlg* dialog, int id)
    {
        return wxWindow::FindFocus() == dialog->GetDlgItem(id);
    }
    static bool shown(CMorvelDlg* dialog, int id) { return dialog->GetDlgItem(id)->IsShown(); }
    static wxColour textColour(CMorvelDlg* dialog, int id)
    {
        return dialog->GetDlgItem(id)->GetForegroundColour();
    }

    /// A scan data packet whose 96 current counts are all `count`.
    static std::vector<std::byte> currentPacket(std::uint16_t responseCode, std::uint16_t number,
                                                std::uint16_t count)
    {
        std::vector<std::byte> r(kInstStatusSize);
        os::storeLE16(r, 24, responseCode);
        os::storeLE16(r, 60, number);
        for (int k = 0; k < 96; ++k)
            os::storeLE16(r, 89 + 2 * k, count);
        return r;
    }

    const wxColour red{255, 0, 0};
    const wxColour green{0, 255, 0};
};

} // namespace

TEST_F(Dialogs, InterfaceNodeShowsTheSensorsAndTheIndexRowOnlyWhenNeeded)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS r = idleHost();
    r.bytes[host::kTitle] = 0; // no index position needed
    r.bytes[779] = 0x60; // both tank type bits: no known container
    r.bytes[780] = 0x04; // clamp unlock sensor clear of its flag
    r.bytes[782] = 0x41; // Z Lock and B1
    r.bytes[788] = 100;
    sendHost(frame, r);

    const std::size_t before = pelix.count();
    auto* dialog = dynamic_cast<CIntcNodeDlg*>(open(frame, ID_INTC_NODE));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetTitle(), "Laser, Sensor & Interface Control Node");
    EXPECT_EQ(dialog->GetDlgItemText(1307), "Unknown");
    EXPECT_EQ(dialog->GetDlgItemText(1260), "Open"); // tank type #1
    EXPECT_EQ(dialog->GetDlgItemText(1269), "Not Blocked");
    EXPECT_EQ(dialog->GetDlgItemText(1306), "477.0");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(dialog->Indicator(i)->IsShown()) << i;

    // The instrument asks for an index position: the row shows, each indicator by its bit.
    r.bytes[host::kTitle] = 'Q';
    r.bytes[622] = '1';
    sendHost(frame, r);
    const char* captions[] = {"Z Lock", "A2", "A1", "B1", "B2"};
    const bool reds[] = {true, false, false, true, false};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(dialog->Indicator(i)->IsShown()) << i;
        EXPECT_EQ(dialog->Indicator(i)->GetLabel(), captions[i]);
        EXPECT_EQ(dialog->Indicator(i)->GetForegroundColour(), reds[i] ? red : green) << i;
    }
    pump();
    expectLegible(dialog);
    (void)capture(dialog);

    press(dialog, 1343);
    SCAN_MSG refresh;
    ASSERT_TRUE(pelix.waitFor(before + 1, &refresh));
    EXPECT_EQ(refresh.id, 17u);
}

TEST_F(Dialogs, ScanNodeAsksForTheNodeSwitchesItsStepsAndMovesTheFocus)
{
    CMainFrame* frame = connectedFrame();
    HOST_STATUS r = idleHost();
    r.bytes[806] = 1; // home sensor covered
    sendHost(frame, r);

    // The node is asked before the dialog opens, and again on each tick while it is open.
    EXPECT_EQ(frame->TimerInterval(), 25) << "500 ms on the test's clock, 20 times faster";
    const std::size_t before = pelix.count();
    CMorvelDlg* dialog = open(frame, ID_SCAN_NODE);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return sent(before, 17).size() >= 3; }));
    EXPECT_EQ(SCAN_MSG::load(pelix.wire()[before]).id, 17u);
    EXPECT_EQ(dialog->GetDlgItemText(1158), "Covered");
    EXPECT_EQ(textColour(dialog, 1158), green);

    // "Steps:" shows the steps of the chosen mode.
    EXPECT_EQ(dialog->GetDlgItemText(1334), "3");
    EXPECT_TRUE(dialog->GetDlgItem(1335)->IsEnabled());
    press(dialog, 1331); // Idle
    EXPECT_EQ(dialog->GetDlgItemText(1334), "2");
    EXPECT_FALSE(dialog->GetDlgItem(1335)->IsEnabled());
    press(dialog, 1333); // Scanning
    EXPECT_EQ(dialog->GetDlgItemText(1334), "3");

    // A step count beyond the scanning range is refused, and the focus goes back to it.
    enter(dialog, 1334, "43");
    EXPECT_EQ(messages, std::vector<std::string>{"Bad Focus Step value 43; valid Focus Step:  1 to 42"});
    EXPECT_EQ(dialog->GetDlgItemText(1334), "3");
    EXPECT_TRUE(focused(dialog, 1334));
    messages.clear();
    enter(dialog, 1334, "7");
    enter(dialog, 1335, "120");
    EXPECT_TRUE(messages.empty());

    std::size_t mark = pelix.count();
    press(dialog, 1330); // Stage Back
    press(dialog, 1344); // Apply
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"FOCUS SCAN BACK STEPS 7 LINES 120"});
    EXPECT_EQ(frame->Document().Settings().focusSteps, 7);

    press(dialog, 1332); // Home
    EXPECT_FALSE(dialog->GetDlgItem(1334)->IsEnabled());
    EXPECT_FALSE(dialog->GetDlgItem(1333)->IsEnabled());
    mark = pelix.count();
    press(dialog, 1344);
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"FOCUS HOME"});
    pump();
    expectLegible(dialog);
    (void)capture(dialog);

    // While a scan runs the tick asks nothing.
    SetHostWord(r, host::kScanState, host::kScanScanning);
    sendHost(frame, r);
    mark = pelix.count();
    for (int i = 0; i < 4; ++i)
        frame->OnTimer();
    pump();
    EXPECT_TRUE(sent(mark, 17).empty());
}

TEST_F(Dialogs, AutofocusChecksTheTravelAndSendsTheLineItsModeCalls)
{
    CMainFrame* frame = connectedFrame();
    CMorvelDlg* dialog = open(frame, ID_AUTO_FOCUS);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(messages.empty()) << "the defaults open without complaint";
    EXPECT_EQ(dialog->GetDlgItemText(1342), "1066");

    // The travel rule: 1066 cycles of 3 steps pass the 2700 steps of the stage.
    enter(dialog, 1342, "1066");
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Invalid Focusing Period 1066; Start Pos + Move Steps * Focus Cycles <= 2700"});
    EXPECT_EQ(dialog->GetDlgItemText(1342), "1066");
    EXPECT_TRUE(focused(dialog, 1342));
    messages.clear();
    enter(dialog, 1342, "64");
    enter(dialog, 1334, "42");
    enter(dialog, 1341, "12"); // 42 * 64 + 12 = 2700
    EXPECT_TRUE(messages.empty());
    enter(dialog, 1341, "13");
    EXPECT_EQ(messages, std::vector<std::string>{
                            "Invalid Starting Position 13; Start Pos + Move Steps * Focus Cycles <= 2700"});
    EXPECT_EQ(dialog->GetDlgItemText(1341), "12");
    messages.clear();
    enter(dialog, 1341, "0");
    enter(dialog, 1334, "3");
    enter(dialog, 1342, "200");
    enter(dialog, 1243, "1101");
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid PMT Setting 1101; Valid Range:  0 to 1100"});

    std::size_t mark = pelix.count();
    press(dialog, 1170);
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"autofocus scanrate 0 cycle 200 step 3"});
    EXPECT_EQ(dialog->GetDlgItemText(1170), "Stop");
    EXPECT_FALSE(dialog->GetDlgItem(1342)->IsEnabled());

    // The record confirms the run, then ends it.
    HOST_STATUS r = idleHost();
    SetHostWord(r, host::kAutofocusRunning, 1);
    sendHost(frame, r);
    EXPECT_EQ(dialog->GetDlgItemText(1170), "Stop");
    EXPECT_FALSE(dialog->GetDlgItem(1338)->IsEnabled());
    pump();
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/autofocus_dialog.png");
    SetHostWord(r, host::kAutofocusRunning, 0);
    sendHost(frame, r);
    EXPECT_EQ(dialog->GetDlgItemText(1170), "Start");

    // With the scan controller's own parameters only the rate goes.
    press(dialog, 1338);
    EXPECT_EQ(dialog->GetDlgItemText(1338), "Use Manual");
    EXPECT_FALSE(dialog->GetDlgItem(1342)->IsEnabled());
    mark = pelix.count();
    press(dialog, 1170);
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"autofocus scanrate 0"});
    mark = pelix.count();
    press(dialog, 1170);
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"abort"});
}

TEST_F(Dialogs, DacParametersSpinWithinTheirRangeAndApplyTheBlock)
{
    CMainFrame* frame = connectedFrame();
    CMorvelDlg* dialog = open(frame, ID_DAC_PARAMETER);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsChecked(1175)) << "data type 0";
    EXPECT_TRUE(dialog->IsChecked(1107)) << "four channels";

    enter(dialog, 1108, "1100");
    enter(dialog, 1110, "1099");
    EXPECT_TRUE(messages.empty());
    // The arrow that points up adds one; past 1100 it is refused and 1100 stays.
    spinClick(dialog, 1109, +1);
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Bad PMT value 1101; valid PMT voltages:  0 to 1100"});
    EXPECT_EQ(dialog->GetDlgItemText(1108), "1100");
    messages.clear();
    spinClick(dialog, 1111, -1);
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(1110), "1098");
    EXPECT_TRUE(messages.empty());

    // A data type radio of another frame unmarks the first one.
    press(dialog, 1188); // CD Average Diode, CD Chans 2, 4: code 11
    EXPECT_TRUE(dialog->IsChecked(1188));
    EXPECT_FALSE(dialog->IsChecked(1175));
    press(dialog, 1004); // current off
    press(dialog, 1105); // one channel
    // Every control keeps the system colours.
    EXPECT_NE(dialog->GetDlgItem(1108)->GetBackgroundColour(), wxColour(0, 0, 0));
    pump();
    expectLegible(dialog);
    (void)capture(dialog);

    const std::size_t mark = pelix.count();
    press(dialog, 1324);
    ASSERT_TRUE(pumpUntil([&] { return !sent(mark, 13).empty(); }));
    const SCAN_MSG parms = sent(mark, 13).front();
    const std::uint8_t expected[14] = {11, 0, 1, 0, 96, 0, 4, 0, 0, 8, 100, 0, 255, 254}; // 1098 V: 254.5
    EXPECT_EQ(std::vector<std::uint8_t>(parms.payload, parms.payload + 14),
              std::vector<std::uint8_t>(expected, expected + 14));
    EXPECT_EQ(frame->Document().Settings().pmt2, 1098);
}

TEST_F(Dialogs, DataAcquisitionStartsWithTheMarkedDataAndUpdatesTheLength)
{
    CMainFrame* frame = connectedFrame();
    CMorvelDlg* dialog = open(frame, ID_ACQUIRE_DATA);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(1000), "CapFile");
    EXPECT_FALSE(dialog->GetDlgItem(1170)->IsEnabled()) << "no data marked";
    EXPECT_FALSE(dialog->GetDlgItem(1196)->IsEnabled()) << "nothing to update";

    enter(dialog, 1001, "0");
    EXPECT_EQ(messages, std::vector<std::string>{"Bad scans value 0; scans should be larger than 0."});
    EXPECT_EQ(dialog->GetDlgItemText(1001), "10");
    messages.clear();
    // The period's arrows move it by one.
    spinClick(dialog, 1190, +1);
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(1001), "11");

    enter(dialog, 1000, "");
    press(dialog, 1174); // CD Error only
    EXPECT_TRUE(dialog->GetDlgItem(1170)->IsEnabled());
    std::size_t mark = pelix.count();
    press(dialog, 1170);
    ASSERT_TRUE(pumpUntil([&] { return !sent(mark, 37).empty(); }));
    const ACQU_PARM start =
        ACQU_PARM::load(os::bytesOf(std::span<const std::uint8_t>(sent(mark, 37).front().payload))
                            .first<kScanMsgPayloadSize>());
    EXPECT_EQ(start.cdErrorWanted, 1u);
    EXPECT_EQ(start.currentWanted + start.esdWanted + start.rawWanted, 0u);
    EXPECT_EQ(start.length, 11u);
    EXPECT_EQ(start.units, 1u);
    EXPECT_STREQ(start.prefix, "default");
    EXPECT_TRUE(frame->IsAcquiring());
    EXPECT_EQ(dialog->GetDlgItemText(1170), "Stop");
    EXPECT_FALSE(dialog->GetDlgItem(1000)->IsEnabled());
    EXPECT_TRUE(dialog->GetDlgItem(1196)->IsEnabled());

    enter(dialog, 1003, "5");
    press(dialog, 1194); // Decrease
    mark = pelix.count();
    press(dialog, 1196);
    ASSERT_TRUE(pumpUntil([&] { return !sent(mark, 48).empty(); }));
    const ACQU_PARM update =
        ACQU_PARM::load(os::bytesOf(std::span<const std::uint8_t>(sent(mark, 48).front().payload))
                            .first<kScanMsgPayloadSize>());
    EXPECT_EQ(update.direction, 0u);
    EXPECT_EQ(update.units, 1u);
    EXPECT_EQ(update.change, 5u);
    EXPECT_EQ(update.length, 0u);
    pump();
    expectLegible(dialog);
    (void)capture(dialog);

    mark = pelix.count();
    press(dialog, 1170);
    ASSERT_TRUE(pumpUntil([&] { return !sent(mark, 38).empty(); }));
    EXPECT_FALSE(frame->IsAcquiring());
}

TEST_F(Dialogs, CurrentMonitoringShowsEachPacketAndSetsTheGraph)
{
    CMainFrame* frame = connectedFrame();
    auto* dialog = dynamic_cast<CCurrentMonitoringDlg*>(open(frame, ID_CURRENT));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(1336), "4095");

    ASSERT_TRUE(pelix.status().UpdateInst(currentPacket(14, 77, 255)));
    ASSERT_TRUE(pumpUntil([dialog] { return dialog->GetDlgItemText(1102) == "77"; }));
    EXPECT_EQ(dialog->GetDlgItemText(1005), "33.4");
    EXPECT_EQ(dialog->GetDlgItemText(1100), "33.4");
    EXPECT_EQ(dialog->GetDlgItemText(1101), "3206.4"); // 96 x 255 x 33.4 / 255
    EXPECT_NEAR(frame->Document().TotalCurrent(), 3206.4, 0.01);
    EXPECT_EQ(textColour(dialog, 1005), wxColour(255, 255, 0));
    // Another kind of packet changes nothing.
    dialog->OnScanPacket(currentPacket(10, 78, 0));
    EXPECT_EQ(dialog->GetDlgItemText(1102), "77");
    EXPECT_EQ(dialog->GetDlgItemText(1005), "33.4");

    // The high voltage node dialog, while open, writes the supply's excess over the total here.
    ui::sendCommand(frame, ID_EPHV_NODE);
    pump();
    HOST_STATUS r = idleHost();
    r.bytes[735] = 0x0C;
    r.bytes[736] = 0x80; // 3200 uA
    sendHost(frame, r);
    EXPECT_EQ(dialog->GetDlgItemText(1253), "3200.0");
    EXPECT_EQ(dialog->GetDlgItemText(1256), "-6.4");
    EXPECT_EQ(frame->NodeDialog(ID_EPHV_NODE)->GetDlgItemText(1256), "-6.4");
    frame->NodeDialog(ID_EPHV_NODE)->Close();
    dialog->Raise();
    pump();

    // The channel boxes and the document's commands follow each other.
    press(dialog, 1326);
    EXPECT_FALSE(frame->Document().ScanLine().ChannelShown(1));
    ui::sendCommand(frame, ID_CHANNEL_1 + 1);
    EXPECT_TRUE(frame->Document().ScanLine().ChannelShown(1));
    EXPECT_TRUE(dialog->IsChecked(1326));

    enter(dialog, 1336, "-5");
    EXPECT_EQ(messages, std::vector<std::string>{"Invalid Graphing Threshold -5"});
    EXPECT_EQ(dialog->GetDlgItemText(1336), "-5");
    messages.clear();
    enter(dialog, 1336, "70000");
    press(dialog, 1337);
    EXPECT_EQ(frame->Document().ScanLine().IntensityMaximum(), 65535) << "clips no sample, never wraps";
    EXPECT_TRUE(frame->Document().ScanLine().FixedScale());
    pump();
    expectLegible(dialog);
    (void)capture(dialog);
}

TEST_F(Dialogs, SclLinesGoAsTypedFromWindowsThatWorkApart)
{
    CMainFrame* frame = connectedFrame();
    auto* first = open(frame, ID_SCL);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(enabled(frame, ID_SCL)) << "each use opens another";
    auto* second = open(frame, ID_SCL);
    ASSERT_NE(second, first);
    pump();
    expectLegible(second);

    // A refused line shows the parser's text and the line, sends nothing and closes its window.
    std::size_t mark = pelix.count();
    second->SetDlgItemText(1136, "frobnicate now");
    press(second, IDOK);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(":  frobnicate now"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[0].find(":  frobnicate now"),
              messages[0].size() - std::string(":  frobnicate now").size());
    pump();
    EXPECT_EQ(pelix.count(), mark);

    // The other one still works: a lower-case line goes out as typed.
    first->Raise();
    first->SetDlgItemText(1136, "node adaq");
    press(first, IDOK);
    ASSERT_TRUE(pumpUntil([&] { return !sclLines(mark).empty(); }));
    EXPECT_EQ(sclLines(mark), std::vector<std::string>{"node adaq"});
    EXPECT_EQ(frame->Dialog(ID_SCL), nullptr);
}

TEST_F(Dialogs, PlaceholderClosesAndFreesItsCommand)
{
    CMainFrame* frame = connectedFrame();
    CMorvelDlg* dialog = open(frame, ID_FLTR_BEAM_SHTR);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(enabled(frame, ID_FLTR_BEAM_SHTR));
    expectLegible(dialog);
    (void)capture(dialog);
    const std::size_t mark = pelix.count();
    press(dialog, IDOK);
    ASSERT_TRUE(pumpUntil([frame] { return frame->Dialog(ID_FLTR_BEAM_SHTR) == nullptr; }));
    EXPECT_TRUE(enabled(frame, ID_FLTR_BEAM_SHTR));
    EXPECT_EQ(pelix.count(), mark);
}
