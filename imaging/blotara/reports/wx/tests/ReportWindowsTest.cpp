// ReportWindowsTest.cpp -- a volume report shown as a tab of the main window: its cells in the grid,
// the frame fitted to it, the keys that scroll, opening it in the spreadsheet program and the close
// question.
#include <reportswx/CExcelFrame.h>
#include <reportswx/CExcelView.h>
#include <reports/CVolumeReport.h>
#include <reportswx/ExcelReportTemplate.h>
#include <reports/ReportFrameFit.h>
#include <reports/WorkbookOpener.h>

#include <sheet/Workbook.h>

#include <ui/GuiTest.h>
#include <ui/MDIFrame.h>
#include <ui/MessageBox.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/grid.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each spot the same area, average, maximum and bounds, so rows differ only in name, volume
// and the sum derived from it: volume 12.5 gives sum 112.5.
VBlob* blob(const std::string& name, double volume)
{
    auto* b = new VBlob(nullptr);
    b->name = name;
    b->volume = volume;
    b->sum = volume + 100;
    b->area = 12;
    b->average = 9.25;
    b->maxValue = 20;
    b->right = 5;
    b->bottom = 5;
    return b;
}

TEST(ReportFrameFit, TheFrameShrinksToTheReportAndNeverGrows)
{
    // Width is the smaller of report and frame; height is the report's plus 70, capped at the
    // frame's. So 200x100 in 600x400 gives 200x170, and 600x330 lands exactly on the cap, since
    // 330 + 70 = 400.
    const struct {
        CSize report, frame, fitted;
    } cases[] = {
        {{200, 100}, {600, 400}, {200, 170}}, {{900, 800}, {600, 400}, {600, 400}},
        {{200, 800}, {600, 400}, {200, 400}}, {{900, 300}, {600, 400}, {600, 370}},
        {{600, 330}, {600, 400}, {600, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::fitReportFrame(c.report, c.frame), c.fitted) << c.report.cx << "x" << c.report.cy;
}

// Gives each test its own main window, report documents and folders, and replaces the program that
// would open a workbook with a recorder. The reports are reached through process-wide hooks, so
// whatever SetUp installs there TearDown has to take out again.
class ReportWindows : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The tmp folder has to exist before a report is exported, and a test later checks that it
        // is empty; is_empty would throw on a missing folder.
        fs::create_directories(root / "tmp");
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        m_oldOpener = reports::setWorkbookOpener([this](const fs::path& xlsx) {
            opened.push_back(xlsx);
            return true;
        });
        main = new CMDIFrameWnd(nullptr, wxID_ANY, "Blotara", wxPoint(0, 0), wxSize(720, 420));
        wxTheApp->SetTopWindow(main);
        main->Show();
        pump();
        // Built after the main window, which it takes as parent, and then registered as a raw
        // pointer while the fixture keeps ownership.
        documents = std::make_unique<reports::ExcelReportTemplate>(main);
        reports::setReportDocuments(documents.get());
    }
    void TearDown() override
    {
        // Order matters: the global pointer goes first, so nothing can reach the documents while
        // they are torn down. The windows close next, and only then is the template that holds
        // their documents destroyed.
        reports::setReportDocuments(nullptr);
        reports::setWorkbookOpener(m_oldOpener);
        GuiTest::TearDown();
        documents.reset();
        ::unsetenv("XDG_CACHE_HOME");
        ::unsetenv("TMPDIR");
    }
    // Needs a document with at least one view, since front() on an empty list is undefined; a
    // first view of another class gives null.
    CExcelView* viewOf(CExcelDoc* doc) { return dynamic_cast<CExcelView*>(doc->GetViews().front()); }
    // Relies on the template listing its documents in the order they were made, so the last one is
    // the newest export.
    CExcelDoc* lastDocument()
    {
        const auto docs = documents->GetTemplate().GetDocuments();
        return docs.empty() ? nullptr : dynamic_cast<CExcelDoc*>(docs.back());
    }

    testkit::TempRoot root;
    CMDIFrameWnd* main = nullptr;
    std::unique_ptr<reports::ExcelReportTemplate> documents;
    std::vector<fs::path> opened;

private:
    reports::WorkbookOpener m_oldOpener;
};

