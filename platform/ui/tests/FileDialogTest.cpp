// FileDialogTest.cpp -- the toolkit's file dialog: a scripted answer is the answer, and neither it
// nor a path or a name to save under given before is told to a chooser that never shows.
#include <ui/FileDialog.h>
#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/filedlg.h>
#include <wx/string.h>
#include <wx/testing.h>
#include <wx/utils.h>

#include <memory>
#include <string>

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

TEST_F(FileDialog, ASaveDialogKeepsItsNameWithTheFirstFiltersExtensionFromItsUnshownChooser)
{
    testkit::TempRoot root;
    const wxString folder = wxString::FromUTF8(root.path().string());
    struct Case {
        const char* name;
        const char* wildcard;
        const char* kept;
    };
    const Case cases[] = {
        {"run1", "Macro files (*.mac)|*.mac|All files (*)|*", "run1.mac"},
        {"run1.txt", "Macro files (*.mac)|*.mac", "run1.txt"},
        {"run1", "All files (*)|*", "run1"},
        {"run1", "Some (*.r?d)|*.r?d", "run1"},
        {"run1", "*.scf", "run1.scf"},
    };
    for (const Case& c : cases) {
        ui::FileDialog dialog(nullptr, "Save", folder, c.name, c.wildcard, wxFD_SAVE);
        EXPECT_EQ(dialog.GetFilename(), c.kept) << c.name << " " << c.wildcard;
        EXPECT_EQ(dialog.GetPath(), folder + "/" + c.kept) << c.name << " " << c.wildcard;
        EXPECT_FALSE(dialog.wxFileDialog::GetPath().EndsWith(c.kept)) << c.name << " " << c.wildcard;
    }
}

TEST_F(FileDialog, SaveDialogsAnsweredAtOnceLeaveNoCallbackOnTheirDestroyedFileList)
{
    testkit::TempRoot root;
    const wxString folder = wxString::FromUTF8(root.path().string());
    const wxString answer = folder + "/answer.mac";
    // Told its name at once, the chooser's name field completed it from the folder after the
    // dialog was gone, now and then, and cleared the destroyed file list's selection: a critical
    // line each time, most often while other programs kept the machine busy.
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i) {
        {
            ui::FileDialog dialog(nullptr, "Save As", folder, "run1",
                                  "Macro files (*.mac)|*.mac|All files (*)|*",
                                  wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
            int result = wxID_NONE;
            wxTEST_DIALOG(result = dialog.ShowModal(), wxExpectModal<wxFileDialog>(answer));
            EXPECT_EQ(result, wxID_OK);
            EXPECT_EQ(dialog.GetPath(), answer);
        }
        // The events left behind arrive in every order against the next dialog.
        for (int round = 0; round < i % 6; ++round) {
            wxMilliSleep(i % 5);
            pumpBriefly();
        }
    }
    pump();
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(written.find("CRITICAL"), std::string::npos) << written;
}

} // namespace
