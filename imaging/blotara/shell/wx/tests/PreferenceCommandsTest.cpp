// PreferenceCommandsTest.cpp -- the main frame's preference commands: Grid-Column Major, the
// default template choosers and their resets.
#include <shellwx/CMainFrame.h>
#include <shellwx/TemplateChoosers.h>

#include <os/Profile.h>
#include <quantwx/CObjectAttributesDlg.h>
#include <quantwx/ObjectPaneHost.h>
#include <blotara/CInspectorWnd.h>
#include <os/Root.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

class FileAnswer : public wxExpectModalBase<wxFileDialog, FileAnswer> {
public:
    FileAnswer(std::function<int(wxFileDialog*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(wxFileDialog* dialog) const override { return m_look(dialog); }

private:
    std::function<int(wxFileDialog*)> m_look;
};

class PreferenceCommandsTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        for (const char* section : {"General", "Settings", "Preferences", "Preferences_Area_Def_Tmpl",
                                    "Preferences_Volume_Def_Tmpl"})
            ::WritePrivateProfileString(section, nullptr, nullptr, CMainFrame::kProfile);
        frame = new CMainFrame;
        ASSERT_EQ(frame->OnCreate(), 0);
        wxTheApp->SetTopWindow(frame);
    }

    void TearDown() override
    {
        frame->Destroy();
        pump();
        GuiTest::TearDown();
    }

    CMainFrame* frame = nullptr;
};

TEST_F(PreferenceCommandsTest, GridColumnMajorTogglesTheStoredValueAndItsCheck)
{
    auto menu = CMainFrame::CreateMainMenu();
    frame->SetMenuBar(menu.release());
    const auto checked = [&] {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return frame->GetMenuBar()->IsChecked(4824);
    };
    EXPECT_EQ(frame->m_pPreferences->LoadUseGridColumn(), 1);
    EXPECT_TRUE(checked());
    ui::sendCommand(frame, 4824);
    EXPECT_EQ(frame->m_pPreferences->LoadUseGridColumn(), 0);
    EXPECT_FALSE(checked());
    ui::sendCommand(frame, 4824);
    EXPECT_EQ(frame->m_pPreferences->LoadUseGridColumn(), 1);
    EXPECT_TRUE(checked());
}

TEST_F(PreferenceCommandsTest, ObjectAttributesEditsTheFramesPreferencesAndPanesFollowTheActiveView)
{
    wxTheApp->CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CObjectAttributesDlg*>(window); dialog && dialog->IsModal()) {
                dialog->SetDlgItemText(IDC_ATTR_PEN_SIZE, "6");
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(ok);
            }
    });
    ui::sendCommand(frame, 4823);
    EXPECT_EQ(frame->m_pPreferences->objectValue(CPreferences::ObjectPenSize), 6);

    // The object panes ask the frame for the active image view's manager: none without an image.
    ASSERT_TRUE(quantwx::objectPaneHost().activeManager);
    EXPECT_EQ(quantwx::activeObjectManager(), nullptr);
    // ... and are registered with the Inspector for the program's managers.
    ASSERT_GE(frame->m_pInspector->paneCount(), 2);
    EXPECT_EQ(frame->m_pInspector->paneInfo(0)->m_strTitle, "Object Manager");
    EXPECT_EQ(frame->m_pInspector->paneInfo(0)->templateId(), 1134);
    EXPECT_EQ(frame->m_pInspector->paneInfo(1)->m_strTitle, "Object Attributes");
    EXPECT_EQ(frame->m_pInspector->paneInfo(1)->templateId(), 1133);
}

TEST_F(PreferenceCommandsTest, TemplateChoosersOfferOnlyReadableFilesAndStoreOnOk)
{
    const std::filesystem::path folder = std::filesystem::path(os::rootDir()) / "templates";
    std::filesystem::create_directories(folder);
    const std::string kept = (folder / "kept.tpa").string();
    std::ofstream(kept) << "template";
    const std::string gone = (folder / "gone.tpv").string();
    std::filesystem::remove(gone);

    struct Case {
        BOOL (*choose)(wxWindow*);
        std::string stored;
        std::string offered;
        int answer;
        std::string result; // stored afterwards
        const char* title;
    };
    const std::string picked = (folder / "picked.tpv").string();
    const Case cases[] = {
        {ChooseDefaultAreaTemplate, kept, kept, wxID_CANCEL, kept, "Select Default Area Parameter File"},
        {ChooseDefaultVolumeTemplate, gone, "", wxID_CANCEL, gone, "Select Default Volume Parameter File"},
        {ChooseDefaultVolumeTemplate, gone, "", wxID_OK, picked, "Select Default Volume Parameter File"},
        {ChooseDefaultAreaTemplate, kept, kept, wxID_OK, kept, "Select Default Area Parameter File"},
    };
    for (const Case& c : cases) {
        const bool area = c.choose == ChooseDefaultAreaTemplate;
        if (area)
            frame->m_pPreferences->SaveAreaDefaultTemplateFile(c.stored);
        else
            frame->m_pPreferences->SaveVolumeDefaultTemplateFile(c.stored);
        BOOL result = -1;
        wxTEST_DIALOG(
            result = c.choose(frame), FileAnswer([&](wxFileDialog* dialog) {
                EXPECT_EQ(dialog->GetTitle(), c.title);
                EXPECT_EQ(dialog->GetFilename(), c.offered);
                // The template type first, then every file.
                EXPECT_TRUE(dialog->GetWildcard().StartsWith(area ? "Area Template Files (*.tpa)|*.tpa|"
                                                                  : "Volume Template Files (*.tpv)|*.tpv|"));
                EXPECT_TRUE(dialog->GetWildcard().EndsWith("|All Files (*.*)|*.*"));
                if (c.answer == wxID_OK)
                    dialog->SetPath(c.result);
                return c.answer;
            }));
        EXPECT_EQ(result, c.answer == wxID_OK ? TRUE : FALSE);
        EXPECT_EQ(area ? frame->m_pPreferences->LoadAreaDefaultTemplateFile()
                       : frame->m_pPreferences->LoadVolumeDefaultTemplateFile(),
                  c.result);
    }
    ui::sendCommand(frame, 10031);
    ui::sendCommand(frame, 10032);
    EXPECT_EQ(frame->m_pPreferences->LoadAreaDefaultTemplateFile(), "");
    EXPECT_EQ(frame->m_pPreferences->LoadVolumeDefaultTemplateFile(), "");
}

} // namespace
