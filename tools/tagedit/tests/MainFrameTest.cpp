// MainFrameTest.cpp -- the whole program's window on a simulated sample: its panes and picture, a
// value edited by keys in the string dialog and saved by Ctrl+S, the question asked before closing
// with folder changes not applied, and the command line.
#include <tagedit/ElementDialogs.h>
#include <tagedit/MainFrame.h>
#include <tagedit/TageditApp.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

class TageditProgram : public ui::testing::GuiTest { };

// Destroys the frame before the document it shows, however the test ends.
struct FrameGuard {
    wxWeakRef<CMainFrame> frame;
    ~FrameGuard() { delete frame.get(); }
};

fs::path simulatedSample(const testkit::TempRoot& root)
{
    EXPECT_EQ(testkit::runTool(
                  std::string(SIMTRACES) + " --out '" + (root / "plate").string() + "' --count 1", nullptr),
              0);
    const fs::path file = root / "A01.esd";
    fs::copy_file(root / "plate" / "A01.rsd", file);
    return file;
}

CHeaderElement* base(CTageditDoc& doc)
{
    CHeaderElement* chemistry = doc.GetRoot().FindChild("CHEMISTRY");
    CHeaderElement* channel = chemistry ? chemistry->FindChild("CHANNEL1") : nullptr;
    return channel ? channel->FindChild("BASE") : nullptr;
}

struct Keys : ui::testing::GuiTest {
    using GuiTest::key;
    using GuiTest::pump;
    using GuiTest::type;
};

// Runs `script` once a modal dialog has the focus (polled, with a deadline).
void whenDialogFocused(std::function<void(wxDialog*)> script, int triesLeft = 500)
{
    wxTheApp->CallAfter([script = std::move(script), triesLeft]() mutable {
        wxDialog* dialog = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal() && d->IsShownOnScreen())
                dialog = d;
        if (dialog) {
            Keys::pump();
            script(dialog);
        } else if (triesLeft > 0) {
            wxMilliSleep(10);
            whenDialogFocused(std::move(script), triesLeft - 1);
        }
    });
}

// Edits the selected string element through the real dialog: all of its text replaced by `text`
// typed once the dialog is up, confirmed with Return.
void editByKeys(CMainFrame* frame, const char* text)
{
    whenDialogFocused([text](wxDialog* dialog) {
        // The label of an existing element is read-only: the focus starts in the value.
        EXPECT_EQ(wxWindow::FindFocus(), dialog->FindWindow(1004));
        Keys::key('A', wxMOD_CONTROL);
        Keys::type(text);
        Keys::key(WXK_RETURN);
    });
    frame->GetTreeView()->DoCommand(CTageditView::kEdit);
}

TEST_F(TageditProgram, OpensASimulatedSampleEditsByKeysAndSaves)
{
    testkit::TempRoot root;
    const fs::path file = simulatedSample(root);
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    auto* frame = new CMainFrame(doc, *dialogs, tagedit::ReadWindowPlacement());
    FrameGuard guard{frame};
    ASSERT_TRUE(frame->OpenFile(file.string()));
    frame->Show();
    frame->Raise();
    pump();

    // Without saved settings the window opens at the default place, with a 200-pixel tree.
    EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), 200);
    CTageditView* tree = frame->GetTreeView();
    EXPECT_EQ(tree->GetItemText(tree->StandardHeaderItem()), "Standard Header");
    EXPECT_EQ(tree->GetItemText(tree->ItemOf(&doc.GetRoot())), "Extended Header");
    EXPECT_EQ(frame->GetTitle(), "A01.esd - Tagedit");
    EXPECT_EQ(frame->GetStatusPane()->GetStatusText(1), "Normal");
    tree->ExpandAll();
    tree->ScrollTo(tree->StandardHeaderItem());
    pump();
    expectLegible(frame);
    expectMatchesReference(capture(frame), CORVEX_TEST_DATA "/main_window.png");

    CHeaderElement* element = base(doc);
    ASSERT_NE(element, nullptr);
    tree->SelectItem(tree->ItemOf(element));
    tree->SetFocus();
    pump();
    editByKeys(frame, "Tagged base");
    pump();
    EXPECT_EQ(element->GetValue().Narrow(), "Tagged base");
    EXPECT_TRUE(doc.IsModified());

    tree->SetFocus();
    key('S', wxMOD_CONTROL);
    pump();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.empty());

    CTageditDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(file.c_str()));
    ASSERT_NE(base(reread), nullptr);
    EXPECT_EQ(base(reread)->GetValue().Narrow(), "Tagged base");
    frame->Close(true);
    pump();
}

TEST_F(TageditProgram, AsksBeforeClosingWithFolderChangesNotApplied)
{
    testkit::TempRoot root;
    const fs::path file = simulatedSample(root);
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    auto* frame = new CMainFrame(doc, *dialogs, tagedit::ReadWindowPlacement());
    FrameGuard guard{frame};
    ASSERT_TRUE(frame->OpenFile(file.string()));
    frame->Show();
    pump();
    CTageditView* tree = frame->GetTreeView();
    tree->SelectItem(tree->ItemOf(&doc.GetRoot()));
    tree->DoCommand(CTageditView::kAllSamplesInFolder);
    pump();
    EXPECT_EQ(frame->GetStatusPane()->GetStatusText(1),
              "Edit All Samples in Folder: " + file.parent_path().string());

    CHeaderElement* element = base(doc);
    ASSERT_NE(element, nullptr);
    tree->SelectItem(tree->ItemOf(element));
    tree->SetFocus();
    pump();
    editByKeys(frame, "G");
    pump();
    ASSERT_EQ(element->GetValue().Narrow(), "G");
    expectLegible(frame);

    // Cancel keeps the window and the change; No drops the change and closes.
    answers = {IDCANCEL};
    frame->Close();
    pump();
    const std::string question = "Changes to all samples in folder have not been applied.\nDo you  want to "
                                 "save changes to all samples in folder ?";
    ASSERT_EQ(messages, std::vector<std::string>{question});
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(element->GetValue().Narrow(), "G");

    messages.clear();
    answers = {IDNO};
    frame->Close();
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{question});
    EXPECT_EQ(element->GetValue().Narrow(), "A");
    EXPECT_FALSE(doc.IsFolderMode());
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty() || wxTopLevelWindows.Find(frame) == nullptr);
}

TEST(TageditCommandLine, FileHelpAndFaults)
{
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> file;
        bool help;
        bool error;
    };
    const Case cases[] = {
        {{}, std::nullopt, false, false},
        {{"A01.esd"}, "A01.esd", false, false},
        {{"--help"}, std::nullopt, true, false},
        {{"/Embedding"}, std::nullopt, false, false},
        {{"/automation", "A01.esd"}, "A01.esd", false, false},
        {{"A01.esd", "A02.esd"}, "A01.esd", false, true},
        {{"--verbose"}, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        const TageditCommandLine line = ParseTageditCommandLine(c.args);
        EXPECT_EQ(line.file, c.file) << testing::PrintToString(c.args);
        EXPECT_EQ(line.help, c.help) << testing::PrintToString(c.args);
        EXPECT_EQ(!line.error.empty(), c.error) << testing::PrintToString(c.args);
    }
}

} // namespace
