// VolumeScenarioTest.cpp -- the program on a synthetic blot (background 400, twelve spots of 1000
// over 16 x 16 pixels) with one rectangle around the spots: the Spot Finder with the default
// template, Compute with Display and Print ticked, the spreadsheet report read by openpyxl against
// numpy, the printed report read by pdftotext, and the four volume panes as the program shows them
// against their reference pictures.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <inspector/CInspectorWnd.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MRect.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/QuantPreferences.h>
#include <quant/ReportOutput.h>
#include <quantwx/InspBackgroundCorrection.h>
#include <quantwx/InspSpotFinder.h>
#include <quantwx/InspVolumeReport.h>
#include <quantwx/InspVolumeReview.h>
#include <reports/CExcelDoc.h>
#include <reportswx/VolumeReportPrint.h>
#include <reports/WorkbookOpener.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/PrintDialogsToFiles.h>
#include <ui/Message.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 160, kHeight = 200;

bool isSpot(std::uint32_t x, std::uint32_t y)
{
    return x >= 20 && x < 140 && y >= 20 && y < 180 && (x - 20) % 45 < 16 && (y - 20) % 42 < 16;
}

class VolumeScenario : public ui::testing::GuiTest {
protected:
    void TearDown() override
    {
        quantPreferences().SaveVolumeDefaultTemplateFile("");
        reports::setWorkbookOpener({});
        GuiTest::TearDown();
    }
    /// The Inspector showing its pane, as the user sees it: compared with the reference
    /// volume_<name>.png and kept as VolumeScenario.<name>.png in the screenshots folder.
    void checkPicture(CMainFrame* main, const std::string& name)
    {
        SCOPED_TRACE(name);
        pump();
        const wxImage picture = capture(main->FrameInspector());
        fs::create_directories(screenshotFolder());
        picture.SaveFile(
            wxString::FromUTF8((fs::path(screenshotFolder()) / ("VolumeScenario." + name + ".png")).string()),
            wxBITMAP_TYPE_PNG);
        expectLegible(dynamic_cast<wxWindow*>(main->FrameInspector()->m_pCurrentPane));
        expectMatchesReference(picture, std::string(CORVEX_TEST_DATA) + "/volume_" + name + ".png");
    }

    testkit::TempRoot m_root;
};

const char* kBlotTemplate =
    "[VQ_parameters]\r\ntemplate=Blots\r\nBandFinding_Algorithm=Intesity Threshold\r\n"
    "Threshold=800.00\r\nMinArea=200\r\nSmooth_Width=3\r\nSmooth_Height=3\r\n"
    "Smooth_Ntimes=0\r\nBkground_Correction_Method=NONE\r\n";

TEST_F(VolumeScenario, SpotFinderReportsTwelveSpotsOnScreenAndPaper)
{
    geltest::Gel blot;
    blot.width = kWidth;
    blot.height = kHeight;
    blot.fileTag = 0; // the samples as they stand
    for (std::uint32_t y = 0; y < blot.height; ++y)
        for (std::uint32_t x = 0; x < blot.width; ++x)
            blot.samples.push_back(isSpot(x, y) ? 1000 : 400);
    const std::string path = (m_root / "blot.gel").string();
    geltest::write(path, blot);
    const fs::path tpv = m_root / "blots.tpv";
    std::ofstream(tpv, std::ios::binary) << kBlotTemplate;

    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(path));
    pump();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);
    main->SetSize(0, 0, 1000, 760);
    pump();
    ASSERT_NE(app.m_pReportTemplate, nullptr) << "the report documents are the application's";
    // The printed report's font is the main frame's record.
    CLogFont saved;
    main->GetPreferences()->LoadReportFont(saved);
    CLogFont bold = saved;
    bold.lfWeight = 700;
    main->GetPreferences()->SaveReportFont(bold);
    EXPECT_EQ(loadReportFont().lfWeight, 700);
    main->GetPreferences()->SaveReportFont(saved);
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    ASSERT_NE(manager, nullptr);
    // The rectangle drawn around the spots.
    {
        MFactory::ObjectArray drawn;
        auto rect = std::make_unique<MRect>(CPoint(6, 6), CPoint(154, 194));
        rect->setName("Blot");
        drawn.push_back(std::move(rect));
        manager->addObjects(drawn, 0);
    }
    quantPreferences().SaveVolumeDefaultTemplateFile(tpv.string());

    // Spot Finder with the default template; the rectangle chosen, Display and Print ticked.
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_SPOT_FINDER)));
    pump();
    auto* finder = dynamic_cast<InspSpotFinder*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspSpotFinder)));
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->TemplateCaption(), "blots.tpv");
    wxListBox* objects = finder->Objects();
    ASSERT_NE(objects->FindString("RECT-Blot"), wxNOT_FOUND);
    objects->SetSelection(objects->FindString("RECT-Blot"));
    finder->OnObjectsSelChange();
    dynamic_cast<wxCheckBox*>(finder->GetDlgItem(InspSpotFinder::IDC_DISPLAY))->SetValue(true);
    dynamic_cast<wxCheckBox*>(finder->GetDlgItem(InspSpotFinder::IDC_PRINT))->SetValue(true);
    checkPicture(main, "spot_finder");

    std::vector<fs::path> printed;
    {
        ui::testing::PrintDialogsToFiles answers(m_root.path());
        finder->OnCompute();
        pump();
        printed = answers.files;
        EXPECT_TRUE(answers.others.empty()) << answers.others.front();
    }
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Twelve regions, top to bottom, each a spot's square.
    std::vector<MDrawObject*> regions;
    for (const auto& object : manager->getObjectList())
        if (object->getType() == 1012)
            regions.push_back(object.get());
    ASSERT_EQ(regions.size(), 12u);
    int lastTop = -1;
    std::ofstream extents(m_root / "regions.txt");
    for (MDrawObject* region : regions) {
        EXPECT_GE(region->getTop(), lastTop) << region->getName();
        lastTop = region->getTop();
        extents << MDrawObject::makeObjectKey(region) << '\t' << region->getLeft() << '\t' << region->getTop()
                << '\t' << region->getLeft() + region->getWidth() << '\t'
                << region->getTop() + region->getHeight() << '\n';
    }
    extents.close();

    // Display opened one spreadsheet report, the active tab, with the Inspector put out of its way;
    // its cells as the spreadsheet program receives them.
    ASSERT_EQ(app.m_pReportTemplate->GetDocuments().size(), 1u);
    auto* report = dynamic_cast<CExcelDoc*>(app.m_pReportTemplate->GetDocuments().front());
    ASSERT_TRUE(report && report->GetItem());
    EXPECT_EQ(report->GetTitle(), "Volume Report #1");
    ASSERT_NE(main->MDIGetActive(), nullptr);
    EXPECT_EQ(main->MDIGetActive()->GetActiveDocument(), report);
    EXPECT_FALSE(main->FrameInspector()->IsShown()) << "the report tab hides the Inspector";
    fs::path xlsx;
    reports::setWorkbookOpener([&](const fs::path& book) {
        xlsx = m_root / "report.xlsx";
        fs::copy_file(book, xlsx);
        return true;
    });
    std::string error;
    ASSERT_TRUE(report->GetItem()->OpenInServer(&error)) << error;
    ASSERT_FALSE(xlsx.empty());

    // openpyxl reads the workbook; numpy sums the gel's samples inside each region's covered
    // pixels (right and bottom edges excluded); no background.
    const std::string check = R"(
