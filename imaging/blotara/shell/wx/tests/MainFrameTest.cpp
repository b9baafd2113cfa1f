// MainFrameTest.cpp -- the main frame: its bars, status panes, settings in the profile, placement,
// bar commands and popup, toolbar configuration and the mode-button clearing.
#include <shellwx/CChannelComboBox.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/CToolbarConfigDlg.h>
#include <shellwx/CZQToolBar.h>
#include <shellwx/ShellHost.h>

#include <core/MemoryStatus.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <testkit/CommaLocale.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace {

// The tests read and write the profile through the frame's own constant, so both sides work on the
// same file.
constexpr const char* kProfile = CMainFrame::kProfile;

std::string profileValue(const char* section, const char* key)
{
    char buffer[2048];
    ::GetPrivateProfileString(section, key, "<none>", buffer, sizeof buffer, kProfile);
    return buffer;
}

// A frame whose configuration dialog answers with fixed choices instead of showing.
class ScriptedFrame : public CMainFrame {
public:
    // Cancel is the default, so a test that wants the choices applied has to set IDOK itself.
    int answer = IDCANCEL;
    int tips = 0;
    int colour = 0;
    // One value stands for the shown flags of all six bars.
    int shown = 1;
    // Stands in for showing the dialog. It records what ConfigureToolbars put into the dialog,
    // overwrites the fields with the test's choices and returns the scripted answer, so the caller
    // goes on as if a user had pressed that button.
    int RunToolbarConfig(CToolbarConfigDlg& dialog) override
    {
        // The incoming values must be copied before the assignments below, or the seen fields
        // would only repeat the test's own choices.
        seenTips = dialog.m_toolTips;
        seenColour = dialog.m_colourButtons;
        dialog.m_toolTips = tips;
        dialog.m_colourButtons = colour;
        dialog.m_showMain = dialog.m_showImage = dialog.m_showObject = dialog.m_showGraph = shown;
        dialog.m_showQuantitation = dialog.m_showMultichannel = shown;
        return answer;
    }
    // Neither 0 nor 1, so a comparison fails if the dialog was never reached.
    int seenTips = -2;
    int seenColour = -2;
};

// Each test starts with the General and Settings sections gone and builds its own frame. A test
// ends with Destroy and pump, because wx deletes a top-level window later, from the event loop.
class MainFrameTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The folder is made before the profile calls. A null key removes the whole section, so
        // nothing an earlier test or frame wrote back can reach the next one.
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        ::WritePrivateProfileString("General", nullptr, nullptr, kProfile);
        ::WritePrivateProfileString("Settings", nullptr, nullptr, kProfile);
    }

    // Creates, wires, sizes and shows a frame, then pumps so that pending layout and paint events
    // are handled before the test looks at it. The caller gets a plain pointer and must end the
    // frame with Destroy.
    ScriptedFrame* makeFrame()
    {
        auto* frame = new ScriptedFrame;
        // EXPECT and not ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        frame->SetSize(10, 10, 1240, 640);
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        pump();
        return frame;
    }

    // The order is main, image, object, graph, quantitation, channel. The expected number lists in
    // the tests rely on it.
    static std::vector<int> bitmaps(CMainFrame* frame)
    {
        return {frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR)->bitmapId(),
                frame->Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR)->bitmapId(),
                frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR)->bitmapId(),
                frame->Bar(CMainFrame::ID_TOGGLE_GRAPH_BAR)->bitmapId(),
                frame->Bar(CMainFrame::ID_TOGGLE_QUANT_BAR)->bitmapId(),
                frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)->bitmapId()};
    }

    // Same order as in bitmaps().
    static std::vector<CZQToolBar*> bars(CMainFrame* frame)
    {
        return {frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR),   frame->Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR),
                frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR), frame->Bar(CMainFrame::ID_TOGGLE_GRAPH_BAR),
                frame->Bar(CMainFrame::ID_TOGGLE_QUANT_BAR),  frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)};
    }
};

