// ConvertDialogTest.cpp -- the RAW -> GEL dialog under the test display: its file lists, a
// conversion started by a real click, a cancelled one, and its picture.
#include "RawPackets.h"

#include <imgconv/ConvertDialog.h>

#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ConvertDialogWindow : public ui::testing::GuiTest { };

std::vector<std::string> items(wxWindow* list)
{
    std::vector<std::string> out;
    auto* box = static_cast<wxListBox*>(list);
    for (unsigned i = 0; i < box->GetCount(); ++i)
        out.push_back(box->GetString(i).ToStdString());
    return out;
}

TEST_F(ConvertDialogWindow, ConvertsTheChosenFileAndCancels)
{
    testkit::TempRoot root;
    imgconv::writeRaw(root / "run.raw",
                      {imgconv::packet('F', 2, 2, 6, 10), imgconv::packet('F', 2, 2, 6, 20)});
    testkit::writeFile(root / "notes.txt", "x");
    CConvertDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowFolder(root.path().string());
    pump();
    EXPECT_EQ(dialog.GetDlgItemText(CConvertDialog::kFileName), "NoFile");
    EXPECT_EQ(items(dialog.GetDlgItem(CConvertDialog::kFiles)), std::vector<std::string>{"run.raw"});
    EXPECT_EQ(items(dialog.GetDlgItem(CConvertDialog::kFolders)).back(), root.path().filename().string());
    auto* filter = static_cast<wxChoice*>(dialog.GetDlgItem(CConvertDialog::kFilter));
    filter->SetSelection(1);
    wxCommandEvent choose(wxEVT_CHOICE, CConvertDialog::kFilter);
    choose.SetEventObject(filter);
    filter->GetEventHandler()->ProcessEvent(choose);
    EXPECT_EQ(items(dialog.GetDlgItem(CConvertDialog::kFiles)),
              (std::vector<std::string>{"notes.txt", "run.raw"}));

    // The initial name has no extension.
    wxWindow* convert = dialog.GetDlgItem(CConvertDialog::kConvert);
    click(convert, wxPoint(10, 8));
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Type of file Unknown "});

    messages.clear();
    dialog.SetDlgItemText(CConvertDialog::kFileName, "run.raw");
    click(convert, wxPoint(10, 8));
    pump();
    EXPECT_EQ(messages, std::vector<std::string>{"Converting successfully completed "});
    EXPECT_FALSE(dialog.IsConverting());
    const std::string image = testkit::readFile(root / "sep1.gel");
    EXPECT_FALSE(image.empty());
    expectLegible(&dialog);

    // Cancel's release is looked at between packets: a click queued before the conversion stops it
    // at its first progress step, and the images of the last conversion stay.
    messages.clear();
    imgconv::writeRaw(root / "run.raw", {imgconv::packet('F', 2, 2, 3, 1)});
    wxCommandEvent cancel(wxEVT_BUTTON, CConvertDialog::kCancel);
    cancel.SetEventObject(dialog.GetDlgItem(CConvertDialog::kCancel));
    wxPostEvent(dialog.GetDlgItem(CConvertDialog::kCancel), cancel);
    dialog.OnConvert();
    EXPECT_EQ(messages, std::vector<std::string>{"Converting canceled by user "});
    EXPECT_EQ(testkit::readFile(root / "sep1.gel"), image);
    dialog.Destroy();
}

TEST_F(ConvertDialogWindow, Picture)
{
    // A folder of a fixed name, so the folder list reads the same on every machine.
    const fs::path folder = fs::temp_directory_path() / "imgconv-dialog";
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"plate1.raw", "plate2.RAW", "run.dat"})
        testkit::writeFile(folder / name, "");
    CConvertDialog dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.ShowFolder(folder.string());
    pump();
    expectLegible(&dialog);
    expectMatchesReference(capture(&dialog), CORVEX_TEST_DATA "/imgconv_dialog.png");
    dialog.Destroy();
    fs::remove_all(folder);
}

} // namespace
