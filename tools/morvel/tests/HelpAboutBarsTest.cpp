// HelpAboutBarsTest.cpp -- the program as its start-up makes it, driven through its menus with
// real keys: the About box, the help book at its contents and at each dialog's page, the bars'
// toggles, and number fields that take no typing drawn as readouts.
#include <morvel/AutoFocusDlg.h>
#include <morvel/MorvelCommands.h>
#include <morvel/MorvelHelp.h>
#include <morvel/NodeDialogs.h>
#include <morvel/SclDlg.h>
#include <morvel/StatusBars.h>

#include "ProgramFixture.h"

#include <ui/Message.h>
#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>

#include <wx/html/helpctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/aui/auibar.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace morvel;
using namespace morveltest;

namespace {

std::string labelOf(wxWindow* dialog, int id)
{
    wxWindow* control = dialog->FindWindow(ui::wxIdOf(id));
    return control ? control->GetLabel().utf8_string() : "(none)";
}

TEST_F(Program, TheAboutBoxNamesTheProgramItsVersionAndBuild)
{
    CMainFrame* frame = start();
    // The box is modal: it is looked at, pictured and closed with Enter from inside its loop.
    std::string name, build, title;
    ASSERT_TRUE(whileModal<CAboutDlg>(
        [&] { menu(frame, 'H', 'A'); },
        [&](CAboutDlg* about) {
            title = about->GetTitle().utf8_string();
            name = labelOf(about, CAboutDlg::kNameId);
            build = labelOf(about, CAboutDlg::kBuildId);
            expectLegible(about);
            capture(about).SaveFile(screenshotFolder() + "/Program.AboutBox.png", wxBITMAP_TYPE_PNG);
            key(WXK_RETURN);
        }));
    EXPECT_EQ(title, "About Morvel");
    EXPECT_EQ(name, "Corvex Morvel 3.1");
    EXPECT_EQ(build, "(Build 3.1.0206.1300)");
    // Enter closed it.
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CAboutDlg*>(w), nullptr);
}

TEST_F(Program, HelpTopicsAndEachDialogsHelpButtonOpenTheBookAtTheirPages)
{
    ASSERT_TRUE(std::filesystem::exists(HelpBookPath())) << HelpBookPath();
    CMainFrame* frame = start();
    menu(frame, 'H', 'H');
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    wxFrame* help = helpWindow(frame);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(pumpUntil([help] { return help->IsShown(); }));
    pump(200);
    EXPECT_NE(help->GetTitle().utf8_string().find("Morvel"), std::string::npos) << help->GetTitle();
    expectLegible(help);
    capture(help).SaveFile(screenshotFolder() + "/Program.HelpTopics.png", wxBITMAP_TYPE_PNG);
    help->Hide();

    // Each dialog's Help opens the page of its help context, which the book has.
    struct Case {
        int command;
        const char* page;
    };
    const Case cases[] = {{ID_AUTO_FOCUS, "autofocus.html"}, {ID_ADAQ_NODE, "adaq.html"},
                          {ID_SCAN_NODE, "scan.html"},       {ID_DAC_PARAMETER, "dacparam.html"},
                          {ID_ACQUIRE_DATA, "dataacq.html"}, {ID_ALL_NODES, "allnodes.html"},
                          {ID_INTC_NODE, "intc.html"}};
    for (const Case& c : cases) {
        ui::sendCommand(frame, c.command);
        pump();
        CMorvelDlg* dialog = frame->Dialog(c.command);
        ASSERT_NE(dialog, nullptr) << c.page;
        dialog->Raise();
        pump();
        const std::size_t before = requests.size();
        press(dialog, 1113);
        ASSERT_EQ(requests.size(), before + 1) << c.page;
        EXPECT_EQ(requests.back().kind, ui::HelpRequest::Topic);
        EXPECT_EQ(requests.back().topic, c.page);
        ASSERT_NE(helpWindow(frame), nullptr);
        EXPECT_TRUE(helpWindow(frame)->IsShown()) << c.page;
        if (c.command == ID_AUTO_FOCUS) {
            pump(200);
            expectLegible(helpWindow(frame));
            capture(helpWindow(frame))
                .SaveFile(screenshotFolder() + "/Program.AutoFocusHelp.png", wxBITMAP_TYPE_PNG);
        }
        helpWindow(frame)->Hide();
        press(dialog, IDCANCEL);
    }

    // The SCL line has no help: its button opens nothing.
    ui::sendCommand(frame, ID_SCL);
    pump();
    const std::size_t before = requests.size();
    press(frame->Dialog(ID_SCL), 1113);
    EXPECT_EQ(requests.size(), before);
    EXPECT_TRUE(messages.empty());
}