// With nothing stored the frame must come up on its defaults. When it goes it must write them out,
// so the second half of the test reads the profile after the frame is destroyed.
TEST_F(MainFrameTest, EmptyProfileGivesSixBarsThreePanesAndWritesTheDefaultsBack)
{
    CMainFrame* frame = makeFrame();
    // The set for coloured buttons; the black and white set is 149, 151, 152, 154, 157, 190. The
    // channel bar uses 190 in both.
    EXPECT_EQ(bitmaps(frame), (std::vector<int>{145, 150, 153, 155, 156, 190}));
    for (CZQToolBar* bar : bars(frame)) {
        EXPECT_TRUE(frame->IsBarVisible(bar)) << bar->GetName();
        EXPECT_TRUE(bar->HasTips());
    }
    EXPECT_EQ(frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR)->GetName(), "Standard");
    EXPECT_EQ(frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)->GetName(), "Merged Channel Display");
    EXPECT_DOUBLE_EQ(frame->StartupMagnification(), 1.0);
    EXPECT_TRUE(frame->FullSizeAtStartup());

    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_EQ(status->GetFieldsCount(), 3);
    // A negative width in wx is a share of the space left over, so the first pane stretches while
    // the other two keep their pixel widths.
    EXPECT_EQ(status->GetStatusWidth(0), -1);
    // 300 pixels at least, and room for the memory figures in the system's font.
    EXPECT_GE(status->GetStatusWidth(1), 300);
    // Measured with the bar's own font, so the check holds whatever font the system uses.
    EXPECT_GT(status->GetStatusWidth(1),
              status->GetTextExtent("Memory (Total = 99,999,999K, Available = 99,999,999K)").x);
    EXPECT_EQ(status->GetStatusWidth(2), 40);
    EXPECT_EQ(ui::templateIdOf(status->GetId()), 59393);
    ASSERT_EQ(DisplayMemoryStatus(), 1);
    pump();
    // The figures depend on the machine, so only the form is checked: digits and commas, each
    // figure followed by K.
    EXPECT_TRUE(std::regex_match(status->GetStatusText(1).ToStdString(),
                                 std::regex(R"(Memory \(Total = [0-9,]+K, Available = [0-9,]+K\))")))
        << status->GetStatusText(1);

    // The channel box sits on its bar, empty and disabled while no image is open.
    CChannelComboBox* box = frame->ChannelBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR));
    // Runs the update handlers of the frame and its children now instead of waiting for idle time.
    // The state of the channel box is checked right after.
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(box->GetCount(), 0u);
    EXPECT_FALSE(box->IsEnabled());

    expectLegible(frame);
    captureWithStatusBar(frame);

    // The values below are read only after the pump, when the pending deletion of the frame has
    // run.
    frame->Destroy();
    pump();
    EXPECT_EQ(profileValue("General", "Color"), "1");
    EXPECT_EQ(profileValue("General", "ToolTips"), "1");
    // The factor is stored with six decimals, so 1.0 is written as "1.000000".
    EXPECT_EQ(profileValue("General", "ImageMagnificationDF"), "1.000000");
    EXPECT_EQ(profileValue("General", "ImageMagnificationFullSize"), "1");
    EXPECT_EQ(profileValue("General", "ImageLoadToMemory"), "1");
    EXPECT_NE(profileValue("General", "BarState"), "<none>");
    const std::string placement = profileValue("Settings", "MainWindowPos");
    // Ten fields in all: 0, 1 and eight signed numbers. The numbers themselves depend on the
    // window system and are left open.
    EXPECT_TRUE(std::regex_match(placement, std::regex(R"(0,1(,-?\d+){8})"))) << placement;
}

// The setting has to be in the profile before makeFrame, since the new frame picks its bitmaps
// from it. Destroying the frame must then write back 0 and not the default 1.
TEST_F(MainFrameTest, BlackAndWhiteButtonsFromTheProfile)
{
    ::WritePrivateProfileString("General", "Color", "0", kProfile);
    CMainFrame* frame = makeFrame();
    // The first five bars change their bitmap; the channel bar keeps 190.
    EXPECT_EQ(bitmaps(frame), (std::vector<int>{149, 151, 152, 154, 157, 190}));
    expectLegible(frame);
    captureWithStatusBar(frame);
    frame->Destroy();
    pump();
    EXPECT_EQ(profileValue("General", "Color"), "0");
}

