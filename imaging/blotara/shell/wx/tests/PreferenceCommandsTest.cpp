// PreferenceCommandsTest.cpp -- the main frame's preference commands: Grid-Column Major, the
// default template choosers and their resets.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/TemplateChoosers.h>

#include <os/Profile.h>
#include <os/Registry.h>
#include <shell/HomePage.h>
#include <quant/BgSettings.h>
#include <quant/QuantPreferences.h>
#include <quant/VolumeReport.h>
#include <quantwx/CBackgroundCorrectionDlg.h>
#include <quantwx/CObjectAttributesDlg.h>
#include <quantwx/ObjectPaneHost.h>
#include <inspector/CInspectorWnd.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/DialogTemplate.h>
#include <ui/DocTemplate.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <os/Root.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/statusbr.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Hands the file dialog to a function given by the test, which checks it and returns the button
// id. The function runs inside the call under test, so it can use the test's locals by reference.
class FileAnswer : public wxExpectModalBase<wxFileDialog, FileAnswer> {
public:
    FileAnswer(std::function<int(wxFileDialog*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(wxFileDialog* dialog) const override { return m_look(dialog); }

private:
    std::function<int(wxFileDialog*)> m_look;
};

/// The Volume Report Setup as a user who clears Volume and presses OK.
class ClearVolume : public wxExpectModalBase<CVolumeReportSetupDlg, ClearVolume> {
protected:
    int OnInvoked(CVolumeReportSetupDlg* dialog) const override
    {
        // The dialog was opened from the preference command and has to work on the stored
        // preferences.
        EXPECT_EQ(dialog->usePreferences, 1);
        auto* volume = dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(1014));
        // Volume must be ticked at the start, otherwise clearing it would prove nothing. Tests
        // that open this dialog more than once therefore remove the stored choice in between.
        EXPECT_TRUE(volume && volume->GetValue());
        if (volume)
            volume->SetValue(false);
        // No modal loop runs here, so the step that takes over the controls is called by hand
        // before OK is returned.
        dialog->storeOptions();
        return wxID_OK;
    }
};

// The same arrangement as FileAnswer, for the background correction dialog.
class BackgroundAnswer : public wxExpectModalBase<CBackgroundCorrectionDlg, BackgroundAnswer> {
public:
    BackgroundAnswer(std::function<int(CBackgroundCorrectionDlg*)> act) : m_act(std::move(act)) { }

protected:
    int OnInvoked(CBackgroundCorrectionDlg* dialog) const override { return m_act(dialog); }

private:
    std::function<int(CBackgroundCorrectionDlg*)> m_act;
};

// Gives each test a wired main frame that is not shown, on a profile without the sections listed
// in SetUp. Sections not listed there, such as those for the volume report and background
// correction, are cleaned up by the tests that use them.
class PreferenceCommandsTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        // A null key removes the whole section. This happens before the frame is made, so it
        // starts on its defaults.
        for (const char* section : {"General", "Settings", "Preferences", "Preferences_Area_Def_Tmpl",
                                    "Preferences_Volume_Def_Tmpl"})
            ::WritePrivateProfileString(section, nullptr, nullptr, CMainFrame::kProfile);
        frame = new CMainFrame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        wxTheApp->SetTopWindow(frame);
    }

    void TearDown() override
    {
        // Destroy only queues the deletion; the pump carries it out before the base class tears
        // down the rest.
        frame->Destroy();
        pump();
        GuiTest::TearDown();
    }

    CMainFrame* frame = nullptr;
};

