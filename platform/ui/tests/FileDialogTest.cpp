// FileDialogTest.cpp -- the toolkit's file dialog: a scripted answer is the answer, and neither it
// nor a path given before is told to a chooser that never shows.
#include <ui/FileDialog.h>
#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/string.h>
#include <wx/testing.h>

#include <memory>

namespace {

using FileDialog = ui::testing::GuiTest;

TEST_F(FileDialog, AScriptedAnswerIsTheAnswerAndNoPathReachesAnUnshownChooser)
{
    testkit::TempRoot root;
    const wxString folder = wxString::FromUTF8(root.path().string());
    const wxString before = folder + "/before.txt";
    const wxString answer = folder + "/answer.txt";

    // Told a path, the chooser would load its folder after the dialog is gone and call its
    // destroyed file list at the next event pump.
    auto dialog = std::make_unique<ui::FileDialog>(nullptr, "Save", folder, wxString(), "*", wxFD_SAVE);
    dialog->SetPath(before);
    EXPECT_EQ(dialog->GetPath(), before);
    int result = wxID_NONE;
    wxTEST_DIALOG(result = dialog->ShowModal(), wxExpectModal<wxFileDialog>(answer));
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog->GetPath(), answer);
    EXPECT_NE(dialog->wxFileDialog::GetPath(), before);
    EXPECT_NE(dialog->wxFileDialog::GetPath(), answer);
    dialog->Destroy();
    dialog.release();
    pump();
}

} // namespace