TEST_F(ReportWindows, AVolumeReportShowsItsCellsReadOnlyInATab)
{
    VBlobList list;
    for (int i = 1; i <= 40; ++i)
        list.add(blob("lane " + std::to_string(i), 1000.0 / i));
    CVolumeReport report(&list);
    ASSERT_TRUE(report.Export());
    pump();
    EXPECT_TRUE(messages.empty());
    CExcelDoc* doc = lastDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Volume Report #1");
    EXPECT_TRUE(fs::is_empty(root / "tmp")) << "the text file is gone";
    CExcelView* view = viewOf(doc);
    ASSERT_NE(view, nullptr);
    wxGrid* grid = view->GetGrid();
    ASSERT_NE(grid, nullptr);
    // Row 0 holds the column titles, so 40 spots make 41 rows and "lane 1" is found in row 1.
    EXPECT_EQ(grid->GetNumberRows(), 41);
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_EQ(grid->GetCellValue(1, 0), "lane 1");
    EXPECT_EQ(doc->GetItem()->GetPosition().TopLeft(), CPoint(5, 5));
    EXPECT_EQ(grid->GetPosition(), wxPoint(5 + CExcelView::kTrackerBand, 5 + CExcelView::kTrackerBand))
        << "inside the tracker's frame";
    EXPECT_EQ(main->MDIGetActive(), view->GetParentFrame()->GetFrameWindow());

    // Forty rows do not fit: Page Down, Right and End scroll down, Left and Home back up.
    int x = 0, y = 0;
    // Reads the first visible row in scroll units. It writes the shared x and y, so every call
    // refreshes the column as well.
    const auto top = [&] {
        grid->GetViewStart(&x, &y);
        return y;
    };
    EXPECT_EQ(top(), 0);
    view->OnKeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(top(), 1);
    view->OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(top(), 0);
    view->OnKeyDown(VK_NEXT, 1, 0);
    // Kept as the yardstick for End, which has to go further down than a single page.
    const int page = top();
    EXPECT_GT(page, 1);
    view->OnKeyDown(VK_PRIOR, 1, 0);
    EXPECT_EQ(top(), 0);
    view->OnKeyDown(VK_END, 1, 0);
    EXPECT_GT(top(), page);
    // The view still stands where End left it, so an unhandled key must leave it beyond the first
    // page.
    view->OnKeyDown('A', 1, 0);
    EXPECT_GT(top(), page) << "other keys do nothing";
    view->OnKeyDown(VK_HOME, 1, 0);
    EXPECT_EQ(top(), 0);

    // The columns and rows go on past the window's edges: the view's bars say so and scroll.
    pump();
    ASSERT_TRUE(view->IsScrollBarShown(SB_HORZ));
    ASSERT_TRUE(view->IsScrollBarShown(SB_VERT));
    view->OnHScroll(SB_RIGHT, 0, nullptr);
    grid->GetViewStart(&x, &y);
    EXPECT_GT(x, 0);
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), x);
    // The Windows scroll codes share their values between directions: SB_PAGERIGHT equals
    // SB_PAGEDOWN, and SB_LEFT below equals SB_TOP, so the vertical handler takes them as page
    // down and go to top.
    view->OnVScroll(SB_PAGERIGHT, 0, nullptr);
    EXPECT_GT(top(), 0);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), top());
    // Dragging the thumb to position 0 has to bring back the first column.
    view->OnHScroll(SB_THUMBTRACK, 0, nullptr);
    view->OnVScroll(SB_LEFT, 0, nullptr);
    grid->GetViewStart(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    pump();
    expectLegible(main);
    capture(main);
}

