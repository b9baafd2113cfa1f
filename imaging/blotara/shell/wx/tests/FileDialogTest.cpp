// FileDialogTest.cpp -- the file-kind save dialog shows itself again until the choice is acceptable.
#include <shellwx/ZQFileDialog.h>

#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include <wx/testing.h>

#include <testkit/TempRoot.h>

class FileDialog : public ui::testing::GuiTest {
protected:
    // The chooser is given names in a folder that exists, as a user would pick them.
    wxString at(const char* name) const { return wxString::FromUTF8((m_root / name).string()); }
    testkit::TempRoot m_root;
};

TEST_F(FileDialog, RefusedNamesReopenTheDialogUntilAnOfferedKind)
{
    ZQFileDialog dialog(FALSE, "gel", "ignored.gel", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, 0);
    const std::uint32_t masks[] = {ZQFileTypes::kGel, ZQFileTypes::kTiff};
    ZQFileDialog::BuildFilter(&dialog, "Gel Files\0TIFF Files\0", masks);
    EXPECT_EQ(dialog.GetWildcard(), "Gel Files (*.gel)|*.gel|TIFF Files (*.tif)|*.tif");
    EXPECT_TRUE(dialog.GetFilename().empty()); // the initial name is not passed on

    int result = 0;
    wxTEST_DIALOG(result = dialog.DoModal(), wxExpectModal<wxFileDialog>(at("my.image.gel")),
                  wxExpectModal<wxFileDialog>(at("blot.xls")), wxExpectModal<wxFileDialog>(at("BLOT.TIF")));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"File extention is not valid", "File extention is not valid"}));
    EXPECT_EQ(dialog.m_fileType, ZQFileTypes::kTiff);
    EXPECT_EQ(dialog.GetPathName(), at("BLOT.TIF").utf8_string());

    // A name typed without an extension takes the default one.
    dialog.SetPath(at("lane"));
    EXPECT_EQ(dialog.GetPathName(), at("lane.gel").utf8_string());
}

TEST_F(FileDialog, AnOpenDestinationIsRefusedAndCancelEndsAtOnce)
{
    auto old = ZQFileDialog::setOpenFileCheck(
        [open = at("open.dox").utf8_string()](const std::string& path) { return path == open; });
    ZQFileDialog dialog(FALSE, "dox", "", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr);
    const std::uint32_t masks[] = {ZQFileTypes::kDrawObjectsToWrite};
    ZQFileDialog::BuildFilter(&dialog, "Draw Object Files\0", masks);

    int result = 0;
    wxTEST_DIALOG(result = dialog.DoModal(), wxExpectModal<wxFileDialog>(at("old.do")),
                  wxExpectModal<wxFileDialog>(at("open.dox")),
                  wxExpectModal<wxFileDialog>(at("open.dox"), wxID_CANCEL));
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"File extention is not valid", "Destination file is opened."}));
    ZQFileDialog::setOpenFileCheck(std::move(old));
}
