// MainFrameCommandsTest.cpp -- the main frame's menu commands on the bundled installation: the
// storage folders chosen in the folder chooser, the edit mode and its end, sorting, tooltips, the
// current monitor, the application popup and the sample folders of automation mode.
#include <tavikshell/MainFrame.h>

#include <tavikui/AutomationSamplesDlg.h>
#include <tavikui/BrickListCtrl.h>
#include <tavikui/FolderBrowserDlg.h>
#include <tavikui/RunImageView.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ParameterRanges.h>
#include <tavikui/ParameterViews.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/SampleFolders.h>
#include <tavikshell/TavikApp.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>

#include "WhenShown.h"
#include "../../platewise/tests/PlateTestKit.h"

#include <cellform/CurrentMonitorDlg.h>
#include <cellform/TableCtrl.h>
#include <cellform/TavikFileDialog.h>
#include <ledgrid/CatalogViews.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/HelpBook.h>
#include <ui/Message.h>
#include <ui/ToolTips.h>

#include <wx/testing.h>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h> // declares the base the generic dialog derives from
#include <wx/generic/msgdlgg.h>
#include <wx/html/helpctrl.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace tavik;

// Drives the real main frame through its menu commands against a private copy of the bundled
// installation. SetUp prepares the files and registry values but makes no window, so a test can
// change either before it calls start(), which builds the document and the frame and completes
// start-up. Commands are sent as menu events and item states are asked for with update events;
// modal dialogs are answered by a hook installed before the command that opens them. Results are
// then read from the windows, the document, the static settings and the files on disk. TearDown
// puts the process-wide settings it changed back.
class MainFrameCommands : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // Sends the toolkit's log messages to standard error, where they cannot open a log dialog
        // in the middle of a test.
        previousLog = wxLog::SetActiveTarget(&log);
        savedType = CSampleioNaming::GetInstrumentType();
        CProtocolOptions::Get() = CProtocolOptions();
        CPlateParamSettings::m_static_IniAttributes = {};
        folder = root / "install";
        // The tests rewrite Preferences.ini, Protocols.ini and the plate folder, so they work on a
        // copy and leave the source tree as it was.
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", folder,
                              std::filesystem::copy_options::recursive);
        // These values are in place before a frame exists, because start-up looks up its folders
        // and the instrument through them. A test that needs another value sets it again before
        // start().
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        os::Registry::setString(corvex, "DataSystemPath", folder.string());
        os::Registry::setString(corvex, "InstrumentID", "ZQ01");
        // The bundle's default instrument template is read from the instrument-control folder.
        os::Registry::setString(corvex + "\\Instrument Control", "Path", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "Path", folder.string());
        os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string());
        prefs = (folder / "Preferences.ini").string();
    }
    void TearDown() override
    {
        // A test that took no picture of its own gets one of the frame as it ended, as long as the
        // frame is still shown.
        if (frame && frame->IsShown() && !pictureTaken())
            capture(frame);
        // The frame holds a plain pointer to the document, so it goes first. The toolkit may delay
        // the deletion of a top-level window, hence the document is released after the base class
        // has torn down as well.
        if (frame)
            frame->Destroy();
        frame = nullptr;
        GuiTest::TearDown();
        // The log target is a member of this fixture and must not stay active once the fixture is
        // gone.
        wxLog::SetActiveTarget(previousLog);
        document.reset();
        CSampleioNaming::SetInstrumentType(savedType);
        CProtocolOptions::Get() = CProtocolOptions();
        // Automation mode is a static flag that one of the tests turns on; left set, it would
        // change the menus of the next frame.
        CTavikApp::m_static_bAutomation = CTavikApp::m_static_bRemoteControl = FALSE;
    }
    // Kept apart from SetUp so that plates, protocols, registry values or automation mode can be
    // arranged first. A failed ASSERT in here leaves this helper but not the calling test, which
    // then goes on with a frame that is not ready.
    void start()
    {
        document = std::make_unique<CTavikDoc>();
        frame = new CMainFrame(document.get());
        // At the size an operator's screen gives it, as its pictures show it.
        frame->SetSize(1200, 900);
        // OnCreate is called by hand and must succeed before the frame is shown and
        // CompleteStartup runs. On failure the first message box text is printed as the likeliest
        // explanation.
        ASSERT_EQ(frame->OnCreate(), 0) << (messages.empty() ? "" : messages.front());
        frame->Show();
        frame->CompleteStartup();
        pump();
    }
    // The event is handled before this returns. A command that opens a modal dialog therefore
    // returns after the dialog has closed, and its answer has to be arranged beforehand.
    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, ui::wxIdOf(id));
        frame->ProcessWindowEvent(event);
    }
    struct Item {
        bool enabled, checked;
    };
    // Asks the frame for an item's state as the menu would. A handler that does not touch the
    // enabled state counts as enabled, but an item is checked only if a handler said so.
    Item update(int id)
    {
        wxUpdateUIEvent event(ui::wxIdOf(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
    }
    static void pressOk(wxWindow* dialog)
    {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->ProcessWindowEvent(ok);
    }

    wxLogStderr log;
    wxLog* previousLog = nullptr;
    testkit::TempRoot root;
    std::filesystem::path folder;
    std::string prefs;
    std::unique_ptr<CTavikDoc> document;
    // Owned by the toolkit: it is ended with Destroy, not with delete.
    CMainFrame* frame = nullptr;
    CInstrumentType savedType = kInstrument96;
};

// What a template file dialog was opened with.
struct FileDialogSeen {
    int times = 0;
    std::string title, wildcard, folder, name;
    bool save = false;
};

// Answers the program's file dialog with a path and OK, noting how it was opened.
class AnswerFileDialog : public wxExpectModalBase<CTavikFileDialog, AnswerFileDialog> {
public:
    // OnInvoked is const, so what it observes is written through the pointer. The caller's
    // FileDialogSeen must outlive the command.
    AnswerFileDialog(std::string path, FileDialogSeen* seen) : m_path(std::move(path)), m_seen(seen) { }

protected:
    int OnInvoked(CTavikFileDialog* dialog) const override
    {
        ++m_seen->times;
        m_seen->title = dialog->GetMessage().utf8_string();
        m_seen->wildcard = dialog->GetWildcard().utf8_string();
        m_seen->folder = dialog->GetDirectory().utf8_string();
        m_seen->name = dialog->GetFilename().utf8_string();
        m_seen->save = dialog->HasFdFlag(wxFD_SAVE);
        // The path is set before OK is returned, because the program reads the dialog's choice
        // right after that answer.
        dialog->SetPath(wxString::FromUTF8(m_path));
        return wxID_OK;
    }

private:
    std::string m_path;
    FileDialogSeen* m_seen;
};

// Lets two spellings of a folder compare equal: "/a//" becomes "/a", while a lone "/" is kept,
// since stripping it would leave an empty path.
std::string withoutTrailingSlash(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

TEST_F(MainFrameCommands, TheRawDataFolderIsChosenInTheBrowserAndStoredForTheApplication)
{
    start();
    // Pointing at the item tells what it does in the status bar, as the menu's prompts do.
    wxMenu* options = nullptr;
    frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdRawDataStorage), &options);
    ASSERT_NE(options, nullptr);
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ui::wxIdOf(kCmdRawDataStorage), options);
    frame->ProcessWindowEvent(highlight);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Shows/Changes the storage directory for .RSD files");

    const std::string chosen = (root / "raw").string();
    std::filesystem::create_directories(chosen);
    // Starts from a path that is not the one chosen below, so that the later comparison shows a
    // real change.
    document->SetStoragePath("c:");
    bool seen = false;
    // The hook is made before the command, which blocks in the modal dialog until the hook ends
    // it. The flag set inside shows that the dialog really came up.
    new WhenShown<CFolderBrowserDlg>([&](CFolderBrowserDlg* browser) {
        seen = true;
        EXPECT_EQ(browser->GetTitle(), "Raw Data Storage");
        EXPECT_FALSE(browser->CanChoose(""));
        browser->SelectFolder(chosen);
        EXPECT_TRUE(browser->FindWindow(wxID_OK)->IsEnabled());
        expectLegible(browser);
        capture(browser).SaveFile(screenshotFolder() + "/MainFrameCommands.FolderBrowser.png",
                                  wxBITMAP_TYPE_PNG);
        pressOk(browser);
    });
    command(kCmdRawDataStorage);
    ASSERT_TRUE(seen);
    // One choice has to reach three places: the document, the catalog box's static path, and the
    // Preferences.ini entry that carries the application's name.
    EXPECT_EQ(document->GetStoragePath(), chosen);
    EXPECT_EQ(CPlateCatalogBoxTavik::GetFileSystemPath(), chosen);
    EXPECT_EQ(os::readProfileString("Global Parameters", "File Storage Sequencing", "", prefs.c_str()),
              chosen);

    // Cancel changes nothing.
    new WhenShown<CFolderBrowserDlg>([&](CFolderBrowserDlg* browser) { browser->EndDialog(IDCANCEL); });
    // The document still has the folder from the first round, so an unwanted store on Cancel would
    // show.
    command(kCmdRawDataStorage);
    EXPECT_EQ(document->GetStoragePath(), chosen);

    // The analysed data folder goes to the base-calling key.
    frame->ApplyAnalyzedDataFolder("/data/analysed");
    // The folder was applied directly, without the chooser, and is read back through the
    // document's static getter.
    EXPECT_EQ(CTavikDoc::GetAnalyzedDataPath(), "/data/analysed");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(update(kCmdAnalyzedDataStorage).enabled);
    // A registry that cannot be written: the operator is told, the folder stays.
    testkit::writeFile(root / "a-file", "x");
    ::setenv("CORVEX_ROOT", (root / "a-file" / "root").c_str(), 1);
    // CORVEX_ROOT now names a path beneath a regular file, where no folder can exist, so the write
    // has to fail. The variable is put back before the folder is read again; otherwise that read
    // would look in the wrong root as well.
    frame->ApplyAnalyzedDataFolder("/data/other");
    ::setenv("CORVEX_ROOT", root.path().c_str(), 1);
    EXPECT_EQ(messages, std::vector<std::string>{kAccessDenied});
    EXPECT_EQ(CTavikDoc::GetAnalyzedDataPath(), "/data/analysed");
}

