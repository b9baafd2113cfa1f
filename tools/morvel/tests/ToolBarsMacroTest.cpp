// ToolBarsMacroTest.cpp -- the program as its start-up makes it: its three tool bars where they
// dock, each tool a distinct picture that does what its command does; and the macro document's
// file keys, through the same key presses and file dialogs a user sees, and a macro file dropped on
// the window.
#include <morvel/MorvelDlg.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/RawView.h>
#include <morvel/StatusBars.h>

#include "ProgramFixture.h"

#include <testkit/TempRoot.h>
#include <ui/HelpBook.h>
#include <ui/Message.h>
#include <ui/ToolImage.h>

#include <wx/aui/auibar.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/splitter.h>
#include <wx/testing.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace morvel;
using namespace morveltest;

namespace {

class ToolBars : public Program {
protected:
    /// The program at the size a user works at, and its bars: top, right, left.
    CMainFrame* startTall()
    {
        CMainFrame* frame = start();
        frame->SetSize(wxSize(1240, 900));
        pump();
        top = frame->ControlBar();
        right = frame->ControlsBar();
        left = frame->NodeStatusBar();
        EXPECT_TRUE(top && right && left);
        return frame;
    }

    /// A real click in the middle of a command's tool.
    void clickTool(CMainFrame* frame, wxAuiToolBar* bar, int command)
    {
        frame->Raise();
        pump();
        const wxRect rect = bar->GetToolRect(CMainFrame::MenuIdOf(command));
        ASSERT_FALSE(rect.IsEmpty()) << command;
        click(bar, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
        pump();
    }

    /// Presses a key whose command shows a file dialog, which `answer` answers.
    template <typename Answer>
    void keyWithDialog(int keyCode, const Answer& answer)
    {
        wxTEST_DIALOG(key(keyCode, wxMOD_CONTROL), answer);
        pump();
    }

    wxAuiToolBar* top = nullptr;
    wxAuiToolBar* right = nullptr;
    wxAuiToolBar* left = nullptr;
};

TEST_F(ToolBars, DockWhereTheyBelongWithADistinctPictureAndTipForEveryTool)
{
    CMainFrame* frame = startTall();
    ASSERT_TRUE(top && right && left);
    EXPECT_EQ(top->GetLabel(), "Control Bar");
    EXPECT_EQ(right->GetLabel(), "Controls");
    EXPECT_EQ(left->GetLabel(), "Node Status");

    // "Control Bar" runs along the top above the status bars; "Node Status" and "Controls" stand
    // upright at the left and right edges beside the data panes.
    const wxSize client = frame->GetClientSize();
    const wxRect panes = frame->RawView()->GetParent()->GetRect();
    EXPECT_EQ(top->GetPosition(), wxPoint(0, 0));
    EXPECT_LT(top->GetRect().GetBottom(), frame->HostBar()->GetPosition().y);
    EXPECT_EQ(left->GetPosition().x, 0);
    EXPECT_EQ(right->GetRect().GetRight(), client.x - 1);
    EXPECT_LE(left->GetRect().GetRight(), panes.GetLeft());
    EXPECT_GE(right->GetRect().GetLeft(), panes.GetRight());
    EXPECT_EQ(left->GetPosition().y, panes.GetTop());
    EXPECT_EQ(right->GetPosition().y, panes.GetTop());
    EXPECT_GT(left->GetSize().y, left->GetSize().x);
    EXPECT_GT(right->GetSize().y, right->GetSize().x);

    struct Tool {
        wxAuiToolBar* bar;
        int command;
        const char* tip;
    };
    const Tool tools[] = {
        {top, ID_ACQUIRE_DATA, "Acquire Data"},
        {top, ID_DAC_PARAMETER, "DAC Parameter"},
        {top, ID_START_SCAN, "Start Scan"},
        {top, ID_STOP_SCAN, "Stop Scan"},
        {top, ID_OPEN_SERVICE_DOOR, "Open Service Door"},
        {top, ID_RAISE_CATSTAGE, "Raise CatStage"},
        {top, ID_LOWER_CATSTAGE, "Lower CatStage"},
        {top, ID_RAISE_ANOSTAGE, "Raise AnoStage"},
        {top, ID_LOWER_ANOSTAGE, "Lower AnoStage"},
        {top, ID_CLAMPLOCK_OPEN, "Clamplock Open"},
        {top, ID_CLAMPLOCK_CLOSE, "Clamplock close"},
        {top, ID_HIPRESS_ON, "HiPress on"},
        {top, ID_HIPRESS_OFF, "HiPress off"},
        {top, ID_LOPRESS_ON, "LoPress on"},
        {top, ID_LOPRESS_OFF, "LoPress off"},
        {top, ID_FLTR_BEAM_SHTR, "FLTR, BEAM, SHTR"},
        {top, ID_AUTO_FOCUS, "Auto Focus"},
        {top, ID_ABORT, "Abort"},
        {right, ID_CHANNEL_1, "Channel #1"},
        {right, ID_CHANNEL_1 + 1, "Channel #2"},
        {right, ID_CHANNEL_1 + 2, "Channel #3"},
        {right, ID_CHANNEL_1 + 3, "Channel #4"},
        {right, ID_AUTOSCALING, "Autoscaling"},
        {right, ID_VIEW_ZOOMIN, "Zoom In"},
        {right, ID_VIEW_ZOOMOUT, "Zoom Out"},
        {right, ID_VIEW_SELECT, "Select"},
        {right, ID_FILE_PRINT, "Print"},
        {right, ID_APP_ABOUT, "About"},
        {right, ID_CONTEXT_HELP, "Help"},
        {left, ID_ADAQ_NODE, "A/D Acquisition"},
        {left, ID_BEAM_NODE, "Beam"},
        {left, ID_CMON_NODE, "Current Monitoring"},
        {left, ID_EPHV_NODE, "High Voltage"},
        {left, ID_FLTR_NODE, "Filter"},
        {left, ID_SCAN_NODE, "Scan Stage"},
        {left, ID_PDIO_NODE, "Photo Diode"},
        {left, ID_INTC_NODE, "Interface"},
        {left, ID_TMPR_NODE, "Temperature"},
    };
    // Each bar holds its tools in this order, its groups apart.
    const int separators[] = {3, 1, 0};
    wxAuiToolBar* bars[] = {top, right, left};
    for (int b = 0; b < 3; ++b) {
        std::size_t count = 0;
        for (const Tool& t : tools)
            count += t.bar == bars[b];
        EXPECT_EQ(static_cast<std::size_t>(bars[b]->GetToolCount()), count + separators[b]) << b;
    }
    std::set<std::string> pictures;
    int index[3] = {0, 0, 0};
    for (const Tool& t : tools) {
        const int b = t.bar == top ? 0 : t.bar == right ? 1 : 2;
        while (t.bar->FindToolByIndex(index[b])->GetKind() == wxITEM_SEPARATOR)
            ++index[b];
        wxAuiToolBarItem* item = t.bar->FindToolByIndex(index[b]++);
        ASSERT_NE(item, nullptr) << t.tip;
        EXPECT_EQ(item->GetId(), CMainFrame::MenuIdOf(t.command)) << t.tip;
        EXPECT_EQ(item->GetShortHelp(), t.tip);
        const wxImage picture = item->GetBitmapFor(t.bar).ConvertToImage();
        ASSERT_TRUE(picture.IsOk()) << t.tip;
        EXPECT_EQ(picture.GetSize(), wxSize(ui::kToolImageWidth, ui::kToolImageHeight)) << t.tip;
        const std::string pixels(reinterpret_cast<const char*>(picture.GetData()),
                                 static_cast<std::size_t>(picture.GetWidth() * picture.GetHeight() * 3));
        // Something is drawn: at least a tenth of the picture differs from its first pixel.
        int drawnPixels = 0;
        for (std::size_t p = 0; p < pixels.size(); p += 3)
            drawnPixels += pixels.compare(p, 3, pixels, 0, 3) != 0;
        EXPECT_GT(drawnPixels, ui::kToolImageWidth * ui::kToolImageHeight / 10) << t.tip;
        EXPECT_TRUE(pictures.insert(pixels).second) << t.tip << " looks like another tool";
    }

    expectLegible(frame);
    capture(frame).SaveFile(screenshotFolder() + "/ToolBars.ThreeBars.png", wxBITMAP_TYPE_PNG);
    // The picture at four times its size, to look at each tool.
    wxImage strip = capture(top);
    strip.Rescale(strip.GetWidth() * 3, strip.GetHeight() * 3, wxIMAGE_QUALITY_NEAREST);
    strip.SaveFile(screenshotFolder() + "/ToolBars.ControlBarLarge.png", wxBITMAP_TYPE_PNG);
    for (wxAuiToolBar* bar : {left, right}) {
        wxImage upright = capture(bar);
        upright.Rescale(upright.GetWidth() * 3, upright.GetHeight() * 3, wxIMAGE_QUALITY_NEAREST);
        upright.SaveFile(screenshotFolder() + "/ToolBars." + bar->GetName().utf8_string() + "Large.png",
                         wxBITMAP_TYPE_PNG);
    }
}

TEST_F(ToolBars, EachBarsToolsDoWhatTheirCommandsDo)
{
    CMainFrame* frame = startTall();
    ASSERT_TRUE(top && right && left);
    CMorvelDoc& doc = frame->Document();
    const std::size_t wireBefore = pelix.wire().size();

    struct Case {
        wxAuiToolBar* bar;
        int command;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {right, ID_CHANNEL_1 + 1,
         [&] { return !doc.ScanLine().ChannelShown(1) && doc.ScanLine().ChannelShown(0); }},
        {right, ID_CHANNEL_1 + 1, [&] { return doc.ScanLine().ChannelShown(1); }},
        {right, ID_AUTOSCALING, [&] { return doc.ScanLine().FixedScale(); }},
        {left, ID_EPHV_NODE, [&] { return frame->NodeDialog(ID_EPHV_NODE) != nullptr; }},
        {left, ID_TMPR_NODE, [&] { return frame->NodeDialog(ID_TMPR_NODE) != nullptr; }},
        {top, ID_RAISE_CATSTAGE,
         [&] { return sclLines(wireBefore) == std::vector<std::string>{"catstage raise ignore"}; }},
    };
    for (const Case& c : cases) {
        clickTool(frame, c.bar, c.command);
        EXPECT_TRUE(pumpUntil(c.done)) << c.command;
        if (wxFrame* help = helpWindow(frame))
            help->Hide();
    }
    // The channel tools show the channels' state as the menu does.
    pump();
    EXPECT_TRUE(right->GetToolToggled(CMainFrame::MenuIdOf(ID_CHANNEL_1 + 1)));
    // An open node dialog disables its tool, one at a time; closing it gives the tool back.
    EXPECT_FALSE(left->GetToolEnabled(CMainFrame::MenuIdOf(ID_EPHV_NODE)));
    EXPECT_TRUE(left->GetToolEnabled(CMainFrame::MenuIdOf(ID_ADAQ_NODE)));
    CNodeDlg* hv = frame->NodeDialog(ID_EPHV_NODE);
    hv->Raise();
    pump();
    expectLegible(hv);
    press(hv, IDCANCEL);
    press(frame->NodeDialog(ID_TMPR_NODE), IDCANCEL);
    frame->Raise();
    pump();
    EXPECT_TRUE(left->GetToolEnabled(CMainFrame::MenuIdOf(ID_EPHV_NODE)));

    // The status bars carry a tool each: All Node Status between the host texts, Current before
    // the readbacks. Each opens its dialog and is disabled while that dialog is open.
    CHostStatusBar* hostBar = frame->HostBar();
    wxWindow* allNodes = hostBar->FindWindow(CMainFrame::MenuIdOf(ID_ALL_NODES));
    wxWindow* current = frame->ReadbackBar()->FindWindow(CMainFrame::MenuIdOf(ID_CURRENT));
    ASSERT_TRUE(allNodes && current);
    EXPECT_EQ(allNodes->GetToolTipText(), "All Node Status");
    EXPECT_EQ(current->GetToolTipText(), "Current");
    EXPECT_LT(hostBar->HostField()->GetPosition().x, allNodes->GetPosition().x);
    EXPECT_LT(allNodes->GetPosition().x, hostBar->InstrumentField()->GetPosition().x);
    EXPECT_LT(current->GetPosition().x, frame->ReadbackBar()->Field(0)->GetPosition().x);
    for (const std::pair<wxWindow*, int>& use :
         {std::pair{allNodes, int(ID_ALL_NODES)}, std::pair{current, int(ID_CURRENT)}}) {
        const int command = use.second;
        click(use.first, wxPoint(4, 4));
        ASSERT_TRUE(pumpUntil([&] { return frame->Dialog(command) != nullptr; })) << command;
        frame->Raise();
        pump();
        EXPECT_FALSE(use.first->IsEnabled()) << command;
        press(frame->Dialog(command), IDCANCEL);
        pump();
    }
    expectLegible(hostBar);
    expectLegible(frame->ReadbackBar());
    (void)capture(frame);

    // F6 goes from one data pane to the other.
    frame->SetFocus();
    CView* const panes[] = {frame->RawView(), frame->SampleView()};
    CView* const before = frame->GetActiveView();
    CView* const other = before == panes[0] ? panes[1] : panes[0];
    key(WXK_F6);
    EXPECT_EQ(frame->GetActiveView(), other);
    key(WXK_F6, wxMOD_SHIFT);
    EXPECT_EQ(frame->GetActiveView(), before);
    expectLegible(frame);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ToolBars, MacroDocumentsSaveOpenAndStartNewThroughTheFileKeys)
{
    CMainFrame* frame = start();
    const std::filesystem::path dir = root.path();
    const auto caption = [frame] { return frame->GetTitle().utf8_string(); };
    // The scan controller's record names the document.
    EXPECT_EQ(caption(), "Q6 - Vantorel Morvel");

    // Ctrl+S asks where; a name without extension takes the document type's.
    keyWithDialog('S', wxExpectModal<wxFileDialog>(wxString::FromUTF8((dir / "run1").string())));
    const std::filesystem::path run1 = dir / "run1.mac";
    ASSERT_TRUE(std::filesystem::exists(run1));
    EXPECT_EQ(std::filesystem::file_size(run1), 0u); // the document keeps nothing in its file
    EXPECT_EQ(frame->Document().GetPathName(), run1.string());
    EXPECT_EQ(caption(), "run1.mac - Vantorel Morvel");

    // Ctrl+N: a new document, named as at start, with no file.
    key('N', wxMOD_CONTROL);
    EXPECT_EQ(caption(), "Corvex - Vantorel Morvel");
    EXPECT_EQ(frame->Document().GetPathName(), "");

    // Ctrl+O: Cancel changes nothing; the saved file opens as the document.
    keyWithDialog('O', wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(caption(), "Corvex - Vantorel Morvel");
    keyWithDialog('O', wxExpectModal<wxFileDialog>(wxString::FromUTF8(run1.string())));
    EXPECT_EQ(frame->Document().GetPathName(), run1.string());
    EXPECT_EQ(caption(), "run1.mac - Vantorel Morvel");
    expectLegible(frame);

    // A file of another kind opens too (nothing of it is read) and Ctrl+S leaves it as it was.
    const std::filesystem::path other = dir / "notes.mac";
    testkit::writeFile(other, "not a document of this program\n");
    keyWithDialog('O', wxExpectModal<wxFileDialog>(wxString::FromUTF8(other.string())));
    EXPECT_EQ(caption(), "notes.mac - Vantorel Morvel");
    key('S', wxMOD_CONTROL);
    EXPECT_EQ(testkit::readFile(other), "not a document of this program\n");

    // What cannot be opened is named, and the open document stays.
    struct Bad {
        std::filesystem::path path;
        const char* said;
    };
    const Bad bad[] = {{dir / "missing.mac", "No such file"}, {dir, "is a folder"}};
    for (const Bad& b : bad) {
        messages.clear();
        EXPECT_FALSE(frame->OpenDocumentFile(b.path.string()));
        ASSERT_EQ(messages.size(), 1u) << b.path;
        EXPECT_NE(messages[0].find(b.path.string()), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(b.said), std::string::npos) << messages[0];
        EXPECT_EQ(frame->Document().GetPathName(), other.string());
    }

    // The next record of the scan controller names the document again.
    HOST_STATUS next = idleHost();
    std::memcpy(next.bytes + host::kTitle, "Q7", 2);
    sendHost(frame, next);
    EXPECT_EQ(caption(), "Q7 - Vantorel Morvel");
}

TEST_F(ToolBars, TheContextHelpToolOpensTheHelpOfTheWindowClickedNext)
{
    CMainFrame* frame = startTall();
    ASSERT_TRUE(right);
    ui::sendCommand(frame, ID_SCAN_NODE);
    pump();
    CMorvelDlg* dialog = frame->Dialog(ID_SCAN_NODE);
    ASSERT_NE(dialog, nullptr);
    wxWindow* rawView = frame->RawView();
    // Where the next click lands: inside the dialog, its page; on the main window, the contents;
    // Escape, nothing.
    struct Case {
        const char* what;
        std::function<void()> pick;
        std::vector<ui::HelpRequest> opened;
    };
    const Case cases[] = {
        {"a dialog's field",
         [&] {
             dialog->Raise();
             pump();
             click(dialog, wxPoint(dialog->GetClientSize().x / 2, dialog->GetClientSize().y / 2));
         },
         {{ui::HelpRequest::Topic, "scan.html"}}},
        {"the scan line",
         [&] { click(rawView, wxPoint(rawView->GetClientSize().x / 2, rawView->GetClientSize().y / 2)); },
         {{ui::HelpRequest::Contents, ""}}},
        {"Escape", [&] { key(WXK_ESCAPE); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        requests.clear();
        clickTool(frame, right, ID_CONTEXT_HELP);
        ASSERT_TRUE(ui::inContextHelp()) << "the tool starts context help, not the book";
        EXPECT_TRUE(requests.empty());
        c.pick();
        pump();
        EXPECT_FALSE(ui::inContextHelp());
        ASSERT_EQ(requests.size(), c.opened.size());
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].kind, c.opened[i].kind);
            EXPECT_EQ(requests[i].topic, c.opened[i].topic);
        }
        if (wxFrame* help = helpWindow(frame))
            help->Hide();
    }
}

TEST_F(ToolBars, AMacroFileDroppedOnTheWindowOpensAsTheDocument)
{
    CMainFrame* frame = start();
    const std::filesystem::path file = root.path() / "dropped.mac";
    testkit::writeFile(file, "");
    // The window takes drops; the toolkit hands a drop to its target as a list of paths.
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr) << "the main window accepts dropped files";
    wxArrayString paths;
    paths.Add(wxString::FromUTF8(file.string()));
    paths.Add(wxString::FromUTF8((root.path() / "second.mac").string()));
    EXPECT_TRUE(target->OnDropFiles(40, 40, paths));
    pump();
    EXPECT_EQ(frame->Document().GetPathName(), file.string());
    EXPECT_EQ(frame->GetTitle(), "dropped.mac - Vantorel Morvel");
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);

    // A file that cannot be opened is refused with a message; the open document stays.
    const std::string missing = (root.path() / "gone.mac").string();
    paths.Clear();
    paths.Add(wxString::FromUTF8(missing));
    target->OnDropFiles(40, 40, paths);
    pump();
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_NE(messages[0].find(missing), std::string::npos) << messages[0];
    EXPECT_EQ(frame->Document().GetPathName(), file.string());
}

TEST_F(ToolBars, AFileOnTheCommandLineOpensAsTheDocument)
{
    const std::filesystem::path file = root.path() / "start.mac";
    testkit::writeFile(file, "");
    CMainFrame* frame = StartMainWindow({"/Embedding", file.string()});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Document().GetPathName(), file.string());
    EXPECT_EQ(frame->GetTitle(), "start.mac - Vantorel Morvel");
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    frame->Close(true);
    pump();

    // A file that is not there ends the start after saying so.
    const std::string missing = (root.path() / "gone.mac").string();
    EXPECT_EQ(StartMainWindow({missing}), nullptr);
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_NE(messages[0].find(missing), std::string::npos) << messages[0];
    pump();
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CMainFrame*>(w), nullptr);
}

} // namespace