TEST_F(Program, ViewTogglesHideAndShowTheToolbarAndTheStatusBar)
{
    CMainFrame* frame = start();
    wxAuiToolBar* bar = frame->ControlBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(frame->StatusLine()->IsShown());
    expectLegible(frame);
    capture(frame).SaveFile(screenshotFolder() + "/Program.Bars.png", wxBITMAP_TYPE_PNG);
    const int viewTop = frame->HostBar()->GetPosition().y;

    menu(frame, 'V', 'T');
    EXPECT_FALSE(bar->IsShown());
    EXPECT_LT(frame->HostBar()->GetPosition().y, viewTop); // the bars below move up
    menu(frame, 'V', 'S');
    EXPECT_FALSE(frame->StatusLine()->IsShown());
    expectLegible(frame);
    capture(frame).SaveFile(screenshotFolder() + "/Program.BarsHidden.png", wxBITMAP_TYPE_PNG);

    menu(frame, 'V', 'T');
    menu(frame, 'V', 'S');
    EXPECT_TRUE(bar->IsShown());
    EXPECT_TRUE(frame->StatusLine()->IsShown());
    EXPECT_EQ(frame->HostBar()->GetPosition().y, viewTop);

    // A tool is the command: it waits for the scan controller as the menu item does, and opens
    // the dialog when clicked.
    const int tool = ID_AUTO_FOCUS - 10000;
    EXPECT_EQ(bar->GetToolShortHelp(tool), "Auto Focus");
    EXPECT_TRUE(bar->GetToolEnabled(tool));
    const wxRect rect = bar->GetToolRect(tool);
    click(bar, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
    pump();
    EXPECT_NE(frame->Dialog(ID_AUTO_FOCUS), nullptr);
    frame->Raise();
    pump();
    EXPECT_FALSE(bar->GetToolEnabled(tool)); // one at a time
}

TEST_F(Program, NumberFieldsThatTakeNoTypingAreReadouts)
{
    CMainFrame* frame = start();
    ui::sendCommand(frame, ID_AUTO_FOCUS);
    pump();
    CMorvelDlg* dialog = frame->Dialog(ID_AUTO_FOCUS);
    ASSERT_NE(dialog, nullptr);
    const int fields[] = {1341, 1342, 1334, 1243, 1244};
    const auto readout = [&](int id) {
        auto* edit = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(ui::wxIdOf(id)));
        return edit && edit->GetForegroundColour() == wxColour(255, 255, 0) &&
               edit->GetBackgroundColour() == wxColour(0, 0, 0);
    };
    // Hand-set values are typed: the fields keep the system's colours.
    for (int id : fields)
        EXPECT_FALSE(readout(id)) << id;
    // With the defaults they only show the values.
    press(dialog, 1338);
    for (int id : fields) {
        EXPECT_FALSE(dialog->FindWindow(ui::wxIdOf(id))->IsEnabled()) << id;
        EXPECT_TRUE(readout(id)) << id;
    }
    dialog->Raise();
    pump();
    expectLegible(dialog);
    capture(dialog).SaveFile(screenshotFolder() + "/Program.AutoFocusDefaults.png", wxBITMAP_TYPE_PNG);
    press(dialog, 1338);
    for (int id : fields)
        EXPECT_FALSE(readout(id)) << id;

    // The scan node's steps while the stage goes home: a readout; its cycles field keeps the
    // system's colours whatever its state.
    ui::sendCommand(frame, ID_SCAN_NODE);
    pump();
    CMorvelDlg* scan = frame->Dialog(ID_SCAN_NODE);
    ASSERT_NE(scan, nullptr);
    press(scan, 1332); // Home
    auto* steps = dynamic_cast<wxTextCtrl*>(scan->FindWindow(ui::wxIdOf(1334)));
    auto* cycles = dynamic_cast<wxTextCtrl*>(scan->FindWindow(ui::wxIdOf(1335)));
    ASSERT_NE(steps, nullptr);
    ASSERT_NE(cycles, nullptr);
    EXPECT_FALSE(steps->IsEnabled());
    EXPECT_EQ(steps->GetForegroundColour(), wxColour(255, 255, 0));
    EXPECT_NE(cycles->GetForegroundColour(), wxColour(255, 255, 0));
    scan->Raise();
    pump();
    expectLegible(scan);
    capture(scan).SaveFile(screenshotFolder() + "/Program.ScanNodeHome.png", wxBITMAP_TYPE_PNG);
}

} // namespace