TEST_F(MainFrameCommands, EditModeSortingAndTooltipsFollowTheirItems)
{
    // Two plates whose names and ages order them differently.
    std::filesystem::create_directories(folder / "Dbase");
    // By name "Newer A" comes first, by age "Older B" does, so the two sort orders differ. The
    // files are written before start() so that the catalog finds them when it is first filled.
    for (const auto& [name, age] : {std::pair{"Older B", 1}, std::pair{"Newer A", 2}}) {
        const std::filesystem::path file = folder / "Dbase" / (std::string(name) + ".plt");
        ASSERT_TRUE(platetest::writePlate(file, platetest::plateRecord(name)));
        platetest::CatalogRoot::setTime(file, 1000000000 + age);
    }
    start();
    ASSERT_EQ(frame->GetCurrentTab(), CMainFrame::kTabPlateSetup);
    CPlateParamView* view = frame->GetParamView();
    ASSERT_NE(view, nullptr);

    // Tooltips: checked while on; the plate view, the catalog list beside it and the record
    // buttons below give no tips while off; closing keeps the choice.
    wxWindow* newButton = frame->GetButtonBar()->GetButton("New");
    ASSERT_NE(newButton, nullptr);
    wxWindow* list = frame->GetCatalogView()->FindWindow(31601);
    ASSERT_NE(list, nullptr);
    // The tips must be present to begin with; otherwise finding them empty after the switch would
    // prove nothing.
    EXPECT_NE(newButton->GetToolTipText(), "");
    EXPECT_NE(list->GetToolTipText(), "");
    EXPECT_TRUE(update(kCmdTooltips).checked);
    command(kCmdTooltips);
    EXPECT_FALSE(update(kCmdTooltips).checked);
    EXPECT_FALSE(view->ToolTipsEnabled());
    wxWindow* widthButton = view->GetDlgItem(50310); // a width button
    ASSERT_NE(widthButton, nullptr);
    // The plate view's tips are made on demand, so the test asks for the text that would be shown.
    // The record buttons and the list hold their tips themselves and are read directly.
    EXPECT_EQ(ui::updateToolTip(view, widthButton), "");
    EXPECT_EQ(newButton->GetToolTipText(), "");
    EXPECT_EQ(list->GetToolTipText(), "");
    // Saved while tips are off, so the stored "0" cannot be confused with the default, which is
    // on.
    frame->SaveStartSettings();
    EXPECT_EQ(os::readProfileString("Global Parameters", "Tool Tips", "", prefs.c_str()), "0");
    command(kCmdTooltips);
    EXPECT_TRUE(view->ToolTipsEnabled());
    EXPECT_NE(ui::updateToolTip(view, widthButton), "");
    EXPECT_NE(newButton->GetToolTipText(), "");
    EXPECT_NE(list->GetToolTipText(), "");

    // Sorting: the catalog box's order, its item checked.
    CPlateCatalogBoxTavik* box = frame->GetCatalogBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTotNumItems(), 2);
    // The box reports sort type 1 for plate ID and 0 for creation time. The two items exclude each
    // other, so checking one must uncheck the other.
    command(kCmdSortByPlateId);
    EXPECT_EQ(box->GetSortType(), 1);
    EXPECT_TRUE(update(kCmdSortByPlateId).checked);
    EXPECT_FALSE(update(kCmdSortByCreationTime).checked);
    command(kCmdSortByCreationTime);
    EXPECT_EQ(box->GetSortType(), 0);
    EXPECT_TRUE(update(kCmdSortByCreationTime).checked);

    // Edit mode without the global override: the command's edit mode ends with the plate edit.
    CProtocolOptions::Get().m_bAllowGlobalEditOverride = 0;
    // The command toggles the mode, so the test starts from a known off state.
    view->SetEditMode(FALSE);
    command(kCmdEditMode);
    EXPECT_TRUE(frame->IsEditModeByCommand());
    EXPECT_TRUE(CPlateParamSettings::EditEnabled());
    EXPECT_TRUE(update(kCmdEditMode).checked);
    // The picture: the plate page open for editing, its catalog in creation order.
    pump();
    expectLegible(frame);
    capture(frame);
    // Leaving the page does not end edit mode; just the check mark depends on the page. The test
    // returns to the plate page before it ends the edit.
    frame->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
    EXPECT_FALSE(update(kCmdEditMode).checked); // the plate set-up's edit mode, shown on its page only
    frame->SelectTab(CMainFrame::kTabPlateSetup, TRUE);
    // The message that ends the plate edit arrives at the frame. It must clear both the edit mode
    // and the frame's note that the command had started it; a stale note would survive into the
    // next edit.
    ui::sendMessage(frame, 0x435);
    EXPECT_FALSE(CPlateParamSettings::EditEnabled());
    EXPECT_FALSE(frame->IsEditModeByCommand());
    // With the global override the item is always offered, and switches back.
    CProtocolOptions::Get().m_bAllowGlobalEditOverride = 1;
    EXPECT_TRUE(update(kCmdEditMode).enabled);
    // The state is noted first because with the override the command flips whatever mode is set.
    // It does not count as a mode started by the command, so the frame's note stays false.
    const BOOL now = CPlateParamSettings::EditEnabled();
    command(kCmdEditMode);
    EXPECT_FALSE(frame->IsEditModeByCommand());
    EXPECT_NE(CPlateParamSettings::EditEnabled(), now);

    // Well stepping needs the run image tab.
    EXPECT_FALSE(update(kCmdNextWell).enabled);
    // Switching to the current application does nothing; its item is checked.
    const int current = CMacrosAndApps::GetCurrentApplication();
    // Menu ids are the first application's id plus the index, so an index of -1 would address an
    // unrelated command.
    ASSERT_GE(current, 0);
    ASSERT_NE(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdFirstApplication + current)), nullptr);
    EXPECT_TRUE(update(kCmdFirstApplication + current).checked);
    command(kCmdFirstApplication + current);
    EXPECT_EQ(CMacrosAndApps::GetCurrentApplication(), current);
}