// Every case needs a new frame: the factor comes from the profile when a frame is made and goes
// back when it is destroyed.
TEST_F(MainFrameTest, StartupMagnificationIsReadFreeOfTheLocale)
{
    struct Case {
        const char* stored;
        double factor;
        const char* written;
    };
    // Zero, empty text and text that is no number all fall back to 1.0, and the fallback is what
    // gets written. "2.5" is kept and comes back as "2.500000".
    const Case cases[] = {{"2.5", 2.5, "2.500000"},
                          {"0", 1.0, "1.000000"},
                          {"", 1.0, "1.000000"},
                          {"abc", 1.0, "1.000000"},
                          {"0.25", 0.25, "0.250000"}};
    // A comma locale must not change how the number reads or writes.
    testkit::CommaLocale comma;
    // If the comma locale could not be set, the loop would pass without testing anything, so the
    // test stops here.
    ASSERT_TRUE(comma.active());
    for (const Case& c : cases) {
        ::WritePrivateProfileString("General", "ImageMagnificationDF", c.stored, kProfile);
        CMainFrame* frame = makeFrame();
        EXPECT_DOUBLE_EQ(frame->StartupMagnification(), c.factor) << c.stored;
        frame->Destroy();
        pump();
        EXPECT_EQ(profileValue("General", "ImageMagnificationDF"), c.written) << c.stored;
    }
}

// The field order is flags, show command, minimized position, maximized position, then left, top,
// right and bottom of the normal rectangle.
TEST_F(MainFrameTest, WindowPlacementNeedsExactlyTenFields)
{
    WindowPlacement placement;
    ::WritePrivateProfileString("Settings", "MainWindowPos", "0,1,-1,-1,-1,-1,10,20,500", kProfile);
    // Nine fields, with the bottom edge missing, are refused as a whole.
    EXPECT_FALSE(CMainFrame::ReadWindowPlacement(placement, "MainWindowPos"));
    // SetUp cleared the section, so this key does not exist; a missing value is refused like a
    // short one.
    EXPECT_FALSE(CMainFrame::ReadWindowPlacement(placement, "InspectorWindowPos"));
    ::WritePrivateProfileString("Settings", "MainWindowPos", "2,3,-1,-1,-4,-5,10,20,500,400", kProfile);
    ASSERT_TRUE(CMainFrame::ReadWindowPlacement(placement, "MainWindowPos"));
    EXPECT_EQ(placement.flags, 2u);
    EXPECT_EQ(placement.showCmd, 3u);
    // The sixth field of the text.
    EXPECT_EQ(placement.ptMaxPosition.y, -5);
    EXPECT_EQ(placement.rcNormalPosition.right, 500);
    // The length is not among the ten stored fields; the reader fills it in itself.
    EXPECT_EQ(placement.length, sizeof(WindowPlacement));
    CMainFrame::WriteWindowPlacement(placement, "Copy");
    // Writing the placement under another key gives the same text, so reading and writing agree on
    // order and signs.
    EXPECT_EQ(profileValue("Settings", "Copy"), "2,3,-1,-1,-4,-5,10,20,500,400");
}

// Hides two bars by command, then picks an entry from the popup to bring one of them back. All
// bars are visible at the start because the profile is empty.
TEST_F(MainFrameTest, BarCommandsShowHideAndCheck)
{
    CMainFrame* frame = makeFrame();
    ui::sendCommand(frame, ui::wxIdOf(CMainFrame::ID_TOGGLE_OBJECT_BAR));
    EXPECT_FALSE(frame->IsBarVisible(frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR)));
    ui::sendCommand(frame, ui::wxIdOf(CMainFrame::ID_TOGGLE_CHANNEL_BAR));
    EXPECT_FALSE(frame->IsBarVisible(frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)));

    // The popup of a right click on a bar lists the bars with their check marks.
    std::vector<std::pair<std::string, bool>> items;
    // Called in place of showing the popup, and its return value counts as the chosen entry. The
    // check marks are brought up to date through the frame first, then copied. The object bar is
    // therefore listed as unchecked although this very choice shows it again.
    ui::setPopupMenuHandler([&](wxMenu& menu, wxPoint) {
        frame->UpdateWindowUI();
        menu.UpdateUI(frame);
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator())
                items.emplace_back(item->GetItemLabel().ToStdString(), item->IsChecked());
        return ui::wxIdOf(CMainFrame::ID_TOGGLE_OBJECT_BAR);
    });
    // The status bar opens the same popup as the toolbars.
    click(frame->GetStatusBar(), wxPoint(10, 5), 0, wxMOUSE_BTN_RIGHT);
    pump();
    const std::vector<std::pair<std::string, bool>> expected{
        {"&Main", true},  {"&Image", true}, {"Multi&channel", false}, {"&Draw Objects", false},
        {"&Graph", true}, {"&Quant", true}, {"&Status Bar", true}};
    EXPECT_EQ(items, expected);
    // The choice returned by the handler was carried out as a normal command, which toggled the
    // bar back on.
    EXPECT_TRUE(frame->IsBarVisible(frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR)));

    // A mode button left checked is cleared while no image or graph frame is active.
    frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR)->ToggleTool(5790, true);
    frame->Bar(CMainFrame::ID_TOGGLE_GRAPH_BAR)->ToggleTool(22171, true);
    // The event is for File Open, which has nothing to do with the two buttons. Clearing them is a
    // side effect of the frame handling that command's update event.
    wxUpdateUIEvent update(ui::wxIdOf(CMainFrame::ID_FILE_OPEN));
    frame->ProcessWindowEvent(update);
    EXPECT_FALSE(frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR)->GetToolState(5790));
    EXPECT_FALSE(frame->Bar(CMainFrame::ID_TOGGLE_GRAPH_BAR)->GetToolState(22171));
    frame->Destroy();
    pump();
}

