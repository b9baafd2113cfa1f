// MainFrameTest.cpp -- the whole program's window on a simulated sample: its panes and picture, a
// value edited by keys in the string dialog and saved by Ctrl+S, the question asked before closing
// with folder changes not applied, and the command line.
#include <tagedit/AboutDlg.h>
#include <tagedit/ElementDialogs.h>
#include <tagedit/MainFrame.h>
#include <tagedit/TageditApp.h>

#include <os/Registry.h>
#include <os/Root.h>
#include <sampleio/SampleFileFormat.h>
#include <xhdr/xhdr.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/HelpBook.h>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/html/helpctrl.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <map>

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

    // Without saved settings the window opens at the default place, with a tree of 200 pixels or
    // more in a font wider than the one it was laid out for.
    EXPECT_GE(frame->GetSplitter()->GetSashPosition(), 200);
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
    frame->SetSize(1200, 900); // the size a user works at, as the picture shows it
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

std::string contents(const fs::path& file)
{
    return testkit::readFile(file);
}

// A simulated sample with the top-level entries a run writes, whose labels are the longest the
// tree shows at the top level.
fs::path runSample(const testkit::TempRoot& root, const char* name)
{
    const fs::path file = simulatedSample(root);
    CTageditDoc doc;
    EXPECT_TRUE(doc.OnOpenDocument(file.c_str()));
    for (const char* label : {"SAMPLE NAME", "BASE CALLER"}) {
        auto element = std::make_unique<CHeaderElement>(label, false);
        element->SetValue(CHeaderValue(std::string_view("A")));
        doc.GetRoot().InsertChild(std::move(element), true);
    }
    EXPECT_TRUE(doc.OnSaveDocument(file.c_str()));
    const fs::path named = root / name;
    fs::rename(file, named);
    return named;
}

// What the toolkit sends the window when a file is dropped on it.
void dropFile(CMainFrame* frame, const fs::path& file)
{
    auto* files = new wxString[1]{wxString(file.string())}; // the event deletes them
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, files);
    frame->GetEventHandler()->ProcessEvent(drop);
    Keys::pump();
}

// The program as its main starts it on a good file; a damaged file dropped on it is refused with
// a message and the good file stays open, unchanged: Save writes nothing over it, and Exit asks
// about edits that were not saved.
TEST_F(TageditProgram, FailedOpenKeepsTheOpenFileAndExitAsksAboutEdits)
{
    testkit::TempRoot root;
    const fs::path good = runSample(root, "A02.rsd");
    const std::string goodBytes = contents(good);
    // The file cut short: its last 632 bytes are no standard header.
    const fs::path damaged = root / "B03.rsd";
    testkit::writeFile(damaged, goodBytes.substr(0, goodBytes.size() - 57));

    TageditCommandLine line;
    line.file = good.string();
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    CMainFrame* frame = StartTageditWindow(doc, *dialogs, line, true);
    ASSERT_NE(frame, nullptr);
    FrameGuard guard{frame};
    frame->SetSize(1200, 900); // the size a user works at, as the picture shows it
    frame->Raise();
    pump();
    CTageditView* tree = frame->GetTreeView();
    tree->ExpandAll();
    pump();
    // Top-level labels are whole at the default width.
    const int paneWidth = tree->GetClientSize().x;
    for (const char* label : {"SAMPLE NAME", "BASE CALLER"}) {
        wxRect text;
        ASSERT_TRUE(tree->GetBoundingRect(tree->ItemOf(doc.GetRoot().FindChild(label)), text, true));
        EXPECT_LE(text.GetRight(), paneWidth) << label;
    }
    expectLegible(frame);

    // The damaged file dropped on the window, as a user opens one from the file manager: its
    // version field holds no version, which is below the lowest one opened.
    dropFile(frame, damaged);
    EXPECT_EQ(messages, std::vector<std::string>{"This ESD file is version 0 (minimum is 1.1)"});
    EXPECT_EQ(frame->GetTitle(), "A02.rsd - Tagedit");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_NE(doc.GetRoot().FindChild("SAMPLE NAME"), nullptr);
    EXPECT_TRUE(tree->ItemOf(doc.GetRoot().FindChild("CHEMISTRY")).IsOk());

    // Saving what was not edited writes nothing.
    messages.clear();
    tree->SetFocus();
    key('S', wxMOD_CONTROL);
    pump();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(contents(good), goodBytes);
    EXPECT_EQ(contents(damaged), goodBytes.substr(0, goodBytes.size() - 57));

    // An edit, then Exit: Cancel keeps the window and the edit; No leaves the file as it was.
    CHeaderElement* element = base(doc);
    ASSERT_NE(element, nullptr);
    tree->SelectItem(tree->ItemOf(element));
    tree->SetFocus();
    pump();
    editByKeys(frame, "T");
    pump();
    ASSERT_TRUE(doc.IsModified());
    ASSERT_NE(frame->GetMenuBar()->FindItem(wxID_EXIT), nullptr);
    answers = {IDCANCEL};
    frame->ProcessCommand(wxID_EXIT);
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Save changes to A02.rsd?"});
    ASSERT_NE(guard.frame.get(), nullptr);
    EXPECT_EQ(base(doc)->GetValue().Narrow(), "T");

    messages.clear();
    answers = {IDNO};
    frame->ProcessCommand(wxID_EXIT);
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Save changes to A02.rsd?"});
    EXPECT_EQ(guard.frame.get(), nullptr);
    EXPECT_EQ(contents(good), goodBytes);
}

