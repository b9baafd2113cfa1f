// FileDeleteJourneyTest.cpp -- File > Delete of the image window as a user meets it: the Delete
// dialog with its own texts and a name field that cannot be typed into, a data set chosen from the
// list with the mouse and removed after the question, and Cancel that leaves the file.
#include "BlotaraJourney.h"

#include <shellwx/CDeleteDlg.h>

#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>

#include <wx/choice.h>
#include <wx/listbox.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The dialogs list the working folder first; the test's folder is made the working one meanwhile.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : m_previous(fs::current_path())
    {
        fs::current_path(folder);
    }
    ~WorkingFolder()
    {
        std::error_code ec;
        fs::current_path(m_previous, ec);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path m_previous;
};

std::string labelOf(CDeleteDlg* dialog, int id)
{
    wxWindow* control = dialog->GetDlgItem(id);
    return control ? control->GetLabel().utf8_string() : "(missing " + std::to_string(id) + ")";
}

class FileDeleteJourney : public BlotaraJourney {
protected:
    /// Clicks the entry `name` of the dialog's file list where it is drawn; false when it is not
    /// listed or not in sight.
    bool clickFile(CDeleteDlg* dialog, const std::string& name)
    {
        auto* files = dynamic_cast<wxListBox*>(dialog->GetDlgItem(CDeleteDlg::kFiles));
        if (files == nullptr)
            return false;
        const int wanted = files->FindString(wxString::FromUTF8(name), true);
        if (wanted == wxNOT_FOUND)
            return false;
        for (int y = 1; y < files->GetClientSize().y; ++y)
            if (files->HitTest(wxPoint(8, y)) == wanted) {
                click(files, wxPoint(8, y + 2));
                pump();
                return true;
            }
        return false;
    }

    static void pressWithoutPointer(CDeleteDlg* dialog, int id)
    {
        wxWindow* button = dialog->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent pressed(wxEVT_BUTTON, button->GetId());
        pressed.SetEventObject(button);
        button->ProcessWindowEvent(pressed);
    }

    void press(CDeleteDlg* dialog, int id)
    {
        wxWindow* button = dialog->GetDlgItem(id);
        ASSERT_NE(button, nullptr) << id;
        click(button, {button->GetSize().x / 2, button->GetSize().y / 2});
        pump();
    }
};