// Three rounds on one frame: Cancel, OK with 1 for tips and colour, and OK with 0 for everything.
// After Cancel the frame must look as before although the dialog's fields were changed.
TEST_F(MainFrameTest, ToolbarConfigurationAppliesOnlyOnOk)
{
    ScriptedFrame* frame = makeFrame();
    frame->tips = 1;
    frame->colour = 1;
    frame->answer = IDCANCEL;
    frame->ConfigureToolbars();
    // In the dialog 0 means on and 1 means off: the new frame has tips and coloured buttons, and
    // the dialog is handed 0 for both.
    EXPECT_EQ(frame->seenTips, 0);
    EXPECT_EQ(frame->seenColour, 0);
    EXPECT_EQ(bitmaps(frame), (std::vector<int>{145, 150, 153, 155, 156, 190}));
    EXPECT_TRUE(frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR)->HasTips());

    frame->answer = IDOK;
    frame->ConfigureToolbars();
    EXPECT_EQ(bitmaps(frame), (std::vector<int>{149, 151, 152, 154, 157, 190}));
    // Choosing 1 takes the tips from every bar except the channel bar, which keeps its own.
    for (CZQToolBar* bar : bars(frame))
        EXPECT_EQ(bar->HasTips(), bar == frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)) << bar->GetName();
    EXPECT_TRUE(frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR)->GetToolShortHelp(ui::wxIdOf(57601)).empty());
    // The channel bar still returns its tip text, while the Open button on the main bar returns
    // none.
    EXPECT_EQ(frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR)->GetToolShortHelp(10074), "Channel 1");

    frame->tips = 0;
    frame->colour = 0;
    frame->shown = 0;
    frame->ConfigureToolbars();
    // The dialog now starts from the choices accepted in the round before, not from the defaults.
    EXPECT_EQ(frame->seenTips, 1);
    EXPECT_EQ(frame->seenColour, 1);
    // With shown at 0 all six bars are hidden, and they have their tips back all the same.
    for (CZQToolBar* bar : bars(frame)) {
        EXPECT_TRUE(bar->HasTips());
        EXPECT_FALSE(frame->IsBarVisible(bar));
    }
    EXPECT_EQ(frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR)->GetToolShortHelp(ui::wxIdOf(57601)), "Open");
    frame->Destroy();
    pump();
}

// For one or more buttons of each bar the long help must be the command's prompt and the short
// help its tip. The texts are compared character for character, so the table has to follow any
// change of wording.
TEST_F(MainFrameTest, ButtonsShowTheirCommandsPromptAndTip)
{
    ScriptedFrame* frame = makeFrame();
    struct Case {
        CZQToolBar* bar;
        int command;
        const char* prompt;
        const char* tip;
    };
    const Case cases[] = {
        {frame->Bar(CMainFrame::ID_TOGGLE_MAIN_BAR), 57635,
         "Cuts selected object(s) and copies to the Clipboard", "Cut"},
        {frame->Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR), 5805, "Set Pan Mode", "Pan"},
        {frame->Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR), 5772, "Scale image to fit the currect window size.",
         "Fit to Window"},
        {frame->Bar(CMainFrame::ID_TOGGLE_IMAGE_BAR), 10073, "Creates a Region of Interest",
         "Define Region of Interest"},
        {frame->Bar(CMainFrame::ID_TOGGLE_OBJECT_BAR), 5790, "Sets Line mode", "Line"},
        {frame->Bar(CMainFrame::ID_TOGGLE_GRAPH_BAR), 22171,
         "Separate merged data from selected graphs into new individual graphs", "Split Graphs"},
        {frame->Bar(CMainFrame::ID_TOGGLE_QUANT_BAR), 10062, "Creates a line graph", "Create Graph (Ctrl+F)"},
        {frame->Bar(CMainFrame::ID_TOGGLE_CHANNEL_BAR), 6001, "Overlay channels of a multi-channel image.",
         "Overlay"},
    };
    for (const Case& c : cases) {
        // The table holds the program's command numbers; wxIdOf turns them into the ids the bar
        // uses. The number is printed on failure to show which row broke.
        EXPECT_EQ(c.bar->GetToolLongHelp(ui::wxIdOf(c.command)).ToStdString(), c.prompt) << c.command;
        EXPECT_EQ(c.bar->GetToolShortHelp(ui::wxIdOf(c.command)).ToStdString(), c.tip) << c.command;
    }
    frame->Destroy();
    pump();
}