// A file dropped on the window is opened as Open would, after the question about unsaved edits.
TEST_F(TageditProgram, OpensADroppedFile)
{
    testkit::TempRoot root;
    const fs::path dropped = runSample(root, "B01.rsd");
    const fs::path first = root / "A01.esd";
    fs::copy_file(root / "plate" / "A01.rsd", first);
    TageditCommandLine line;
    line.file = first.string();
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    CMainFrame* frame = StartTageditWindow(doc, *dialogs, line, true);
    ASSERT_NE(frame, nullptr);
    FrameGuard guard{frame};
    frame->SetSize(1200, 900); // the size a user works at, as the picture shows it
    pump();
    doc.SetModified(true);
    answers = {IDNO};
    dropFile(frame, dropped);
    EXPECT_EQ(messages, std::vector<std::string>{"Save changes to A01.esd?"});
    EXPECT_EQ(frame->GetTitle(), "B01.rsd - Tagedit");
    EXPECT_NE(doc.GetRoot().FindChild("SAMPLE NAME"), nullptr);
    frame->GetTreeView()->ExpandAll();
    pump();
    expectLegible(frame);
    capture(frame);
}

// The Help menu as a user reaches it: F1 and Help > Help Topics open the help book at its contents
// (a book that cannot be read is named in a box), and Help > About shows the version and build.
TEST_F(TageditProgram, HelpTopicsAndTheAboutBox)
{
    testkit::TempRoot root;
    const fs::path file = simulatedSample(root);
    TageditCommandLine line;
    line.file = file.string();
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    CMainFrame* frame = StartTageditWindow(doc, *dialogs, line, true);
    ASSERT_NE(frame, nullptr);
    FrameGuard guard{frame};
    std::vector<ui::HelpRequest> requests;
    ui::CHelpBook::SetRequestObserver([&](const ui::HelpRequest& r) { requests.push_back(r); });
    struct ObserverGuard {
        ~ObserverGuard() { ui::CHelpBook::SetRequestObserver({}); }
    } observerGuard;
    const auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            pump(5);
        return done();
    };
    const auto helpMenu = [&](int itemKey) {
        frame->Raise();
        frame->GetTreeView()->SetFocus();
        pump();
        key('H', wxMOD_ALT);
        pump();
        key(itemKey);
        pump();
    };
    frame->Raise();
    pump();

    const fs::path book = CMainFrame::DefaultHelpBookPath();
    ASSERT_TRUE(fs::exists(book)) << book;
    frame->SetHelpBookPath(root / "gone.htb");
    helpMenu('H');
    EXPECT_EQ(messages, std::vector<std::string>{"The help file " + (root / "gone.htb").string() +
                                                 " cannot be opened."});
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(frame->HelpBook(), nullptr);

    frame->SetHelpBookPath(book);
    frame->GetTreeView()->SetFocus();
    pump();
    key(WXK_F1);
    pump();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    ASSERT_NE(frame->HelpBook(), nullptr);
    wxFrame* help = frame->HelpBook()->GetController()->GetFrame();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(pumpUntil([help] { return help->IsShown(); }));
    pump(200);
    EXPECT_NE(help->GetTitle().utf8_string().find("Tagedit"), std::string::npos) << help->GetTitle();
    expectLegible(help);
    capture(help).SaveFile(screenshotFolder() + "/TageditProgram.HelpTopics.png", wxBITMAP_TYPE_PNG);
    help->Hide();
    helpMenu('H');
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests.back().kind, ui::HelpRequest::Contents);
    EXPECT_TRUE(help->IsShown());
    help->Hide();
    pump();

    // The About box is modal: it is read, pictured and closed with Enter from inside its loop.
    std::string title, version, build;
    ASSERT_TRUE(whileModal<CAboutDlg>(
        [&] { helpMenu('A'); },
        [&](CAboutDlg* about) {
            title = about->GetTitle().utf8_string();
            version = about->FindWindow(ui::wxIdOf(CAboutDlg::kVersionId))->GetLabel().utf8_string();
            build = about->FindWindow(ui::wxIdOf(CAboutDlg::kBuildId))->GetLabel().utf8_string();
            expectLegible(about);
            capture(about).SaveFile(screenshotFolder() + "/TageditProgram.AboutBox.png", wxBITMAP_TYPE_PNG);
            key(WXK_RETURN);
        }));
    EXPECT_EQ(title, "About Tagedit");
    EXPECT_EQ(version, "3.1");
    EXPECT_EQ(build, "(Build 3.1.0204.0400)");
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_EQ(dynamic_cast<CAboutDlg*>(w), nullptr);
}