TEST_F(MainFrameCommands, TheCurrentMonitorShowsThePacketsCurrents)
{
    start();
    command(kCmdCurrentMonitor);
    CCurrentMonitorDlg* monitor = frame->GetCurrentMonitor();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->IsShown());
    // 96 currents of two bytes each make 192 bytes. The loop fills the even bytes with 1 to 96 and
    // leaves the odd ones zero, so the last value, 96, sits at byte 190 and neighbouring
    // capillaries differ.
    std::vector<std::byte> data(192);
    for (int i = 0; i < 96; ++i)
        data[std::size_t(2 * i)] = std::byte(i + 1);
    frame->SetCurrentMonitor(data.data(), 7);
    pump();
    const int writes = monitor->cellWrites();
    EXPECT_GT(writes, 0);
    expectLegible(monitor);
    capture(monitor).SaveFile(screenshotFolder() + "/MainFrameCommands.CurrentMonitor.png",
                              wxBITMAP_TYPE_PNG);
    // Shown again, not made again.
    command(kCmdCurrentMonitor);
    // The same pointer shows that a second command reuses the window.
    EXPECT_EQ(frame->GetCurrentMonitor(), monitor);
    // Other capillaries: a new monitor, with its window as the old one had it.
    frame->RecreateCapillaryWindows();
    // The monitor is fetched from the frame again after each re-creation, because the earlier
    // pointer belongs to the replaced window.
    ASSERT_NE(frame->GetCurrentMonitor(), nullptr);
    EXPECT_TRUE(frame->GetCurrentMonitor()->IsShown());
    frame->GetCurrentMonitor()->Hide();
    frame->RecreateCapillaryWindows();
    // A hidden monitor is rebuilt with a real window but stays hidden, so a change of capillaries
    // does not bring up something the operator had closed.
    EXPECT_NE(frame->GetCurrentMonitor()->GetHandle(), nullptr);
    EXPECT_FALSE(frame->GetCurrentMonitor()->IsShown());
}

