// FileCommandsTest.cpp -- the application's File menu as a user reaches it: Open through the
// prompt, Print Setup into the program's printer set-up, About and Exit from their menu items.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CAboutDlg.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CMainFrame.h>

#include <display/SharedPrinterSetup.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/filedlg.h>
#include <wx/printdlg.h>
#include <wx/testing.h>

#include <string>

namespace {

// Answers any print dialog with a printer and a paper.
class PrinterChoice : public wxExpectModalBase<wxPrintDialogBase, PrinterChoice> {
public:
    PrinterChoice(std::string printer, int answer) : m_printer(std::move(printer)), m_answer(answer) { }

protected:
    // Runs in place of showing the dialog. The printer and paper go straight into the dialog's own
    // print data before the answer is returned, so the program reads them as if a user had picked
    // them. They are written for a Cancel answer too, which lets a test tell whether the program
    // goes by the answer or by the data.
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPrinterName(wxString::FromUTF8(m_printer));
        data.SetPaperId(wxPAPER_A5);
        return m_answer;
    }

private:
    std::string m_printer;
    int m_answer;
};

class FileCommands : public ui::testing::GuiTest {
protected:
    // Writes a 32 x 20 gel under the test's temporary folder and returns its full path, so each
    // call with a new name gives another file to open.
    std::string gel(const char* name)
    {
        geltest::Gel g;
        g.width = 32;
        g.height = 20;
        const std::string path = (m_root / name).string();
        geltest::write(path, g);
        return path;
    }
    void TearDown() override
    {
        // The printer set-up is reached through free functions and belongs to no fixture object,
        // so "Lab Printer" would carry over into the next test if it were not reset here.
        blotara::ResetSharedPrinterSetup();
        ui::testing::GuiTest::TearDown();
    }
    testkit::TempRoot m_root;
};

TEST(OpenPromptFilter, TheToolkitGetsTitlesAndPatternsWithoutClosingBarsOrBlanks)
{
    EXPECT_EQ(CBlotaraApp::ToolkitFilter(CBlotaraApp::kFileFilter),
              "ZQ Files(*.ds;*.gel)|*.ds;*.gel|Data Set Files (*.ds)|*.ds|Gel Files (*.gel)|*.gel|TIFF Files "
              "(*.tif)|*.tif|Graph Files (*.gph)|*.gph|All Files (*.*)|*.*");
    // A double bar ends the list: the entry for B stands behind it and is dropped.
    EXPECT_EQ(CBlotaraApp::ToolkitFilter("A|*.a||B|*.b||"), "A|*.a");
    // Blanks around a pattern are trimmed, so " *.a " becomes "*.a".
    EXPECT_EQ(CBlotaraApp::ToolkitFilter("A| *.a "), "A|*.a");
    EXPECT_EQ(CBlotaraApp::ToolkitFilter(""), "");
}

TEST_F(FileCommands, OpenPrintSetupAboutAndExitAnswerTheirMenuItems)
{
    const std::string path = gel("Lanes.gel");
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    app.DestroySplash();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);

    // Cancel opens nothing; a chosen gel opens in its frame.
    wxTEST_DIALOG(ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_FILE_OPEN)),
                  wxExpectModal<wxFileDialog>(wxString(), wxID_CANCEL));
    // The gel is already on disk at this point, so finding no document shows that Cancel stopped
    // the open, not that the file was absent.
    EXPECT_EQ(app.FindOpenDocument(path.c_str()), nullptr);
    wxTEST_DIALOG(ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_FILE_OPEN)),
                  wxExpectModal<wxFileDialog>(wxString::FromUTF8(path)));
    pump();
    EXPECT_NE(dynamic_cast<CBlotaraImageDoc*>(app.FindOpenDocument(path.c_str())), nullptr);
    // Opening a file through the prompt leaves the application's filter string as the full
    // built-in list.
    EXPECT_EQ(app.m_fileFilter, CBlotaraApp::kFileFilter);

    // Print Setup: the chosen printer becomes the program's; Cancel keeps it.
    wxTEST_DIALOG(ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_FILE_PRINT_SETUP)),
                  PrinterChoice("Lab Printer", wxID_OK));
    // Stops the test if no printer was stored, because the next lines dereference the optional.
    ASSERT_TRUE(blotara::GetSharedDevNames().has_value());
    EXPECT_EQ(*blotara::GetSharedDevNames(), "Lab Printer");
    EXPECT_EQ(blotara::GetSharedDevMode()->GetPaperId(), wxPAPER_A5);
    wxTEST_DIALOG(ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_FILE_PRINT_SETUP)),
                  PrinterChoice("Other", wxID_CANCEL));
    // The cancelled dialog had "Other" written into its data as well, so the old name shows that
    // the program takes the data over only after OK.
    EXPECT_EQ(*blotara::GetSharedDevNames(), "Lab Printer");

    wxTEST_DIALOG(ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_APP_ABOUT)),
                  wxExpectDismissableModal<wxDialog>(wxID_OK));
    ui::sendCommand(main, ui::wxIdOf(CBlotaraApp::ID_APP_EXIT));
    pump();
    // The exit command only has to start the closing; the events it posts are handled by the pump
    // before the flag is read.
    EXPECT_TRUE(app.IsClosing());
}

} // namespace