// What Sampleio's reader finds in a saved file: its scan lines and the codec's item at `path`
// as text ("T:value" with the codec's type; a Long list as its numbers).
struct ReadBack {
    std::vector<std::uint8_t> lines;
    std::map<std::string, std::string> items;
};

ReadBack readBack(const fs::path& file, std::initializer_list<const char*> paths)
{
    ReadBack r;
    SampleFileReadOptions options;
    options.checkExtendedHeader = true;
    SampleFileContents contents;
    CErrorCode error;
    EXPECT_TRUE(ReadSampleFile(file, options, contents, error, &r.lines)) << file;
    const std::uint8_t* ext = contents.extendedHeader.data();
    const std::uint8_t* bound = ext + contents.extendedHeader.size();
    for (const char* path : paths) {
        xhdr_item item;
        if (xhdr_find_length(path, ext, &item, bound) == 0)
            continue;
        std::string text = std::to_string(item.type) + ":";
        if (item.type == XHDR_ASCII) {
            text += reinterpret_cast<const char*>(item.data);
        } else if (item.type == XHDR_LONG) {
            for (std::uint32_t i = 0; i < item.count; ++i)
                text += (i ? "," : "") + std::to_string(xhdr_long_at(item.data, i));
        }
        r.items[path] = text;
    }
    return r;
}

// Runs a tree command that opens a dialog, and `script` in that dialog once it has the focus.
void commandWithDialog(CMainFrame* frame, int command, std::function<void(wxDialog*)> script)
{
    whenDialogFocused(std::move(script));
    frame->GetTreeView()->DoCommand(command);
}

void typeInto(wxDialog* dialog, int id, const char* text)
{
    wxWindow* field = dialog->FindWindow(id);
    ASSERT_NE(field, nullptr) << id;
    field->SetFocus();
    Keys::pump();
    Keys::type(text);
}