TEST_F(MainFrameCommands, SampleFoldersAreCheckedOnOkAndKeptForTheNextOpening)
{
    // Set before start(), since the two items looked up below must be there when the menu is
    // built.
    CTavikApp::m_static_bAutomation = TRUE;
    start();
    ASSERT_NE(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdAutomationSamples)), nullptr);
    ASSERT_NE(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdDefaultInstrumentParameters)), nullptr);
    command(kCmdDefaultInstrumentParameters); // has no effect
    const std::string good = (root / "samples").string();
    std::filesystem::create_directories(good);
    const std::string missing = (root / "gone").string();

    // The first OK meets a folder that cannot be reached: Cancel keeps the dialog, OK takes it.
    answers = {IDCANCEL, IDOK};
    int rounds = 0;
    new WhenShown<CAutomationSamplesDlg>([&](CAutomationSamplesDlg* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Sample File Folders");
        EXPECT_FALSE(dialog->GetDlgItem(CAutomationSamplesDlg::IDC_EDIT)->IsEnabled());
        dialog->AddFolder(good);
        dialog->AddFolder(missing);
        dialog->AddFolder(missing + "2");
        // Row 2 is the third folder. Removing it leaves the good and the missing one, so the
        // report below has to name exactly one folder.
        dialog->GetList()->SetSelection(2);
        dialog->OnRemove();
        expectLegible(dialog);
        capture(dialog).SaveFile(screenshotFolder() + "/MainFrameCommands.SampleFolders.png",
                                 wxBITMAP_TYPE_PNG);
        // The check and its message box run inside this call. After the Cancel answer the dialog
        // must still be open, which is what lets the second press happen.
        pressOk(dialog);
        ++rounds;
        EXPECT_TRUE(dialog->IsShown());
        pressOk(dialog);
        ++rounds;
    });
    command(kCmdAutomationSamples);
    EXPECT_EQ(rounds, 2);
    const std::string failure = std::string(kStr59145) + missing + "\n";
    // The same text appears twice because each press of OK checks the folders anew; the first
    // result is not remembered.
    EXPECT_EQ(messages, (std::vector<std::string>{failure, failure}));
    EXPECT_EQ(frame->GetAutomationSamplesDlg()->GetFolders(), (std::vector<std::string>{good, missing}));

    // Opened again the list holds them; Cancel after a removal asks before it drops the change.
    messages.clear();
    // The first Cancel is answered No and keeps the dialog, the second Yes and drops the change.
    answers = {IDNO, IDYES};
    new WhenShown<CAutomationSamplesDlg>([&](CAutomationSamplesDlg* shown) {
        EXPECT_EQ(shown->GetRows(), (std::vector<std::string>{good, missing}));
        shown->GetList()->SetSelection(1);
        shown->OnRemove();
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        shown->ProcessWindowEvent(cancel); // No: the dialog stays
        EXPECT_TRUE(shown->IsShown());
        shown->ProcessWindowEvent(cancel); // Yes: it closes
    });
    command(kCmdAutomationSamples);
    EXPECT_EQ(messages, (std::vector<std::string>{kDiscardChanges, kDiscardChanges}));
    // The removed row is back in the kept list, so discarding restores the folders accepted at the
    // last OK.
    EXPECT_EQ(frame->GetAutomationSamplesDlg()->GetFolders(), (std::vector<std::string>{good, missing}));

    // Without changes Cancel closes at once.
    messages.clear();
    // No answers are supplied: an unchanged list must close without a box, and the empty message
    // list confirms it.
    new WhenShown<CAutomationSamplesDlg>([&](CAutomationSamplesDlg* shown) {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        shown->ProcessWindowEvent(cancel);
    });
    command(kCmdAutomationSamples);
    EXPECT_TRUE(messages.empty());
}