// No image frame is open, so the commands sent by the box end up at the main frame, where the test
// records them.
TEST_F(MainFrameTest, ChannelBoxSendsViewChannelToTheActiveFrame)
{
    CMainFrame* frame = makeFrame();
    std::vector<int> received;
    // Four ids are bound, one for each of the channels 1 to 4.
    for (int id = 10081; id <= 10084; ++id)
        frame->Bind(
            wxEVT_MENU, [&](wxCommandEvent& e) { received.push_back(e.GetId()); }, id);
    CChannelComboBox* box = frame->ChannelBox();
    // The box is disabled without an image, so the test enables and fills it by hand.
    box->Enable();
    for (const char* entry : {"1", "2", "3", "4", "5"})
        box->Append(entry);
    // Setting the selection in code sends no event in wx, so the change handler is called
    // directly. The id is 10081 plus the index: 2 gives 10083 and 0 gives 10081. Index 4 lies past
    // the four channels and adds nothing.
    for (int index : {2, 0, 4}) {
        box->SetSelection(index);
        box->OnSelChange();
    }
    EXPECT_EQ(received, (std::vector<int>{10083, 10081}));
    frame->Destroy();
    pump();
}

// Close All and Exit both depend on SaveAllModified: FALSE stops them before a document is closed,
// TRUE lets them go on.
TEST_F(MainFrameTest, CloseAllClosesOnlyWhenEverySaveWasAnswered)
{
    // A host without documents. The field save is the answer to the save question, closed counts
    // the calls that close everything, and closing keeps the last state reported by the frame.
    struct Host : ShellHost {
        BOOL save = FALSE;
        int closed = 0;
        bool closing = false;
        BOOL SaveAllModified() override { return save; }
        void CloseAllDocuments(BOOL) override { ++closed; }
        void SetClosing(bool on) override { closing = on; }
        bool IsClosing() const override { return closing; }
        void SetInspector(CInspectorWnd*) override { }
    } host;
    // The frame keeps working with a host that lives on this test's stack, so it must be gone
    // before the test returns.
    auto* frame = new CMainFrame(&host);
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
    wxTheApp->SetTopWindow(frame);
    ui::sendCommand(frame, CMainFrame::ID_CLOSE_ALL);
    EXPECT_EQ(host.closed, 0);
    EXPECT_TRUE(frame->GetClientWindow()->IsShown());
    host.save = TRUE;
    ui::sendCommand(frame, CMainFrame::ID_CLOSE_ALL);
    EXPECT_EQ(host.closed, 1);

    // Exit asks the same way: a cancel keeps the frame, an answer closes the documents first.
    wxWeakRef<CMainFrame> kept(frame);
    host.save = FALSE;
    frame->Close();
    pump();
    // The weak reference turns null when the frame is deleted, so this shows that the cancelled
    // exit left it alive. The test cannot go on without the frame.
    ASSERT_TRUE(kept);
    EXPECT_FALSE(host.closing);
    EXPECT_EQ(host.closed, 1);
    host.save = TRUE;
    frame->Close();
    pump();
    EXPECT_TRUE(host.closing);
    // One call came from Close All and one from the exit.
    EXPECT_EQ(host.closed, 2);
    // Closing may already have deleted the frame; the weak reference keeps Destroy from being
    // called on a dead pointer.
    if (kept)
        frame->Destroy();
    pump();
}

} // namespace