TEST_F(TageditProgram, ListAndLongsByKeysSavedAndReadBackInAFolderOfThree)
{
    testkit::TempRoot root;
    const fs::path file = simulatedSample(root);
    const fs::path original = root / "plate" / "A01.rsd";
    const ReadBack before = readBack(original, {});
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    // As `tagedit A01.esd` starts.
    TageditCommandLine line;
    line.file = file.string();
    CMainFrame* frame = StartTageditWindow(doc, *dialogs, line, true);
    ASSERT_NE(frame, nullptr);
    FrameGuard guard{frame};
    frame->SetSize(1200, 900); // the size a user works at, as the picture shows it
    frame->Raise();
    pump();
    CTageditView* tree = frame->GetTreeView();

    // A list typed in lower case into the root, then a Long list of three numbers into it: the
    // number dialog starts at "Byte", two steps down the type list is "Long".
    tree->SelectItem(tree->ItemOf(&doc.GetRoot()));
    tree->SetFocus();
    pump();
    commandWithDialog(frame, CTageditView::kInsertList, [](wxDialog* dialog) {
        typeInto(dialog, 1002, "tagedit");
        Keys::key(WXK_RETURN);
    });
    pump();
    CHeaderElement* list = doc.GetRoot().FindChild("TAGEDIT");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetLabel(), "TAGEDIT");
    tree->SelectItem(tree->ItemOf(list));
    tree->SetFocus();
    pump();
    std::string chosen;
    commandWithDialog(frame, CTageditView::kInsertNumber, [&chosen](wxDialog* dialog) {
        typeInto(dialog, 1002, "numbers");
        auto* type = dynamic_cast<wxChoice*>(dialog->FindWindow(1011));
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetStringSelection(), "Byte");
        type->SetFocus();
        Keys::pump();
        Keys::key(WXK_DOWN);
        Keys::key(WXK_DOWN);
        Keys::pump();
        chosen = type->GetStringSelection().ToStdString();
        typeInto(dialog, 1004, "1,-2,70000");
        Keys::key(WXK_RETURN);
    });
    pump();
    EXPECT_EQ(chosen, "Long");
    CHeaderElement* numbers = list->FindChild("NUMBERS");
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(tree->GetItemText(tree->ItemOf(numbers)), "NUMBERS (Long)");

    CHeaderElement* element = base(doc);
    ASSERT_NE(element, nullptr);
    tree->SelectItem(tree->ItemOf(element));
    tree->SetFocus();
    pump();
    editByKeys(frame, "Tagged base");
    pump();
    tree->SetFocus();
    key('S', wxMOD_CONTROL);
    pump();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.empty());

    // Sampleio's reader (checksum and header structure checked) and the codec find both values;
    // the scan lines are the same bytes.
    const ReadBack saved = readBack(file, {"CHEMISTRY.CHANNEL1.BASE", "TAGEDIT.NUMBERS"});
    EXPECT_EQ(saved.items, (std::map<std::string, std::string>{
                               {"CHEMISTRY.CHANNEL1.BASE", std::to_string(XHDR_ASCII) + ":Tagged base"},
                               {"TAGEDIT.NUMBERS", std::to_string(XHDR_LONG) + ":1,-2,70000"}}));
    EXPECT_FALSE(before.lines.empty());
    EXPECT_EQ(saved.lines, before.lines);

    // The standard header window, opened from the View menu's command.
    tree->DoCommand(CTageditView::kViewStandardHeader);
    pump();
    CStdHeaderDlg* header = frame->GetStandardHeaderWindow();
    ASSERT_NE(header, nullptr);
    expectLegible(header);
    expectMatchesReference(capture(header), CORVEX_TEST_DATA "/program_standard_header.png");
    frame->ShowStandardHeader(false);
    pump();

    // A folder of three samples: one value changed in folder mode reaches every file on saving.
    const fs::path folder = root / "three";
    fs::create_directories(folder);
    for (const char* name : {"A01.esd", "B01.esd", "C01.esd"})
        fs::copy_file(original, folder / name);
    ASSERT_TRUE(frame->OpenFile((folder / "B01.esd").string()));
    pump();
    tree->SelectItem(tree->ItemOf(&doc.GetRoot()));
    tree->DoCommand(CTageditView::kAllSamplesInFolder);
    pump();
    ASSERT_TRUE(doc.IsFolderMode());
    element = base(doc);
    ASSERT_NE(element, nullptr);
    tree->SelectItem(tree->ItemOf(element));
    tree->SetFocus();
    pump();
    editByKeys(frame, "G");
    pump();
    answers = {IDYES};
    tree->SetFocus();
    key('S', wxMOD_CONTROL);
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"All files in this folder will be modified.  Is this OK ?"});
    for (const char* name : {"A01.esd", "B01.esd", "C01.esd"}) {
        const ReadBack r = readBack(folder / name, {"CHEMISTRY.CHANNEL1.BASE", "CHEMISTRY.CHANNEL2.BASE"});
        EXPECT_EQ(r.items.at("CHEMISTRY.CHANNEL1.BASE"), std::to_string(XHDR_ASCII) + ":G") << name;
        EXPECT_EQ(r.items.at("CHEMISTRY.CHANNEL2.BASE"), std::to_string(XHDR_ASCII) + ":C") << name;
        EXPECT_EQ(r.lines, before.lines) << name;
    }
    // Exit asks nothing: every change was saved.
    messages.clear();
    frame->ProcessCommand(wxID_EXIT);
    pump();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(guard.frame.get(), nullptr);
}