// Starts from the default 1 and sends the command twice, 1 to 0 to 1. The stored value and the
// check mark are compared after each step.
TEST_F(PreferenceCommandsTest, GridColumnMajorTogglesTheStoredValueAndItsCheck)
{
    auto menu = CMainFrame::CreateMainMenu();
    // SetMenuBar makes the frame the owner, hence the release from the smart pointer.
    frame->SetMenuBar(menu.release());
    // The check mark is set by an update handler, so the handlers have to run before it is read.
    const auto checked = [&] {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return frame->GetMenuBar()->IsChecked(4824);
    };
    EXPECT_EQ(frame->GetPreferences()->LoadUseGridColumn(), 1);
    EXPECT_TRUE(checked());
    ui::sendCommand(frame, 4824);
    EXPECT_EQ(frame->GetPreferences()->LoadUseGridColumn(), 0);
    EXPECT_FALSE(checked());
    ui::sendCommand(frame, 4824);
    EXPECT_EQ(frame->GetPreferences()->LoadUseGridColumn(), 1);
    EXPECT_TRUE(checked());
}

// Each chooser offers the stored file if it can be read and an empty name otherwise. The stored
// path changes only on OK.
TEST_F(PreferenceCommandsTest, TemplateChoosersOfferOnlyReadableFilesAndStoreOnOk)
{
    const std::filesystem::path folder = std::filesystem::path(os::rootDir()) / "templates";
    std::filesystem::create_directories(folder);
    const std::string kept = (folder / "kept.tpa").string();
    std::ofstream(kept) << "template";
    // The path is stored as a preference, but no file is there. Removing it covers a leftover from
    // an earlier run.
    const std::string gone = (folder / "gone.tpv").string();
    std::filesystem::remove(gone);

    // One row is one run of a chooser: what is stored before, the name the dialog must offer, the
    // button pressed, and what must be stored afterwards.
    struct Case {
        BOOL (*choose)(wxWindow*);
        std::string stored;
        std::string offered;
        int answer;
        std::string result; // stored afterwards
        const char* title;
    };
    const std::string picked = (folder / "picked.tpv").string();
    // In the second row the missing gone.tpv is offered as an empty name, yet Cancel leaves its
    // path in the preferences. In the third row OK replaces it with picked.tpv.
    const Case cases[] = {
        {ChooseDefaultAreaTemplate, kept, kept, wxID_CANCEL, kept, "Select Default Area Parameter File"},
        {ChooseDefaultVolumeTemplate, gone, "", wxID_CANCEL, gone, "Select Default Volume Parameter File"},
        {ChooseDefaultVolumeTemplate, gone, "", wxID_OK, picked, "Select Default Volume Parameter File"},
        {ChooseDefaultAreaTemplate, kept, kept, wxID_OK, kept, "Select Default Area Parameter File"},
    };
    for (const Case& c : cases) {
        // The function pointer tells which of the two preferences the row is about.
        const bool area = c.choose == ChooseDefaultAreaTemplate;
        if (area)
            frame->GetPreferences()->SaveAreaDefaultTemplateFile(c.stored);
        else
            frame->GetPreferences()->SaveVolumeDefaultTemplateFile(c.stored);
        // Neither TRUE nor FALSE, so the check below fails if the chooser's result was never
        // stored.
        BOOL result = -1;
        wxTEST_DIALOG(
            result = c.choose(frame), FileAnswer([&](wxFileDialog* dialog) {
                EXPECT_EQ(dialog->GetTitle(), c.title);
                // The dialog is given the whole stored path as its file name, not only the last
                // part.
                EXPECT_EQ(dialog->GetFilename(), c.offered);
                // The template type first, then every file.
                EXPECT_TRUE(dialog->GetWildcard().StartsWith(area ? "Area Template Files (*.tpa)|*.tpa|"
                                                                  : "Volume Template Files (*.tpv)|*.tpv|"));
                EXPECT_TRUE(dialog->GetWildcard().EndsWith("|All Files (*.*)|*.*"));
                // A path is set only for OK. On Cancel the preference must stay as it was stored.
                if (c.answer == wxID_OK)
                    dialog->SetPath(c.result);
                return c.answer;
            }));
        EXPECT_EQ(result, c.answer == wxID_OK ? TRUE : FALSE);
        EXPECT_EQ(area ? frame->GetPreferences()->LoadAreaDefaultTemplateFile()
                       : frame->GetPreferences()->LoadVolumeDefaultTemplateFile(),
                  c.result);
    }
    // After the loop kept.tpa and picked.tpv are still stored, so the two reset commands have
    // something to clear.
    ui::sendCommand(frame, 10031);
    ui::sendCommand(frame, 10032);
    EXPECT_EQ(frame->GetPreferences()->LoadAreaDefaultTemplateFile(), "");
    EXPECT_EQ(frame->GetPreferences()->LoadVolumeDefaultTemplateFile(), "");
}

} // namespace

