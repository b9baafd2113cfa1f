// ReportPrintTest.cpp -- the report print job: printer selection shared with image printing, the
// "Print" box, cancelling, and pages sent to a PostScript file read back by ghostscript.
#include <display/DispXContainer.h>
#include <display/DispXMgr.h>
#include <display/PrintAbortDlg.h>
#include <display/ReportPrintDlg.h>
#include <display/ReportPrinterDC.h>
#include <display/SharedPrinterSetup.h>

#include "PrintedPage.h"
#include "TestDoc.h"

#include <ui/DocTemplate.h>
#include <ui/MDIFrame.h>

#include <ui/Frame.h>
#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/prntbase.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace blotara {
namespace {

namespace fs = std::filesystem;
using fixtures::pageCount;

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Text of a PostScript file as ghostscript reads it; it writes hyphens as minus signs.
std::string psText(const std::string& path)
{
    const std::string raw = run("ps2ascii '" + path + "'");
    const std::string minus = "\xe2\x88\x92";
    std::string text;
    for (std::size_t at = 0; at < raw.size();) {
        if (raw.compare(at, minus.size(), minus) == 0) {
            text += '-';
            at += minus.size();
        } else {
            text += raw[at++];
        }
    }
    return text;
}

// The text of one page, read by poppler from the PDF ghostscript makes of the file.
std::string pdfPageText(const std::string& path, int page)
{
    const std::string pdf = path + ".pdf";
    if (!std::filesystem::exists(pdf) && std::system(("ps2pdf '" + path + "' '" + pdf + "'").c_str()) != 0)
        return {};
    const std::string n = std::to_string(page);
    return run("pdftotext -f " + n + " -l " + n + " '" + pdf + "' -");
}

// The value of the first "%%<key>: " line of a PostScript file.
std::string dscField(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    const std::string prefix = "%%" + key + ": ";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return {};
}

// Answers the report's print dialog as a user who chose a printer, a paper and (as the tests
// do) printing to a file; an empty path and printer is OK without printer data. The toolkit shows
// its own dialog behind the print dialog object, so the answer is for any print dialog.
class PrintDialogAnswer : public wxExpectModalBase<wxPrintDialogBase, PrintDialogAnswer> {
public:
    /// `offered` receives the paper the dialog was opened with.
    PrintDialogAnswer(std::string printer, std::string path, wxPaperSize paper = wxPAPER_A4,
                      int answer = wxID_OK, wxPaperSize* offered = nullptr)
        : m_printer(std::move(printer)), m_path(std::move(path)), m_paper(paper), m_answer(answer),
          m_offered(offered)
    { }

protected:
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        if (m_offered)
            *m_offered = data.GetPaperId();
        data.SetPrinterName(wxString::FromUTF8(m_printer));
        data.SetPaperId(m_paper);
        if (!m_path.empty()) {
            data.SetFilename(wxString::FromUTF8(m_path));
            data.SetPrintMode(wxPRINT_MODE_FILE);
        }
        return m_answer;
    }

private:
    std::string m_printer;
    std::string m_path;
    wxPaperSize m_paper;
    int m_answer;
    wxPaperSize* m_offered;
};

class ReportPrint : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ResetSharedPrinterSetup();
        main = new wxFrame(nullptr, wxID_ANY, "Blotara");
        wxTheApp->SetTopWindow(main);
        main->SetClientSize(300, 200);
        main->Show();
        folder = fs::path(::testing::TempDir()) / "report_print";
        fs::remove_all(folder);
        fs::create_directories(folder);
        pump();
    }
    void TearDown() override
    {
        wxTheApp->SetTopWindow(nullptr);
        GuiTest::TearDown();
        docs.clear();
        ResetSharedPrinterSetup();
    }
    // A dialog on which a printer was chosen that prints to `path`.
    std::unique_ptr<CReportPrintDlg> select(const std::string& path, const std::string& printer = "Printer R",
                                            wxPaperSize paper = wxPAPER_A4)
    {
        auto dlg = std::make_unique<CReportPrintDlg>();
        int answer = IDCANCEL;
        wxTEST_DIALOG(answer = dlg->SelectPrinter(), PrintDialogAnswer(printer, path, paper));
        EXPECT_EQ(answer, IDOK);
        return dlg;
    }
    static std::string pageText(const CReportPrinterDC& dc)
    {
        auto* label = dynamic_cast<wxStaticText*>(dc.GetAbortDialog()->GetDlgItem(IDC_PRINT_PAGE));
        return label ? label->GetLabel().utf8_string() : std::string();
    }

    wxFrame* main = nullptr;
    fs::path folder;
    std::vector<std::unique_ptr<fixtures::TestDoc>> docs;
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(DispXMgr), RUNTIME_CLASS(DispXContainer)};
};