TEST(SampleFolders, AnEmptyListPassesAndOnlyUnreachableFoldersAreReported)
{
    testkit::TempRoot root;
    int titles = 0, steps = 0;
    // The two callbacks count the calls, which shows that progress advances once per folder
    // whether the folder can be reached or not.
    const SampleFolderProgress progress{[&](const std::string&) { ++titles; }, [&](int) { ++steps; }};
    EXPECT_EQ(CheckSampleFolders({}, progress), "");
    EXPECT_EQ(titles + steps, 0);
    const std::string here = root.path().string();
    // Each unreachable folder is reported with a line end of its own. The missing one gives its
    // path and "\n", the empty entry gives just "\n", hence the two line ends; the existing folder
    // adds nothing.
    EXPECT_EQ(CheckSampleFolders({here, here + "/no", ""}, progress), here + "/no\n\n");
    EXPECT_EQ(titles, 3);
    EXPECT_EQ(steps, 3);
    // The comparison respects case, so "b" against "B" is a change, and so is a difference in
    // length.
    EXPECT_FALSE(SampleFoldersDiffer({"a", "B"}, {"a", "B"}));
    EXPECT_TRUE(SampleFoldersDiffer({"a", "b"}, {"a", "B"}));
    EXPECT_TRUE(SampleFoldersDiffer({"a"}, {"a", "b"}));
    // A local folder is listed as it is.
    EXPECT_EQ(SampleFolderRow(here), here);
}