// The choice made in the dialog must reach two places: the profile and the record the main window
// holds in memory.
TEST_F(PreferenceCommandsTest, VolumeReportSetupWritesTheProfileAndTheMainRecord)
{
    // The report options are shared by the whole test program, so they are saved here and put back
    // at the end.
    const CVolumeReportOptions saved = GetVolumeReportOptions();
    wxTEST_DIALOG(ui::sendCommand(frame, 4828), ClearVolume());
    EXPECT_EQ(frame->GetPreferences()->LoadVolumeReportVolume(), 0) << "the profile holds the choice";
    EXPECT_FALSE(frame->GetPreferences()->volumeOptions().on(CVolumeReportOptions::Volume));
    // The report's default background method is the profile's, read when asked.
    ::WritePrivateProfileString("Preferences_BG_Correction", "USER_BG_CORRECTION_TYPE", "4",
                                CMainFrame::kProfile);
    // The line above wrote the 4 straight into the profile. Getting it back shows that the value
    // is read at the time of the call and not kept from the start.
    EXPECT_EQ(userDefaultBgMethod(), 4);
    ::WritePrivateProfileString("Preferences_BG_Correction", nullptr, nullptr, CMainFrame::kProfile);
    ::WritePrivateProfileString("Preferences_Volume_Report", nullptr, nullptr, CMainFrame::kProfile);
    SetVolumeReportOptions(saved);
}

// Two image frames each hold their own copy of the preferences. The question after the dialog
// decides whether the change is carried into these copies.
TEST_F(PreferenceCommandsTest, VolumeReportSetupReachesTheOpenImageFramesOnlyOnYes)
{
    const std::filesystem::path folder = std::filesystem::path(os::rootDir()) / "gels";
    std::filesystem::create_directories(folder);
    const CVolumeReportOptions saved = GetVolumeReportOptions();
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(CBlotaraImageMDI),
                                  RUNTIME_CLASS(CBlotaraImageView)};
    std::vector<std::unique_ptr<CBlotaraImageDoc>> docs;
    std::vector<CBlotaraImageMDI*> frames;
    for (const char* name : {"a.gel", "b.gel"}) {
        geltest::write(folder / name, geltest::Gel{});
        docs.push_back(std::make_unique<CBlotaraImageDoc>());
        ASSERT_EQ(docs.back()->OnOpenDocument((folder / name).string().c_str()), 1);
        // The frames are made by a document template as children of the main frame, so that the
        // command can find them as open files.
        auto* image =
            dynamic_cast<CBlotaraImageMDI*>(docTemplate.CreateNewFrame(docs.back().get(), nullptr, frame));
        ASSERT_NE(image, nullptr);
        docTemplate.InitialUpdateFrame(image, docs.back().get(), TRUE);
        ASSERT_NE(image->m_pPreferences, nullptr) << "a copy of the main window's record";
        frames.push_back(image);
    }
    pump();
    // No has to come first: Yes clears Volume in the copies, and a later No could then not show
    // that they were left alone.
    for (int yes = 0; yes < 2; ++yes) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ::WritePrivateProfileString("Preferences_Volume_Report", nullptr, nullptr, CMainFrame::kProfile);
        // With the stored choice removed above, the dialog starts with Volume ticked again, as
        // ClearVolume expects.
        messages.clear();
        answers = {yes ? IDYES : IDNO};
        wxTEST_DIALOG(ui::sendCommand(frame, 4828), ClearVolume());
        // One question covers both frames, not one for each.
        EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
        for (CBlotaraImageMDI* image : frames)
            EXPECT_EQ(image->m_pPreferences->volumeOptions().on(CVolumeReportOptions::Volume), !yes);
    }
    // The frames go first, and the pump completes their deletion, before the documents they show
    // are closed.
    for (CBlotaraImageMDI* image : frames)
        image->Destroy();
    pump();
    for (auto& doc : docs)
        doc->OnCloseDocument();
    ::WritePrivateProfileString("Preferences_Volume_Report", nullptr, nullptr, CMainFrame::kProfile);
    // Puts back the shared options for the tests that follow.
    SetVolumeReportOptions(saved);
}