import sys, numpy as np, openpyxl
from PIL import Image
book, gel, regions = sys.argv[1:4]
pixels = np.asarray(Image.open(gel), dtype=np.float64)
ws = openpyxl.load_workbook(book).active
rows = list(ws.iter_rows(values_only=True))
header = [str(c).strip() if c is not None else "" for c in rows[0]]
volume = header.index("Volume")
got = {str(r[0]).strip(): r[volume] for r in rows[1:] if r and r[0]}
expected = [line.split("\t") for line in open(regions).read().splitlines()]
bad = 0
for key, l, t, r, b in expected:
    want = pixels[int(t):int(b), int(l):int(r)].sum()
    have = got.get(key.strip())
    ok = isinstance(have, (int, float)) and abs(have - want) <= 0.01
    bad += not ok
    print(key, have, want, "equal" if ok else "DIFFERENT")
print("rows", len(got), "bad", bad)
)";
    std::ofstream(m_root / "check.py") << check;
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (m_root / "check.py").string() + " " +
                                   xlsx.string() + " " + path + " " + (m_root / "regions.txt").string() +
                                   " 2>&1",
                               &out),
              0)
        << out;
    EXPECT_NE(out.find("rows 12 bad 0\n"), std::string::npos) << out;

    // The printed report: the image page, then the header and the table.
    ASSERT_EQ(printed.size(), 1u) << "one file: the image page and the results";
    std::string text;
    for (const fs::path& ps : printed) {
        ASSERT_TRUE(fs::exists(ps)) << ps;
        const fs::path pdf = fs::path(ps).replace_extension(".pdf");
        std::string page;
        ASSERT_EQ(testkit::runTool("ps2pdf '" + ps.string() + "' '" + pdf.string() +
                                       "' && pdftotext -layout '" + pdf.string() + "' -",
                                   &page),
                  0);
        text += page;
    }
    EXPECT_NE(text.find("Volume Quantitation Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Analysis Results"), std::string::npos) << text;
    // Each region's key on a line of the table, in the order of the report (ghostscript writes
    // the key's hyphen as a minus sign).
    for (std::size_t minus = text.find("\u2212"); minus != std::string::npos; minus = text.find("\u2212"))
        text.replace(minus, std::string("\u2212").size(), "-");
    std::size_t at = text.find("Analysis Results");
    for (MDrawObject* region : regions) {
        const std::regex key("REGN-\\s*" + region->getName() + "\\s");
        std::smatch found;
        const std::string rest = at == std::string::npos ? std::string() : text.substr(at);
        ASSERT_TRUE(std::regex_search(rest, found, key)) << region->getName() << " in\n" << text;
        at += static_cast<std::size_t>(found.position(0)) + 1;
    }

    // The four volume panes as the program shows them.
    manager->resetSelection();
    manager->extendSelectionByName(regions.front()->getName());
    pump();
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REVIEW)));
    ASSERT_NE(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReview)), nullptr);
    checkPicture(main, "review");
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REPORT)));
    ASSERT_NE(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)), nullptr);
    checkPicture(main, "report");
    EXPECT_TRUE(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_BACKGROUND_CORRECTION)));
    ASSERT_NE(main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspBackgroundCorrection)), nullptr);
    checkPicture(main, "background_correction");
    EXPECT_TRUE(messages.empty()) << messages.front();

    // No to the image's unsaved objects and to the report's question: both go with the program.
    answers = {IDNO, IDNO};
    main->Close(true);
    pump();
}

} // namespace
