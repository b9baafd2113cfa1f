// ImageSaveDialogTest.cpp -- an image document's Save As through the program's save dialog, and
// the copy kind asked before an image copy's file name.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <reportswx/CImageSaveDlg.h>

#include <shell/CBlotaraImageDoc.h>
#include <shell/CImageHistory.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/GuiTest.h>

#include <wx/filedlg.h>
#include <wx/testing.h>

#include <filesystem>

class ImageSaveDialog : public ui::testing::GuiTest {
protected:
    std::string at(const char* name) const { return (m_root / name).string(); }
    testkit::TempRoot m_root;
};

TEST_F(ImageSaveDialog, SaveAsAsksForAGelOrTiffAndWritesTheChosenKind)
{
    // The document reaches the save dialog through the application's main window.
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    geltest::Gel g;
    g.width = 40;
    g.height = 30;
    const std::string source = at("blot.gel");
    geltest::write(source, g);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(source.c_str()), 1);

    // A refused kind first: the dialog comes back until a kind it offers.
    wxTEST_DIALOG(doc.OnFileSaveAs(), wxExpectModal<wxFileDialog>(wxString::FromUTF8(at("blot.xls"))),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(at("copy.tif"))));
    EXPECT_EQ(messages, (std::vector<std::string>{"File extention is not valid"}));
    std::string info;
    ASSERT_EQ(testkit::runTool("tiffinfo '" + at("copy.tif") + "' 2>/dev/null", &info), 0);
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_EQ(doc.GetPathName(), at("copy.tif"));
    CImageHistory history;
    ASSERT_TRUE(history.Load(at("copy.tif")));
    EXPECT_EQ(history.GetFileName(0), source);

    // Cancel leaves everything as it was.
    wxTEST_DIALOG(doc.OnFileSaveAs(), wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    EXPECT_EQ(doc.GetPathName(), at("copy.tif"));
    doc.OnCloseDocument();
    app.GetMainFrame()->Close(true);
    pump();
}

TEST_F(ImageSaveDialog, CopyToFileAsksForTheCopyKindBeforeTheFileName)
{
    geltest::Gel g;
    g.width = 40;
    g.height = 30;
    const std::string source = at("blot.gel");
    geltest::write(source, g);
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(source));
    pump();
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(app.GetMainFrame()->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CBlotaraImageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);

    // Cancel: no file name is asked for and nothing is written.
    wxTEST_DIALOG(view->OnCopyImageToFile(), wxExpectDismissableModal<CImageSaveDlg>(wxID_CANCEL));
    // OK: the save goes on with the file name; the whole image is copied after Yes.
    answers = {IDYES};
    wxTEST_DIALOG(view->OnCopyImageToFile(), wxExpectDismissableModal<CImageSaveDlg>(wxID_OK),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(at("copy.gel"))));
    EXPECT_TRUE(std::filesystem::exists(at("copy.gel")));
    app.GetMainFrame()->Close(true);
    pump();
}