// The quantitation windows reach the preferences through a store interface. Values saved there
// must be seen by the frame and, for the background method, also in the profile.
TEST_F(PreferenceCommandsTest, QuantitationWindowsReadAndWriteTheFramesPreferences)
{
    // The interface returned here is connected to the frame made in SetUp, so the test goes in
    // through the store and looks at the result through the frame.
    QuantPreferenceStore& store = quantPreferences();
    store.SaveUserBgCorrectionType(4);
    store.SaveSpotFinderBgCorrectionType(1);
    store.SaveVolumeDefaultTemplateFile("C:\\Templates\\spots.tpv");
    EXPECT_EQ(frame->GetPreferences()->userBgCorrectionType(), 4);
    EXPECT_EQ(frame->GetPreferences()->spotFinderBgCorrectionType(), 1);
    EXPECT_EQ(frame->GetPreferences()->volumeTemplateFile(), "C:\\Templates\\spots.tpv");
    EXPECT_EQ(::GetPrivateProfileInt("Preferences_BG_Correction", "USER_BG_CORRECTION_TYPE", -1,
                                     CMainFrame::kProfile),
              4u);
    // Set back by hand, because SetUp does not clear the background correction section.
    store.SaveUserBgCorrectionType(0);
    store.SaveSpotFinderBgCorrectionType(0);
    store.SaveVolumeDefaultTemplateFile("");

    // Background Correction shows the stored methods; a choice made and cancelled stays in the
    // program's record only.
    store.SaveUserBgCorrectionType(5);
    // Set only inside the dialog callback, so the check below also fails if the dialog never came
    // up.
    bool shown = false;
    wxTEST_DIALOG(ui::sendCommand(frame, 4827), BackgroundAnswer([&](CBackgroundCorrectionDlg* dialog) {
                      const auto option = [&](int id) {
                          return dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(id));
                      };
                      // The stored method 5 must appear as the local average button.
                      shown = option(IDC_BG_USER_LOCAL_AVERAGE)->GetValue();
                      // Setting a radio button in code sends no event, so the click handler is
                      // called directly.
                      option(IDC_BG_USER_LOCAL_MEDIAN)->SetValue(true);
                      dialog->OnMethodClicked(IDC_BG_USER_LOCAL_MEDIAN);
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(shown);
    // The local median is method 4. It stays in the running program's record after Cancel, while
    // the stored preference is still 5.
    EXPECT_EQ(GetBgCorrectionSettings(0).method, 4);
    EXPECT_EQ(frame->GetPreferences()->LoadUserBgCorrectionType(), 5);
    store.SaveUserBgCorrectionType(0);
    // This record outlives the frame, so it is reset for later tests.
    GetBgCorrectionSettings(0).method = 0;
}

// The dialog runs for real here. The test answers it from inside its modal loop and then looks at
// what the frame stored.
TEST_F(PreferenceCommandsTest, ObjectAttributesEditsTheFramesPreferencesAndPanesFollowTheActiveView)
{
    // Queued before the command is sent, because sendCommand does not return until the dialog is
    // closed. The modal loop then runs this function, which finds the dialog among the top-level
    // windows.
    wxTheApp->CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CObjectAttributesDlg*>(window); dialog && dialog->IsModal()) {
                dialog->SetDlgItemText(IDC_ATTR_PEN_SIZE, "6");
                // An OK event sent to the dialog makes it take over the pen size and end its loop.
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(ok);
            }
    });
    ui::sendCommand(frame, 4823);
    EXPECT_EQ(frame->GetPreferences()->objectValue(CPreferences::ObjectPenSize), 6);

    // The object panes ask the frame for the active image view's manager: none without an image.
    ASSERT_TRUE(quantwx::objectPaneHost().activeManager);
    // The host's function is set, but with no image view open it has no manager to return.
    EXPECT_EQ(quantwx::activeObjectManager(), nullptr);
    EXPECT_EQ(quantwx::hostPreferences(), frame->GetPreferences()) << "the name dialogs' font";
    // ... and are registered with the Inspector for the program's managers, once each, at their
    // rows of the pane table.
    ASSERT_EQ(frame->FrameInspector()->paneCount(), 16);
    EXPECT_EQ(frame->FrameInspector()->paneInfo(10)->m_strTitle, "Object Attributes");
    EXPECT_EQ(frame->FrameInspector()->paneInfo(10)->templateId(), 1133);
    EXPECT_EQ(frame->FrameInspector()->paneInfo(12)->m_strTitle, "Object Manager");
    EXPECT_EQ(frame->FrameInspector()->paneInfo(12)->templateId(), 1134);
}