TEST_F(ReportPrint, TwoPagesReachTheFileInOrderUnderTheCutTitle)
{
    const std::string path = (folder / "report.ps").string();
    auto dlg = select(path);
    ASSERT_NE(dlg->m_pDevNames, nullptr);
    EXPECT_EQ(*dlg->m_pDevNames, "Printer R");
    EXPECT_EQ(GetSharedDevNames().value_or(""), "Printer R");

    CReportPrinterDC dc(dlg.get());
    const std::string title = "Volume report of gel 0123456789 ABCDEFGH"; // 40 characters
    ASSERT_EQ(title.size(), 40u);
    ASSERT_EQ(dc.BeginReport(title), 1);
    EXPECT_EQ(dc.GetDocName(), title.substr(0, 31));
    ASSERT_NE(dc.GetAbortDialog(), nullptr);
    EXPECT_EQ(GetReportAbortWindow(), dc.GetAbortDialog());
    EXPECT_TRUE(dc.GetAbortDialog()->IsShown());
    EXPECT_FALSE(main->IsEnabled());

    const int lineHeight = dc.GetDeviceCaps(LOGPIXELSY) / 4;
    CFont font;
    font.CreatePointFont(120, "Arial", dc.GetDeviceCaps(LOGPIXELSY));
    dc.SelectObject(&font);
    EXPECT_EQ(dc.BeginReportPage(), 1);
    EXPECT_EQ(pageText(dc), "Page 1");
    dc.TextOut(dc.GetDeviceCaps(LOGPIXELSX), lineHeight * 4, "First page of the report");
    dc.EndReportPage();
    EXPECT_EQ(dc.BeginReportPage(), 2);
    EXPECT_EQ(pageText(dc), "Page 2");
    dc.TextOut(dc.GetDeviceCaps(LOGPIXELSX), lineHeight * 4, "Second page follows");
    dc.EndReportPage();
    pump();
    capture(dc.GetAbortDialog());
    expectLegible(dc.GetAbortDialog());
    // Nothing reaches the file before the report ends.
    EXPECT_FALSE(fs::exists(path));

    EXPECT_TRUE(dc.EndReport());
    EXPECT_TRUE(main->IsEnabled());
    EXPECT_EQ(dc.GetAbortDialog(), nullptr);
    EXPECT_EQ(GetReportAbortWindow(), nullptr);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(fs::exists(path + ".part"));
    EXPECT_EQ(pageCount(path), 2);
    const std::string text = psText(path);
    const auto first = text.find("First page of the report");
    const auto second = text.find("Second page follows");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
    // Each text on its own page.
    const std::string page1 = pdfPageText(path, 1);
    const std::string page2 = pdfPageText(path, 2);
    EXPECT_NE(page1.find("First page of the report"), std::string::npos) << page1;
    EXPECT_EQ(page1.find("Second page"), std::string::npos) << page1;
    EXPECT_NE(page2.find("Second page follows"), std::string::npos) << page2;
}

TEST_F(ReportPrint, CancelInThePrintBoxPrintsNothing)
{
    enum class Way { Escape, Button };
    for (const Way way : {Way::Escape, Way::Button}) {
        SCOPED_TRACE(way == Way::Escape ? "Escape" : "Cancel button");
        const std::string path = (folder / "cancelled.ps").string();
        auto dlg = select(path);
        CReportPrinterDC dc(dlg.get());
        ASSERT_EQ(dc.BeginReport("Cancelled report"), 1);
        EXPECT_EQ(dc.BeginReportPage(), 1);
        dc.TextOut(100, 100, "page one");
        dc.FocusAbortDialog();
        pump();
        CPrintAbortDlg* box = dc.GetAbortDialog();
        if (way == Way::Escape)
            key(WXK_ESCAPE);
        else
            click(box->GetDlgItem(IDOK), wxPoint(10, 5));
        dc.EndReportPage();
        EXPECT_EQ(GetReportUserAbort(), 1);
        EXPECT_EQ(ReportAbortProc(&dc, 0), 0);
        // The box stays until the report code ends the job; the report goes on with its pages.
        EXPECT_TRUE(box->IsShown());
        capture(box);
        EXPECT_EQ(dc.BeginReportPage(), 2);
        dc.EndReportPage();
        EXPECT_FALSE(main->IsEnabled());
        EXPECT_FALSE(dc.EndReport());
        EXPECT_TRUE(main->IsEnabled());
        EXPECT_EQ(GetReportAbortWindow(), nullptr);
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(fs::exists(path + ".part"));
        pump();
    }
}