// The program's start over profile, Corvex.ini and data-path contents: where the window opens,
// the tree's width, whether editing is allowed and which folder the program starts in.
TEST_F(TageditProgram, StartUpFollowsProfileIniAndDataPaths)
{
    struct Placement {
        int left, top, right, bottom, split;
    };
    struct Case {
        const char* what;
        std::optional<Placement> profile;
        const char* ini; // null: no Corvex.ini
        const char* defaultPath; // both data paths under the Tracedesk key; null: none
        const char* analyzedPath;
        bool fileNamed;
        // expected
        std::optional<wxRect> rect; // none: the default size at the default place
        int sash;
        bool editable;
        const char* startFolder; // a host path of a Windows path; null: the folder stays
    };
    const Case cases[] = {
        {"nothing saved", std::nullopt, nullptr, nullptr, nullptr, false, std::nullopt, 200, true, nullptr},
        {"Left 0 is ignored", Placement{0, 10, 500, 400, 150}, nullptr, nullptr, nullptr, false, std::nullopt,
         150, true, nullptr},
        {"a saved placement", Placement{40, 30, 640, 480, 260}, nullptr, nullptr, nullptr, false,
         wxRect(40, 30, 600, 450), 260, true, nullptr},
        {"ALLOW EDIT NO", std::nullopt, "ALLOW EDIT NO\r\n", nullptr, nullptr, false, std::nullopt, 200,
         false, nullptr},
        {"ALLOW EDIT YES", std::nullopt, "ALLOW EDIT YES\r\n", nullptr, nullptr, false, std::nullopt, 200,
         true, nullptr},
        {"only the first line counts", std::nullopt, "ALLOW EDIT YES\nALLOW EDIT NO\n", nullptr, nullptr,
         false, std::nullopt, 200, true, nullptr},
        {"one parent", std::nullopt, nullptr, "C:\\Runs\\Raw", "C:\\Runs\\Analyzed", false, std::nullopt, 200,
         true, "C:\\Runs"},
        {"two parents", std::nullopt, nullptr, "C:\\Raw\\Runs", "C:\\Runs\\Analyzed", false, std::nullopt,
         200, true, "C:\\Runs\\Analyzed"},
        {"a file named", std::nullopt, nullptr, "C:\\Runs\\Raw", "C:\\Runs\\Analyzed", true, std::nullopt,
         200, true, nullptr},
    };
    const fs::path home = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::TempRoot root;
        const fs::path here = root / "here";
        fs::create_directories(here);
        fs::current_path(here);
        ASSERT_TRUE(os::Registry::setString(tagedit::kCorvexKey, "DataSystemPath", "C:\\Data System"));
        if (c.ini) {
            fs::create_directories(os::hostPath("C:\\Data System"));
            testkit::writeFile(os::hostPath("C:\\Data System\\Corvex.ini"), c.ini);
        }
        if (c.defaultPath) {
            const std::string tracedesk = std::string(tagedit::kCorvexKey) + "\\Tracedesk";
            ASSERT_TRUE(os::Registry::setString(tracedesk, "DefaultDataPath", c.defaultPath));
            ASSERT_TRUE(os::Registry::setString(tracedesk, "AnalyzedDataPath", c.analyzedPath));
            fs::create_directories(os::hostPath(c.defaultPath));
            fs::create_directories(os::hostPath(c.analyzedPath));
        }
        if (c.profile)
            tagedit::SaveWindowPlacement(c.profile->left, c.profile->top, c.profile->right, c.profile->bottom,
                                         c.profile->split);
        TageditCommandLine line;
        if (c.fileNamed)
            line.file = simulatedSample(root).string();

        CTageditDoc doc;
        auto dialogs = tagedit::MakeElementDialogs();
        CMainFrame* frame = StartTageditWindow(doc, *dialogs, line, tagedit::DecideEditPermission());
        ASSERT_NE(frame, nullptr);
        FrameGuard guard{frame};
        pump();
        if (c.rect) {
            EXPECT_EQ(frame->GetRect(), *c.rect);
        } else {
            EXPECT_EQ(frame->GetSize(), wxSize(760, 520));
        }
        // Without a saved width the tree's 200 pixels grow with the font.
        if (c.profile)
            EXPECT_EQ(frame->GetSplitter()->GetSashPosition(), c.sash);
        else
            EXPECT_GE(frame->GetSplitter()->GetSashPosition(), c.sash);
        CTageditView* tree = frame->GetTreeView();
        tree->SelectItem(tree->ItemOf(&doc.GetRoot()));
        EXPECT_EQ(tree->IsCommandEnabled(CTageditView::kInsertString), c.editable);
        EXPECT_EQ(fs::current_path(), c.startFolder ? os::hostPath(c.startFolder) : here);
        frame->Close(true);
        pump();
        fs::current_path(home);
    }
}