// Checks the prompts in two ways: items of the menu bar and the Window menu through the text in
// the status bar, and items of the popup through their help text.
TEST_F(PreferenceCommandsTest, MainMenuItemsShowTheirPromptsInTheStatusBar)
{
    frame->SetMenuBar(CMainFrame::CreateMainMenu().release());
    ASSERT_NE(frame->GetStatusBar(), nullptr);
    const std::pair<int, const char*> bar[] = {
        {57601, "Open an existing document"},
        {15771, "Show or hide Toolbars"},
        {4822, "Print Font"},
        {4823, "Object Attributes"},
        {4824, "Grid-Column Major"},
        {4825, "Area Report Setup..."},
        {4826, "Area Default Template"},
        {10031, "Resets to the system default template"},
        {4827, "Background Correction"},
        {4828, "Volume Report Setup"},
        {4829, "Volume Default Template"},
        {10032, "Resets to the system default template"},
    };
    // The Window menu's tiles and Close All come with the frame, not from the toolkit.
    const wxMenu* window = frame->GetWindowMenu();
    ASSERT_NE(window, nullptr);
    const std::pair<int, const char*> windowItems[] = {
        {15816, "Arranges the windows as non-overlapping tiles"},
        {15817, "Arranges the windows as non-overlapping tiles"},
        {5818, "Close All"},
    };
    for (const auto& [id, prompt] : windowItems) {
        ASSERT_NE(window->FindItem(id), nullptr) << id;
        // Moving over a menu item sends this event, so it is built by hand. The frame answers it
        // by putting the item's prompt into the first pane.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, id);
        highlight.SetEventObject(frame);
        frame->ProcessWindowEvent(highlight);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), prompt) << id;
    }
    // The three items checked above and one further entry make up the whole menu.
    EXPECT_EQ(window->GetMenuItemCount(), 4u) << "the toolkit's own Close All is gone";
    for (const auto& [id, prompt] : bar) {
        // The items of the menu bar are listed by the program's command numbers and need wxIdOf;
        // those of the Window menu above are used as they stand.
        wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ui::wxIdOf(id));
        highlight.SetEventObject(frame);
        frame->ProcessWindowEvent(highlight);
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), prompt) << id;
    }
    // The toolbar popup's items, as the status bar takes them while the popup is open.
    const std::unique_ptr<wxMenu> popup = CMainFrame::CreateToolbarPopup();
    // The popup does not belong to the menu bar, so the prompts are read from its items. They are
    // compared exactly, double spaces included.
    const std::pair<int, const char*> toggles[] = {
        {59394, "Toggles Main toolbar"},   {1, "Toggles Image  toolbar"},
        {10085, "Select Single channel"},  {59401, "Toggles Object toolbar"},
        {59400, "Toggles Graph  toolbar"}, {59398, "Toggles Qunatitationt toolbar"},
    };
    for (const auto& [id, prompt] : toggles) {
        const wxMenuItem* item = popup->FindItem(ui::wxIdOf(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetHelp(), prompt) << id;
    }
}