TEST_F(MainFrameCommands, HelpTopicsOpensTheBookOfTheInstrumentControlFolder)
{
    const std::filesystem::path control = root / "ic";
    std::filesystem::create_directories(control);
    // The default instrument template is looked up below the instrument-control folder, so moving
    // that folder means giving it the templates too. The help book is left out on purpose.
    std::filesystem::copy(folder / "Templates", control / "Templates",
                          std::filesystem::copy_options::recursive);
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                            control.string());
    start();
    // Without the book the operator is told which file is missing.
    command(kCmdHelpTopics);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find((control / kHelpFileName).string()), std::string::npos) << messages[0];
    // A failed opening leaves no controller behind, so the next attempt starts afresh.
    EXPECT_EQ(frame->GetHelpController(), nullptr);

    // The book is added while the program runs; the next command must find it without a restart.
    std::filesystem::copy_file(TAVIK_HELP_BOOK, control / kHelpFileName);
    command(kCmdHelp); // F1 does the same
    ASSERT_NE(frame->GetHelpController(), nullptr);
    wxFrame* help = frame->GetHelpController()->GetFrame();
    ASSERT_NE(help, nullptr);
    pump(200);
    EXPECT_TRUE(help->IsShown());
    EXPECT_NE(help->GetTitle().utf8_string().find("Tavik"), std::string::npos) << help->GetTitle();
    expectLegible(help);
    capture(help).SaveFile(screenshotFolder() + "/MainFrameCommands.Help.png", wxBITMAP_TYPE_PNG);
    // The count is still 1: the second attempt succeeded without adding a message.
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MainFrameCommands, TheHelpFinderAndContextHelpOpenTheBookAtTheirPages)
{
    std::filesystem::copy_file(TAVIK_HELP_BOOK, folder / kHelpFileName);
    std::vector<ui::HelpRequest> requests;
    ui::CHelpBook::SetRequestObserver([&](const ui::HelpRequest& request) { requests.push_back(request); });
    // The observer writes into the local list of requests. This object clears it when the test
    // ends, also when a failed ASSERT leaves early, and being declared after the list it is
    // destroyed first.
    struct Restore {
        ~Restore() { ui::CHelpBook::SetRequestObserver({}); }
    } restore;
    start();
    // Joins the kind and the topic of the newest request into one string, so that a single
    // comparison covers both. Requests without a topic end in a space.
    const auto last = [&] {
        return requests.empty() ? std::string("none")
                                : std::to_string(int(requests.back().kind)) + " " + requests.back().topic;
    };
    // The help window would keep the keyboard focus and cover the frame, so it is hidden before
    // the next keys and clicks are sent.
    const auto hideHelp = [&] {
        if (frame->GetHelpController() && frame->GetHelpController()->GetFrame())
            frame->GetHelpController()->GetFrame()->Hide();
        pump();
    };

    // The finder and the default help show the book's index; Help Topics its contents.
    command(kCmdHelpFinder);
    EXPECT_EQ(last(), std::to_string(int(ui::HelpRequest::Finder)) + " ");
    ASSERT_NE(frame->GetHelpController(), nullptr);
    wxFrame* finder = frame->GetHelpController()->GetFrame();
    ASSERT_NE(finder, nullptr);
    pump(200);
    expectLegible(finder);
    capture(finder).SaveFile(screenshotFolder() + "/MainFrameCommands.HelpFinder.png", wxBITMAP_TYPE_PNG);
    command(kCmdDefaultHelp);
    EXPECT_EQ(last(), std::to_string(int(ui::HelpRequest::Finder)) + " ");
    command(kCmdHelpTopics);
    EXPECT_EQ(last(), std::to_string(int(ui::HelpRequest::Contents)) + " ");
    hideHelp();

    // Shift+F1 starts context help; the next click, taken from the clicked window, opens the page
    // about it.
    const std::string topic = std::to_string(int(ui::HelpRequest::Topic)) + " ";
    // The window is given as a function so that it is looked up after its tab has been selected
    // and context help has started.
    struct Case {
        int tab;
        std::function<wxWindow*()> window;
        const char* page;
    } cases[] = {
        {1, [&] { return static_cast<wxWindow*>(frame->GetTaskView()->GetTaskList()); }, "tasks.html"},
        {0, [&] { return static_cast<wxWindow*>(frame->GetParamView()); }, "settings.html"},
        {0, [&] { return static_cast<wxWindow*>(frame->GetStatusBar()); }, "index.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        frame->SelectTab(c.tab, TRUE);
        // The keys go where the focus is: back in the frame once the help window went away.
        frame->Raise();
        frame->SetFocus();
        pump();
        key(WXK_F1, wxMOD_SHIFT);
        pump();
        ASSERT_TRUE(ui::inContextHelp());
        // The count is taken after Shift+F1, so the difference of one belongs to the click alone;
        // starting context help must not be mistaken for opening a page.
        const std::size_t before = requests.size();
        wxWindow* target = c.window();
        ASSERT_NE(target, nullptr);
        // A click in the middle of the client area falls inside the window whatever its size.
        click(target, wxPoint(target->GetClientSize().x / 2, target->GetClientSize().y / 2));
        pump();
        EXPECT_FALSE(ui::inContextHelp());
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(last(), topic + c.page);
        if (std::string(c.page) == "tasks.html") {
            wxFrame* help = frame->GetHelpController()->GetFrame();
            ASSERT_NE(help, nullptr);
            pump(200);
            EXPECT_TRUE(help->IsShown());
            expectLegible(help);
            capture(help).SaveFile(screenshotFolder() + "/MainFrameCommands.ContextHelp.png",
                                   wxBITMAP_TYPE_PNG);
        }
        hideHelp();
    }
    // Escape leaves context help without a page.
    command(kCmdContextHelp);
    ASSERT_TRUE(ui::inContextHelp());
    // The count must stay the same, since Escape ends the mode without asking for a page.
    const std::size_t before = requests.size();
    key(WXK_ESCAPE);
    pump();
    EXPECT_FALSE(ui::inContextHelp());
    EXPECT_EQ(requests.size(), before);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MainFrameCommands, APlateTemplateBecomesTheDefaultOnlyWhenItCanBeRead)
{
    start();
    // A reference, so each check below sees the current default and not a copy taken here.
    std::string& defaultTemplate = CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[0];
    const std::string bundled =
        std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install/Templates/Sequencing.tpl";
    frame->SetDefaultPlateTemplate(bundled);
    EXPECT_EQ(defaultTemplate, bundled) << (messages.empty() ? "" : messages.front());
    // A file that cannot be read is refused with its message on the screen, and the default stays.
    const std::string missing = (root / "missing.tpl").string();
    pump();
    // From here on boxes are real windows and no longer texts collected by the fixture, so the
    // message can be read as an operator sees it.
    ui::installWxMessageBoxes();
    ui::testing::ShownMessageBox shown;
    // The box is modal, so the hook must press OK itself or the call below would not return. What
    // it shows is copied out first, as the box is gone afterwards.
    new WhenShown<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
        shown = ui::testing::readMessageBox(box);
        expectLegible(box);
        capture(box);
        wxWindow* ok = box->FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
    });
    frame->SetDefaultPlateTemplate(missing);
    EXPECT_EQ(defaultTemplate, bundled);
    EXPECT_EQ(shown.text, "Could not open the template:\n" + missing);
    EXPECT_EQ(shown.buttons, std::vector<std::string>{"&OK"});
    // Clear Default needs no file dialog.
    command(kCmdClearDefaultPlateTemplate);
    EXPECT_EQ(defaultTemplate, "");
}