TEST_F(ReportWindows, DoubleClickOpensTheReportAndClosingAsksFirst)
{
    VBlobList list;
    list.add(blob("lane 1", 12.5));
    CVolumeReport report(&list);
    ASSERT_TRUE(report.Export());
    // The second export gives the number 2 in the title and leaves another document open, which
    // the counts at the end depend on.
    ASSERT_TRUE(report.Export());
    pump();
    CExcelDoc* doc = lastDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Volume Report #2");
    CExcelView* view = viewOf(doc);
    ASSERT_NE(view, nullptr);

    // The report taking the focus hides the Inspector.
    int hidden = 0;
    // The hider captures a local by reference, so the old one must be back before this test
    // returns.
    const auto oldHider = reports::setInspectorHider([&] { ++hidden; });
    view->GetGrid()->GetGridWindow()->SetFocus();
    pump();
    EXPECT_GT(hidden, 0);
    // Its activation also brings the main window back, shown.
    hidden = 0;
    main->Hide();
    view->OnActivateView(TRUE, view, nullptr);
    // Exactly one, because the handler was called directly and no events have been pumped since;
    // the focus change above may count more than once.
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(main->IsShown());
    pump();
    reports::setInspectorHider(oldHider);

    // A real click on the cells selects the report's object.
    EXPECT_EQ(view->GetSelection(), nullptr);
    click(view->GetGrid()->GetGridWindow(), wxPoint(20, 10));
    pump();
    EXPECT_EQ(view->GetSelection(), doc->GetItem());

    // The object starts at (5, 5), so (1, 1) misses it and also clears the selection made by the
    // click; (20, 20) below hits it.
    view->OnLButtonDblClk(0, CPoint(1, 1));
    EXPECT_EQ(view->GetSelection(), nullptr);
    EXPECT_TRUE(opened.empty()) << "outside the object nothing opens";
    view->OnLButtonDblClk(0, CPoint(20, 20));
    EXPECT_EQ(view->GetSelection(), doc->GetItem());
    ASSERT_EQ(opened.size(), 1u);
    // The workbook is named after the document's title and lies under the cache folder that SetUp
    // put in XDG_CACHE_HOME.
    EXPECT_EQ(opened[0], root / "cache" / "blotara" / "reports" / "Volume Report #2.xlsx");
    EXPECT_TRUE(fs::exists(opened[0]));

    // The user edits the sheet and saves it in the spreadsheet program: the grid shows the saved
    // cells within the view's next look at the file.
    sheet::Workbook edited;
    sheet::Worksheet& cells = edited.addWorksheet();
    // Sheet cells count from 1 and grid cells from 0: (1, 1) shows up at (0, 0) and (2, 2) at (1,
    // 1). The new workbook replaces the report entirely, so the grid has to shrink to 2 x 2 with
    // (0, 1) blank.
    cells.setCell(1, 1, std::string("Edited lane"));
    cells.setCell(2, 2, 99.5);
    ASSERT_TRUE(edited.saveAs(opened[0]));
    wxGrid* grid = view->GetGrid();
    // The view notices the file by itself, so the loop pumps events until the cell changes or ten
    // seconds pass; the check after it tells which happened.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (grid->GetCellValue(0, 0) != "Edited lane" && std::chrono::steady_clock::now() < deadline)
        pump(5);
    EXPECT_EQ(grid->GetCellValue(0, 0), "Edited lane");
    ASSERT_EQ(grid->GetNumberRows(), 2);
    ASSERT_EQ(grid->GetNumberCols(), 2);
    EXPECT_EQ(grid->GetCellValue(1, 1), "99.5");
    EXPECT_EQ(grid->GetCellValue(0, 1), "");
    EXPECT_TRUE(doc->IsModified());
    // The grid holds text, but the document's sheet must keep the number: std::get throws if the
    // cell is not a double.
    EXPECT_EQ(std::get<double>(doc->GetItem()->GetSheet().cell(2, 2)), 99.5);

    wxWindow* frame = view->GetParentFrame()->GetFrameWindow();
    // Cancel vetoes the close, so both documents stay. No, queued below, closes this one and
    // leaves the first export.
    answers = {IDCANCEL};
    EXPECT_FALSE(frame->Close());
    pump();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Data must be saved from Excel\n Activate Excel?");
    EXPECT_EQ(documents->GetDocumentCount(), 2);
    answers = {IDNO};
    EXPECT_TRUE(frame->Close());
    pump();
    EXPECT_EQ(documents->GetDocumentCount(), 1);
}

} // namespace