// Closing saves the window's rectangle and the tree's width, unless the window is minimised.
TEST_F(TageditProgram, ClosingKeepsThePlacementUnlessMinimised)
{
    testkit::TempRoot root;
    for (bool minimised : {false, true}) {
        SCOPED_TRACE(minimised);
        tagedit::SaveWindowPlacement(40, 30, 640, 480, 260);
        CTageditDoc doc;
        auto dialogs = tagedit::MakeElementDialogs();
        auto* frame = new CMainFrame(doc, *dialogs, tagedit::ReadWindowPlacement());
        FrameGuard guard{frame};
        doc.OnNewDocument();
        frame->Show();
        pump();
        frame->SetSize(wxRect(60, 50, 500, 400));
        frame->GetSplitter()->SetSashPosition(180);
        pump();
        if (minimised) {
            frame->Iconize();
            pump();
            if (!frame->IsIconized()) {
                frame->Close(true);
                pump();
                GTEST_SKIP() << "the display has no window manager to minimise the window";
            }
        }
        frame->Close(true);
        pump();
        const tagedit::WindowPlacement p = tagedit::ReadWindowPlacement();
        EXPECT_TRUE(p.saved);
        EXPECT_EQ(p.left, minimised ? 40 : 60);
        EXPECT_EQ(p.right - p.left, minimised ? 600 : 500);
        EXPECT_EQ(p.splitWidth, minimised ? 260 : 180);
    }
}

// The tool bar starts docked at the top with its gripper and docks on every side of the panes,
// standing upright on the left and right.
TEST_F(TageditProgram, ToolBarDocksOnEverySide)
{
    testkit::TempRoot root;
    CTageditDoc doc;
    auto dialogs = tagedit::MakeElementDialogs();
    auto* frame = new CMainFrame(doc, *dialogs, tagedit::ReadWindowPlacement());
    FrameGuard guard{frame};
    doc.OnNewDocument();
    frame->Show();
    pump();
    wxAuiPaneInfo& pane = frame->GetDocking().GetPane("toolbar");
    ASSERT_TRUE(pane.IsOk());
    EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_TOP);
    EXPECT_TRUE(frame->GetToolBarPane()->GetGripperVisible());
    EXPECT_TRUE(pane.IsLeftDockable() && pane.IsRightDockable() && pane.IsBottomDockable());
    for (int side : {wxAUI_DOCK_LEFT, wxAUI_DOCK_RIGHT, wxAUI_DOCK_BOTTOM, wxAUI_DOCK_TOP}) {
        SCOPED_TRACE(side);
        pane.Direction(side);
        frame->GetDocking().Update();
        pump();
        const wxRect bar = frame->GetToolBarPane()->GetRect();
        const wxRect panes = frame->GetSplitter()->GetRect();
        switch (side) {
        case wxAUI_DOCK_LEFT:
            EXPECT_LE(bar.GetRight(), panes.GetLeft());
            EXPECT_GT(bar.GetHeight(), bar.GetWidth());
            break;
        case wxAUI_DOCK_RIGHT:
            EXPECT_GE(bar.GetLeft(), panes.GetRight());
            EXPECT_GT(bar.GetHeight(), bar.GetWidth());
            break;
        case wxAUI_DOCK_BOTTOM:
            EXPECT_GE(bar.GetTop(), panes.GetBottom());
            break;
        default:
            EXPECT_LE(bar.GetBottom(), panes.GetTop());
            EXPECT_GT(bar.GetWidth(), bar.GetHeight());
        }
        expectLegible(frame);
    }
    frame->Close(true);
    pump();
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