TEST_F(MainFrameCommands, TheTemplateCommandsAskForTheirFileInTheTemplatesFolderAndUseIt)
{
    start();
    // The program's own path is turned into a host path without its closing slash, the form in
    // which the dialogs' folders are compared.
    const std::string templates = withoutTrailingSlash(os::hostPath(CTavikDoc::GetTemplatesPath()).string());
    CPlateParamView* plate = frame->GetParamView();
    ASSERT_NE(plate, nullptr);
    // Checks how a file dialog was opened: once, with the right title and mode, the right filter,
    // no proposed name, and in the expected folder.
    const auto expectOpened = [&](const FileDialogSeen& seen, const char* title, bool save,
                                  const char* extension, const std::string& folder) {
        EXPECT_EQ(seen.times, 1);
        EXPECT_EQ(seen.title, title);
        EXPECT_EQ(seen.save, save);
        // "Template file (*.tpl)|*.tpl||" as the toolkit's wildcard; the "*" name proposes none.
        EXPECT_EQ(seen.wildcard, std::string("Template file (*") + extension + ")|*" + extension);
        EXPECT_EQ(seen.name, "");
        EXPECT_EQ(withoutTrailingSlash(seen.folder), folder);
    };

    // Save: a name typed without extension gets ".tpl"; the file holds the page's values.
    plate->SetDlgItemText(50228, "33");
    FileDialogSeen saved;
    // The macro fails the test if the command opens no file dialog. The path is given as "warm",
    // without an extension, to see that one is added.
    wxTEST_DIALOG(command(kCmdSavePlateTemplate), AnswerFileDialog((root / "warm").string(), &saved));
    expectOpened(saved, "Save Template", true, ".tpl", templates);
    const std::filesystem::path warm = root / "warm.tpl";
    ASSERT_TRUE(std::filesystem::exists(warm));
    EXPECT_NE(testkit::readFile(warm.string()).find("RUN TEMPERATURE\t33"), std::string::npos);

    // Select: the chosen template's values come back into the page.
    plate->SetDlgItemText(50228, "30");
    FileDialogSeen selected;
    wxTEST_DIALOG(command(kCmdSelectPlateTemplate), AnswerFileDialog(warm.string(), &selected));
    expectOpened(selected, "Select Template", false, ".tpl", templates);
    EXPECT_EQ(plate->GetDlgItemText(50228), "33");

    // Set Default: without a default it starts in the templates folder, then in the default's own.
    std::string& defaultTemplate = CPlateParamSettings::m_static_IniAttributes.m_csDefaultPlateTemplates[0];
    // An empty default sends the dialog to the templates folder. The next opening starts beside
    // the default just set, which is in the temporary root.
    defaultTemplate.clear();
    FileDialogSeen firstDefault;
    wxTEST_DIALOG(command(kCmdSetDefaultPlateTemplate), AnswerFileDialog(warm.string(), &firstDefault));
    expectOpened(firstDefault, "Set Default Template", false, ".tpl", templates);
    EXPECT_EQ(defaultTemplate, warm.string());
    FileDialogSeen secondDefault;
    const std::string bundled = (folder / "Templates" / "Sequencing.tpl").string();
    wxTEST_DIALOG(command(kCmdSetDefaultPlateTemplate), AnswerFileDialog(bundled, &secondDefault));
    // By now the default is warm.tpl in the root, so the dialog opens there and not in the
    // templates folder.
    expectOpened(secondDefault, "Set Default Template", false, ".tpl", root.path().string());
    EXPECT_EQ(defaultTemplate, bundled);

    // The instrument templates: saved with ".icp" added, and read back into the run page.
    CGeneralParView* run = frame->GetTaskView()->GetRunPage();
    // The instrument template takes the same route with its own extension: 38 is saved, the page
    // is set to 30, and loading must bring 38 back.
    ui::setWindowText(run->GetDlgItem(runpar::RunTemperature), "38");
    FileDialogSeen instrumentSaved;
    wxTEST_DIALOG(command(kCmdSaveInstrumentTemplate),
                  AnswerFileDialog((root / "run").string(), &instrumentSaved));
    expectOpened(instrumentSaved, "Save Template", true, ".icp", templates);
    const std::filesystem::path icp = root / "run.icp";
    ASSERT_TRUE(std::filesystem::exists(icp));
    EXPECT_NE(testkit::readFile(icp.string()).find("RUN TEMPERATURE\t38"), std::string::npos);
    ui::setWindowText(run->GetDlgItem(runpar::RunTemperature), "30");
    FileDialogSeen instrumentSelected;
    wxTEST_DIALOG(command(kCmdSelectInstrumentTemplate), AnswerFileDialog(icp.string(), &instrumentSelected));
    expectOpened(instrumentSelected, "Select Template", false, ".icp", templates);
    EXPECT_EQ(ui::windowText(run->GetDlgItem(runpar::RunTemperature)), "38");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(MainFrameCommands, AnotherApplicationIsMadeCurrentFromItsItem)
{
    // A second application with the same protocols.
    const std::filesystem::path protocols = folder / "Protocols.ini";
    std::ifstream in(protocols);
    std::stringstream text;
    text << in.rdbuf();
    // Closed before the same file is opened for writing further down.
    in.close();
    std::string ini = text.str();
    // A copy of the text from the protocol section on, so the insertion in the next step does not
    // shift it.
    const std::string rows = ini.substr(ini.find("[Sequencing Protocols]"));
    // "Sequencing\tS\n" is 13 characters: ten letters, a tab, the S and the line end. Replacing
    // them adds the second application straight after the first, which gives it index 1.
    ini.replace(ini.find("Sequencing\tS\n"), 13, "Sequencing\tS\nSecond\tS\n");
    // Takes the text from the line end after the section header up to and including the line end
    // before the first blank line. That is the header's own line end plus the protocol rows, now
    // placed below the new header.
    ini += "\n[Second Protocols]" + rows.substr(rows.find('\n'), rows.find("\n\n") - rows.find('\n') + 1);
    std::ofstream(protocols) << ini;
    start();
    ASSERT_EQ(document->GetTables()->GetApplicationCount(), 2);
    // The number of tasks is kept for later: both applications have the same protocols, so the
    // list must have this length again after the switch.
    const std::size_t tasks = frame->GetTaskView()->GetTaskList()->GetTaskNamesSnapshot().size();
    ASSERT_EQ(CMacrosAndApps::GetCurrentApplication(), 0);
    ASSERT_NE(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdFirstApplication + 1)), nullptr);
    // No item follows the second one, so the menu has exactly as many entries as there are
    // applications.
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdFirstApplication + 2)), nullptr);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ui::wxIdOf(kCmdFirstApplication + 1))->GetItemLabelText(),
              "Second");

    command(kCmdFirstApplication + 1);
    EXPECT_EQ(CMacrosAndApps::GetCurrentApplication(), 1);
    EXPECT_TRUE(update(kCmdFirstApplication + 1).checked);
    EXPECT_FALSE(update(kCmdFirstApplication).checked);
    EXPECT_EQ(frame->GetTaskView()->GetTaskList()->GetTaskNamesSnapshot().size(), tasks);
    EXPECT_TRUE(messages.empty()) << messages.front();
    // The picture: the tasks the second application offers, on their page.
    frame->SelectTab(CMainFrame::kTabInstrumentControl, TRUE);
    pump();
    expectLegible(frame);
    capture(frame);
    // Switching back shows that the change works in both directions.
    command(kCmdFirstApplication);
    EXPECT_EQ(CMacrosAndApps::GetCurrentApplication(), 0);
}