// The command first asks the desktop to open the address. If that fails, it looks up the program
// registered for .htm files and starts it. Both steps are replaced by functions that only record
// what they were asked to do.
TEST_F(PreferenceCommandsTest, HomePageOpensTheMakersPageOrTheRegisteredBrowser)
{
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> started;
    // Captured by reference, so changing it later changes what the opener already in place
    // returns.
    bool desktopOpens = true;
    // The setter returns the opener that was in place before, which is kept for the end of the
    // test.
    const auto opener = CMainFrame::SetAddressOpener([&](const std::string& address) {
        opened.push_back(address);
        return desktopOpens;
    });
    const auto starter = CMainFrame::SetProgramStarter([&](const std::vector<std::string>& words) {
        started.push_back(words);
        return true;
    });
    frame->SetMenuBar(CMainFrame::CreateMainMenu().release());
    const wxMenuItem* item = frame->GetMenuBar()->FindItem(10098);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), "&Vantorel Home Page");

    ui::sendCommand(frame, 10098);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], blotara::kHomePageAddress);
    EXPECT_TRUE(started.empty()) << "the desktop opened it";

    // The desktop cannot: the browser of the ".htm" file type gets the address in place of %1.
    desktopOpens = false;
    // Deleted first, so that the case without a registered type does not depend on what the
    // registry held before.
    os::Registry::deleteKey("HKCR\\.htm");
    ui::sendCommand(frame, 10098);
    EXPECT_TRUE(started.empty()) << "no file type registered: nothing starts";
    ASSERT_TRUE(os::Registry::setString("HKCR\\.htm", "", "htmlfile"));
    // Quoted text stays one word even with a space in it, and %1 is replaced by the address. Words
    // after %1 are dropped, so -new does not appear in the result. A command without %1 gets the
    // address added at the end.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"("/opt/web browser/run" -nohome "%1" -new)",
         {"/opt/web browser/run", "-nohome", blotara::kHomePageAddress}},
        {"/usr/bin/viewer %1", {"/usr/bin/viewer", blotara::kHomePageAddress}},
        {"/usr/bin/viewer --page", {"/usr/bin/viewer", "--page", blotara::kHomePageAddress}},
    };
    for (const auto& [command, words] : cases) {
        ASSERT_TRUE(os::Registry::setString("HKCR\\htmlfile\\shell\\open\\command", "", command));
        // Emptied for each case, so the count of one stands for this command alone.
        started.clear();
        ui::sendCommand(frame, 10098);
        ASSERT_EQ(started.size(), 1u) << command;
        EXPECT_EQ(started[0], words) << command;
    }
    // The .htm entry still names the type, but the type itself is gone, so nothing can be started.
    os::Registry::deleteKey("HKCR\\htmlfile");
    started.clear();
    ui::sendCommand(frame, 10098);
    EXPECT_TRUE(started.empty()) << "the file type has no open command";
    os::Registry::deleteKey("HKCR\\.htm");
    // The recording functions refer to locals of this test, so the earlier ones must be back in
    // place before it returns.
    CMainFrame::SetAddressOpener(opener);
    CMainFrame::SetProgramStarter(starter);
}
