// VolumeReportPrintTest.cpp -- the printed volume report in a PostScript file: the image page only
// with "Image and Results", then the volume header and the result table.
#include <reports/CVolumeReport.h>
#include <reportswx/VolumeReportPrint.h>

#include <display/ReportPrintDlg.h>
#include <display/SharedPrinterSetup.h>

#include <ui/GuiTest.h>

#include <testkit/TempRoot.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/prntbase.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class PrintVolumesToFile : public wxExpectModalBase<wxPrintDialogBase, PrintVolumesToFile> {
public:
    explicit PrintVolumesToFile(std::string path) : m_path(std::move(path)) { }

protected:
    int OnInvoked(wxPrintDialogBase* dialog) const override
    {
        wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        data.SetPrinterName("Printer R");
        data.SetPaperId(wxPAPER_A4);
        data.SetFilename(wxString::FromUTF8(m_path));
        data.SetPrintMode(wxPRINT_MODE_FILE);
        return wxID_OK;
    }

private:
    std::string m_path;
};

VBlob* volumeBlob(const std::string& name, double volume)
{
    auto* b = new VBlob(nullptr);
    b->name = name;
    b->volume = volume;
    b->area = 12;
    b->right = 5;
    b->bottom = 5;
    return b;
}

class VolumeReportPrint : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        blotara::ResetSharedPrinterSetup();
        m_saved.assign(GetVolumeReportOptions());
        main = new wxFrame(nullptr, wxID_ANY, "Blotara", wxPoint(20, 20));
        wxTheApp->SetTopWindow(main);
        main->Show();
        pump();
    }
    void TearDown() override
    {
        reports::setVolumeReportSource({});
        wxTheApp->SetTopWindow(nullptr);
        GuiTest::TearDown();
        blotara::ResetSharedPrinterSetup();
        SetVolumeReportOptions(m_saved);
    }

    testkit::TempRoot root;
    wxFrame* main = nullptr;

private:
    CVolumeReportOptions m_saved;
};

TEST_F(VolumeReportPrint, ResultsOnlyPrintsNoImagePage)
{
    VBlobList list;
    list.add(volumeBlob("lane 1", 1234.5));
    list.add(volumeBlob("lane 2", 99.25));
    for (const int resultsOnly : {0, 1}) {
        SCOPED_TRACE(resultsOnly ? "Results Only" : "Image and Results");
        CPreferences prefs;
        CVolumeReportOptions options;
        options.set(CVolumeReportOptions::ResultsOnly, resultsOnly);
        prefs.ExchangeVolumeReportOptions(options, 1);
        int imagePages = 0;
        reports::setVolumeReportSource([&] {
            reports::VolumeReportSource source;
            source.preferences = &prefs;
            source.title = "gel.tif";
            source.printImagePage = [&] { ++imagePages; };
            return source;
        });
        const fs::path ps = root / ("volumes" + std::to_string(resultsOnly) + ".ps");
        blotara::CReportPrintDlg dlg;
        int answer = 0;
        wxTEST_DIALOG(answer = dlg.SelectPrinter(), PrintVolumesToFile(ps.string()));
        ASSERT_EQ(answer, IDOK);
        CVolumeReport report(&list);
        report.Print(&dlg);
        pump();
        EXPECT_EQ(imagePages, resultsOnly ? 0 : 1);
        EXPECT_EQ(GetVolumeReportOptions().get(CVolumeReportOptions::ResultsOnly), resultsOnly)
            << "the window's options became the program's";
        std::ifstream in(ps);
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        for (const char* literal : {"(Volume Quantitation Report)", "(lane 1)", "(lane 2)"})
            EXPECT_NE(text.str().find(literal), std::string::npos) << literal;
    }
}

} // namespace