TEST_F(ReportPrint, OkWithoutPrinterDataCountsAsCancel)
{
    const wxPrintData before;
    const std::string name = "Printer A";
    SetSharedPrinterSetup(&before, &name);
    struct Case {
        const char* name;
        int answer;
    } cases[] = {{"OK without a printer", wxID_OK}, {"Cancel", wxID_CANCEL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CReportPrintDlg dlg;
        int answer = IDOK;
        wxTEST_DIALOG(answer = dlg.SelectPrinter(), PrintDialogAnswer("", "", wxPAPER_A5, c.answer));
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(dlg.m_pDevMode, nullptr);
        EXPECT_EQ(dlg.m_pDevNames, nullptr);
        EXPECT_EQ(GetSharedDevNames().value_or(""), "Printer A");
        EXPECT_NE(GetSharedDevMode()->GetPaperId(), wxPAPER_A5);
        // No printer context can be made for it: the job does not open.
        CReportPrinterDC dc(&dlg);
        EXPECT_EQ(dc.BeginReport("Nothing"), 0);
        EXPECT_EQ(dc.GetAbortDialog(), nullptr);
        EXPECT_EQ(dc.BeginReportPage(), -1);
        EXPECT_TRUE(main->IsEnabled());
        EXPECT_FALSE(dc.EndReport());
    }
}

TEST_F(ReportPrint, PrinterChosenForAReportIsUsedNextByImagePrinting)
{
    const std::string report = (folder / "report.ps").string();
    auto dlg = select(report, "Printer B", wxPAPER_A5);
    EXPECT_EQ(GetSharedDevMode()->GetPaperId(), wxPAPER_A5);

    docs.push_back(std::make_unique<fixtures::TestDoc>(96, 64, 1, 96));
    docs.back()->SetTitle("gel");
    // The image's frame as the program makes it: a tab of the main window.
    auto* tabs = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxDefaultSize);
    tabs->SetClientSize(300, 230);
    tabs->Show();
    pump();
    auto* mgr = dynamic_cast<DispXMgr*>(docTemplate.CreateNewFrame(docs.back().get(), nullptr, tabs));
    ASSERT_NE(mgr, nullptr);
    docTemplate.InitialUpdateFrame(mgr, docs.back().get(), TRUE);
    pump();
    auto* view = dynamic_cast<DispXContainer*>(mgr->GetOverlayView());
    ASSERT_NE(view, nullptr);
    view->m_plainPrint = 0; // the image page of a report
    const std::string image = (folder / "image.ps").string();
    ASSERT_TRUE(view->PrintToFile(image));
    EXPECT_EQ(dscField(image, "DocumentPaperSizes"), "A5");

    // The report's pages are laid out on that paper: 148 mm wide.
    CReportPrinterDC dc(dlg.get());
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES) * 25.4 / dc.GetDeviceCaps(LOGPIXELSX), 148.0, 1.0);

    // And the other way round: a paper chosen for image printing is what the report dialog offers.
    wxPrintData letter;
    letter.SetPaperId(wxPAPER_LETTER);
    const std::string printer = "Printer C";
    SetSharedPrinterSetup(&letter, &printer);
    CReportPrintDlg next;
    wxPaperSize offered = wxPAPER_NONE;
    wxTEST_DIALOG(next.SelectPrinter(),
                  PrintDialogAnswer("Printer C", report, wxPAPER_LETTER, wxID_OK, &offered));
    EXPECT_EQ(offered, wxPAPER_LETTER);
}

} // namespace
} // namespace blotara