TEST_F(MainFrameCommands, WellStepsReachTheRunImageView)
{
    start();
    CBrickListCtrl* bricks = frame->GetRunImageView()->GetBrickCtrl();
    ASSERT_NE(bricks, nullptr);
    // Selection is enabled before the first check, so the item being disabled there can be due to
    // the tab alone.
    bricks->EnableSelection(TRUE);
    // Without a run no electropherogram loads, which would undo each selection.
    frame->GetRunImageView()->onLoadElectropherogram = [] { return TRUE; };
    EXPECT_FALSE(update(kCmdNextWell).enabled); // not on the run image tab
    frame->SelectTab(CMainFrame::kTabRunImage, TRUE);
    pump();
    ASSERT_TRUE(update(kCmdNextWell).enabled);
    // With nothing selected the first step goes to brick 0 and the second to brick 1; the command
    // id after kCmdNextWell steps back to 0.
    command(kCmdNextWell);
    EXPECT_EQ(bricks->GetSelectedBrick(), 0);
    command(kCmdNextWell);
    EXPECT_EQ(bricks->GetSelectedBrick(), 1);
    command(kCmdNextWell + 1);
    EXPECT_EQ(bricks->GetSelectedBrick(), 0);
    // The tab is unchanged here, so this shows the second condition by itself: without selection
    // the item is disabled.
    bricks->EnableSelection(FALSE);
    EXPECT_FALSE(update(kCmdNextWell).enabled);
}
