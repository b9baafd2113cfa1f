// ClassicFileDialogTest.cpp -- the old-style file chooser: the files of the chosen type, folders
// opened from the list or by name, and the answer with its default extension.
#include <ui/ClassicFileDialog.h>
#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/listbox.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using K = ui::ControlKind;
using D = CClassicFileDialog;

// Runs the file chooser over a small folder tree that SetUp builds in a temporary root. The tests
// create the dialog from this template and reach its controls by the ids given here. User actions
// are imitated by events handed straight to the event handlers, so their effect can be checked on
// the next line. One test follows the type filter and the folder list, the other what OK and a
// double click on a file give as the answer.
const ui::DialogTemplate kChooser{
    500,
    "Choose",
    200,
    150,
    {
        {K::Edit, D::kFileName, "", 4, 4, 90, 12},
        {K::ListBox, D::kFiles, "", 4, 20, 90, 80},
        {K::Static, D::kFolderPath, "", 100, 4, 96, 10},
        {K::ListBox, D::kFolders, "", 100, 20, 96, 80},
        {K::DropList, D::kFileTypes, "", 4, 104, 90, 14},
        {K::DropList, D::kDrives, "", 100, 104, 96, 14},
        {K::DefaultButton, IDOK, "OK", 4, 130, 40, 14},
        {K::Button, IDCANCEL, "Cancel", 50, 130, 40, 14},
    },
};

class ClassicFileDialog : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        fs::create_directories(root / "Lanes");
        fs::create_directories(root / "archive");
        // Created out of order and in mixed case, so that the listings prove both the sorting and
        // the matching without regard to case. "notes" has no extension and is listed only under
        // *.*.
        for (const char* name : {"b.DS", "a.ds", "c.gel", "notes"})
            std::ofstream(root / name) << "x";
        std::ofstream(root / "Lanes" / "lane.gel") << "x";
    }

    // Changing a selection from code raises no command event in wx, so the event a user's action
    // would cause is built by hand, with the index and the entry's text. ProcessEvent runs the
    // handlers before it returns.
    static void send(wxWindow* control, wxEventType type, int index, const wxString& text = {})
    {
        wxCommandEvent event(type, control->GetId());
        event.SetInt(index);
        event.SetString(text);
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
    }

    static void pressOk(D& dialog)
    {
        wxCommandEvent pressed(wxEVT_BUTTON, wxID_OK);
        dialog.ProcessWindowEvent(pressed);
    }

    testkit::TempRoot root;
};

TEST_F(ClassicFileDialog, ListsTheChosenTypeAndOpensFolders)
{
    // No file "start" exists: the path's folder part picks the folder and its last part fills the
    // name field. The filter alternates captions and patterns between bars, and the space after
    // the semicolon in the second pattern must not keep *.ds from matching.
    D dialog(kChooser, "ds", (root / "start").string().c_str(),
             "Data Sets (*.ds)|*.ds|Images (*.gel;*.ds)|*.gel; *.ds|All Files (*.*)|*.*||");
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.Folder(), root.path().string()) << "the folder of the name given";
    EXPECT_EQ(dialog.GetDlgItemText(D::kFileName), "start");
    EXPECT_EQ(dialog.ListedFiles(), (std::vector<std::string>{"a.ds", "b.DS"})) << "case does not matter";

    auto* types = dynamic_cast<wxChoice*>(dialog.GetDlgItem(D::kFileTypes));
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetCount(), 3u);
    // Type 0 was checked above as the choice the dialog starts with.
    const std::pair<int, std::vector<std::string>> listed[] = {
        {1, {"a.ds", "b.DS", "c.gel"}},
        {2, {"a.ds", "b.DS", "c.gel", "notes"}},
    };
    for (const auto& [type, files] : listed) {
        types->SetSelection(type);
        send(types, wxEVT_CHOICE, type);
        EXPECT_EQ(dialog.ListedFiles(), files) << type;
    }

    // The folder list: the chain to the folder, then its subfolders; a double click opens one.
    auto* folders = dynamic_cast<wxListBox*>(dialog.GetDlgItem(D::kFolders));
    ASSERT_NE(folders, nullptr);
    const int lanes = folders->FindString("    Lanes");
    ASSERT_NE(lanes, wxNOT_FOUND);
    // Plain byte order would put "Lanes" first, since capitals sort before small letters.
    EXPECT_LT(folders->FindString("    archive"), lanes) << "subfolders sorted without regard to case";
    send(folders, wxEVT_LISTBOX_DCLICK, lanes);
    EXPECT_EQ(dialog.Folder(), (root / "Lanes").string());
    EXPECT_EQ(dialog.ListedFiles(), (std::vector<std::string>{"lane.gel"}));
    // Back up the chain: the entry of the folder above.
    send(folders, wxEVT_LISTBOX_DCLICK, folders->GetSelection() - 1);
    EXPECT_EQ(dialog.Folder(), root.path().string());
    dialog.Destroy();
}

TEST_F(ClassicFileDialog, OkOpensANamedFolderAndAnswersAFileWithTheDefaultExtension)
{
    // The extension has a leading dot here and none in the other test; the answer below must still
    // be "new.ds" with a single dot.
    D dialog(kChooser, ".ds", nullptr, "Data Sets (*.ds)|*.ds||");
    ASSERT_TRUE(dialog.Create());
    dialog.ShowFolder(root.path().string());

    dialog.SetDlgItemText(D::kFileName, "  Lanes ");
    pressOk(dialog);
    EXPECT_EQ(dialog.Folder(), (root / "Lanes").string()) << "a folder's name opens it";
    EXPECT_TRUE(dialog.GetPathName().empty());

    dialog.SetDlgItemText(D::kFileName, "");
    pressOk(dialog);
    EXPECT_TRUE(dialog.GetPathName().empty()) << "no name, no answer";

    // No folder has this name, so it is taken as a file: the folder now open, Lanes, goes before
    // it and the default extension after it.
    dialog.SetDlgItemText(D::kFileName, "new");
    pressOk(dialog);
    EXPECT_EQ(dialog.GetPathName(), (root / "Lanes" / "new.ds").string());
    EXPECT_EQ(dialog.GetFileName(), "new.ds");

    // A name chosen from the list is the answer as it stands.
    dialog.ShowFolder(root.path().string());
    auto* files = dynamic_cast<wxListBox*>(dialog.GetDlgItem(D::kFiles));
    ASSERT_NE(files, nullptr);
    // Index 1 is b.DS, as a.ds sorts before it.
    send(files, wxEVT_LISTBOX_DCLICK, 1, files->GetString(1));
    EXPECT_EQ(dialog.GetPathName(), (root / "b.DS").string());
    dialog.Destroy();
}

} // namespace