TEST_F(FileDeleteJourney, TheDeleteDialogRemovesTheChosenDataSetAndCancelKeepsIt)
{
    const fs::path sets = m_root / "sets";
    fs::create_directories(sets / "archive");
    for (const char* name : {"old.ds", "keep.ds", "notes.txt"})
        std::ofstream(sets / name) << "not a data set\n";
    WorkingFolder working(sets);
    ASSERT_NE(startOn(copyGel()), nullptr);
    CMainFrame* main = program.app()->GetMainFrame();

    // Cancel: the file chosen stays.
    bool chosen = false;
    ASSERT_TRUE(whileModal<CDeleteDlg>([&] { chosen = chooseFromMenu(5811); },
                                       [&](CDeleteDlg* dialog) {
                                           EXPECT_TRUE(clickFile(dialog, "keep.ds"));
                                           press(dialog, CDeleteDlg::kCancel);
                                       }));
    EXPECT_TRUE(chosen) << "File > Delete of the image window";
    EXPECT_TRUE(fs::exists(sets / "keep.ds"));
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Delete: the dialog as the user sees it, the data set chosen with the mouse, the question
    // answered Yes.
    messages.clear();
    answers = {IDYES};
    ASSERT_TRUE(whileModal<CDeleteDlg>(
        [&] { chooseFromMenu(5811); },
        [&](CDeleteDlg* dialog) {
            EXPECT_EQ(dialog->GetTitle().utf8_string(), "Delete");
            const std::pair<int, const char*> texts[] = {
                {CDeleteDlg::kSource, "Source"},
                {1089, "List Files of &Type:"},
                {1090, "File &Name:"},
                {1091, "Dri&ves:"},
                {IDOK, "&Delete"},
                {CDeleteDlg::kCancel, "&Cancel"},
                {CDeleteDlg::kNetwork, "Net&work..."},
                {CDeleteDlg::kHelp, "&Help"},
            };
            for (const auto& [id, text] : texts)
                EXPECT_EQ(labelOf(dialog, id), text) << id;
            EXPECT_FALSE(dialog->GetDlgItem(CDeleteDlg::kFileName)->IsEnabled()) << "the name is not typed";
            EXPECT_TRUE(dialog->GetDlgItem(CDeleteDlg::kHelp)->IsShown());
            auto* types = dynamic_cast<wxChoice*>(dialog->GetDlgItem(CDeleteDlg::kFileTypes));
            ASSERT_NE(types, nullptr);
            EXPECT_EQ(types->GetStringSelection().utf8_string(), "Data Set Files (*.ds)");
            EXPECT_EQ(dialog->Folder(), sets.string()) << "the working folder is listed first";
            EXPECT_EQ(dialog->ListedFiles(), (std::vector<std::string>{"keep.ds", "old.ds"}));
            ASSERT_TRUE(clickFile(dialog, "old.ds"));
            EXPECT_EQ(dialog->GetDlgItemText(CDeleteDlg::kFileName), "old.ds");
            expectLegible(dialog);
            capture(dialog);
            press(dialog, IDOK);
        }));
    EXPECT_EQ(messages, (std::vector<std::string>{"DELETE FILE\n" + (sets / "old.ds").string() +
                                                  " AND ALL ASSOCIATED FILES?"}));
    EXPECT_FALSE(fs::exists(sets / "old.ds"));
    EXPECT_TRUE(fs::exists(sets / "keep.ds"));
    EXPECT_TRUE(fs::exists(sets / "notes.txt"));
    EXPECT_NE(main->MDIGetActive(), nullptr) << "the image stays open";
}

TEST_F(FileDeleteJourney, FoldersOpenFromTheListAndHelpShowsItsPage)
{
    const fs::path sets = m_root / "sets";
    fs::create_directories(sets / "archive");
    std::ofstream(sets / "archive" / "lane.ds") << "x\n";
    WorkingFolder working(sets);
    ASSERT_NE(startOn(copyGel()), nullptr);
    program.app()->GetMainFrame()->SetHelpBookPath(BLOTARA_HELP_BOOK);
    std::vector<ui::HelpRequest> requests;
    ui::CHelpBook::SetRequestObserver([&](const ui::HelpRequest& r) { requests.push_back(r); });

    // The help window would come up over a dialog shown modally on this display, where nothing
    // brings the dialog forward again: the dialog is answered without being shown.
    wxTEST_DIALOG(EXPECT_TRUE(chooseFromMenu(5811)), Answer<CDeleteDlg>([&](CDeleteDlg* dialog) {
                      auto* folders = dynamic_cast<wxListBox*>(dialog->GetDlgItem(CDeleteDlg::kFolders));
                      const int archive = folders ? folders->FindString("    archive") : wxNOT_FOUND;
                      EXPECT_NE(archive, wxNOT_FOUND) << "subfolders under the chain";
                      if (archive == wxNOT_FOUND)
                          return wxID_CANCEL;
                      folders->SetSelection(archive);
                      wxCommandEvent open(wxEVT_LISTBOX_DCLICK, folders->GetId());
                      open.SetInt(archive);
                      open.SetEventObject(folders);
                      folders->GetEventHandler()->ProcessEvent(open);
                      EXPECT_EQ(dialog->Folder(), (sets / "archive").string());
                      EXPECT_EQ(dialog->ListedFiles(), (std::vector<std::string>{"lane.ds"}));
                      pressWithoutPointer(dialog, CDeleteDlg::kHelp);
                      return wxID_CANCEL;
                  }));
    ui::CHelpBook::SetRequestObserver({});
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].topic, "filedelete.html");
    EXPECT_TRUE(fs::exists(sets / "archive" / "lane.ds"));
}

} // namespace
