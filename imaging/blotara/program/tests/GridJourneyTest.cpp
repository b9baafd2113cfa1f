// GridJourneyTest.cpp -- a grid drawn as a user draws one: Draw > Grid, its cells typed into
// "Define Grid Cells" and OK clicked, a drag over the gel's bands; the Object Manager lists the
// grid and the volume report lists every cell; over the selected grid the cursor offers to move a
// vertex or a line.
#include "BlotaraJourney.h"

#include <drawobj/DOMDoc.h>
#include <drawobj/MGrid.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MToolMgr.h>
#include <drawobj/ToolView.h>
#include <quantwx/CDefineGridCellsDlg.h>
#include <shellwx/CBlotaraImageView.h>

#include <inspector/CInspectorWnd.h>
#include <quantwx/InspVolumeReport.h>
#include <reports/CExcelDoc.h>
#include <shellwx/CBlotaraApp.h>
#include <testkit/ToolRunner.h>
#include <ui/DocTemplate.h>
#include <ui/PrintDialogsToFiles.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using M = CBlotaraImageMDI;
constexpr int kGridType = 1008;

class GridJourney : public BlotaraJourney {
protected:
    /// Draw > Grid with `rows` and `columns` typed into the dialog and OK clicked.
    void chooseGrid(const char* rows, const char* columns)
    {
        bool chosen = false;
        ASSERT_TRUE(whileModal<CDefineGridCellsDlg>(
            [&] { chosen = chooseFromMenu(M::ID_GRID); },
            [&](CDefineGridCellsDlg* dialog) {
                for (const auto& [id, text] :
                     {std::pair{IDC_GRID_ROWS, rows}, std::pair{IDC_GRID_COLUMNS, columns}}) {
                    auto* edit = dynamic_cast<wxTextCtrl*>(dialog->GetDlgItem(id));
                    ASSERT_NE(edit, nullptr);
                    edit->SetFocus();
                    edit->SelectAll();
                    pump();
                    type(text);
                    pump();
                }
                wxWindow* ok = dialog->GetDlgItem(IDOK);
                ASSERT_NE(ok, nullptr);
                click(ok, {ok->GetSize().x / 2, ok->GetSize().y / 2});
                pump();
            }));
        EXPECT_TRUE(chosen);
    }

    /// The cells of a grid as a report lists them ("R1C1", "R2C1", ...): every object selected and
    /// reported, shown as a spreadsheet report or else printed to PostScript files.
    std::vector<std::string> reportedCells(CBlotaraImageMDI* frame, bool print)
    {
        std::vector<std::string> cells;
        EXPECT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
        EXPECT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
        EXPECT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
        CMainFrame* main = program.app()->GetMainFrame();
        auto* pane = dynamic_cast<InspVolumeReport*>(
            main->FrameInspector()->FindPane(frame->ActiveObjectManager(), RUNTIME_CLASS(InspVolumeReport)));
        if (pane == nullptr) {
            ADD_FAILURE() << "no Volume Report pane";
            return cells;
        }
        pane->DisplayBox()->SetValue(!print);
        pane->OnDisplayCheck();
        pane->PrintBox()->SetValue(print);
        pane->OnPrintCheck();
        const std::regex cell("R[0-9]+C[0-9]+");
        const auto collect = [&](const std::string& text) {
            for (auto it = std::sregex_iterator(text.begin(), text.end(), cell); it != std::sregex_iterator();
                 ++it)
                cells.push_back(it->str());
        };
        if (print) {
            const fs::path folder = m_root / ("print" + std::to_string(++m_prints));
            fs::create_directories(folder);
            std::vector<fs::path> printed;
            {
                ui::testing::PrintDialogsToFiles answers(folder);
                EXPECT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
                pump();
                printed = answers.files;
            }
            std::string text;
            for (const fs::path& ps : printed) {
                std::string page;
                EXPECT_EQ(testkit::runTool("ps2ascii '" + ps.string() + "'", &page), 0);
                text += page;
            }
            const std::size_t table = text.find("Analysis Results");
            EXPECT_NE(table, std::string::npos) << text;
            collect(table == std::string::npos ? std::string() : text.substr(table));
        } else {
            const auto before = program.app()->m_pReportTemplate->GetDocuments();
            EXPECT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
            pump();
            const auto after = program.app()->m_pReportTemplate->GetDocuments();
            auto* report =
                after.size() == before.size() + 1 ? dynamic_cast<CExcelDoc*>(after.back()) : nullptr;
            if (report == nullptr || report->GetItem() == nullptr) {
                ADD_FAILURE() << "no spreadsheet report";
                return cells;
            }
            // Row by row: the cell names are the only texts that name a row and a column.
            for (const auto& [at, value] : report->GetItem()->GetSheet().cells())
                if (const auto* text = std::get_if<std::string>(&value))
                    collect(*text);
        }
        main->MDIActivate(frame);
        pump();
        return cells;
    }

    int m_prints = 0;
};

TEST_F(GridJourney, AnEightByTwelveGridMakesNinetySixCells)
{
    auto* frame = startOn(copyGel());
    ASSERT_NE(frame, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();

    chooseGrid("8", "12");
    EXPECT_EQ(MGrid::defaultRows(), 8);
    EXPECT_EQ(MGrid::defaultColumns(), 12);
    EXPECT_EQ(frame->m_nCurrentMode, M::ID_GRID);
    drag(canvas, at(canvas, 20, 20), at(canvas, 300, 220));
    pump();
    const std::vector<MDrawObject*> grids = objectsOfType(manager, kGridType);
    ASSERT_EQ(grids.size(), 1u) << "the drag made a grid";
    const auto* grid = dynamic_cast<const MGrid*>(grids.front());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getRows(), 8);
    EXPECT_EQ(grid->getColumns(), 12);

    // Selected and reported in print: every cell has its line.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
    ASSERT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
    ASSERT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
    CMainFrame* main = program.app()->GetMainFrame();
    auto* report = dynamic_cast<InspVolumeReport*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->Objects()->GetCount(), 1u) << "the pane lists the grid";
    report->PrintBox()->SetValue(true);
    report->OnPrintCheck();
    std::vector<fs::path> printed;
    {
        ui::testing::PrintDialogsToFiles answers(m_root.path());
        ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
        pump();
        printed = answers.files;
    }
    std::string text;
    for (const fs::path& ps : printed) {
        std::string page;
        ASSERT_EQ(testkit::runTool("ps2ascii '" + ps.string() + "'", &page), 0);
        text += page;
    }
    int listed = 0;
    for (int row = 1; row <= 8; ++row)
        for (int column = 1; column <= 12; ++column)
            listed += text.find("R" + std::to_string(row) + "C" + std::to_string(column) + " ") !=
                      std::string::npos;
    EXPECT_EQ(listed, 96) << text;
}

TEST_F(GridJourney, OverTheSelectedGridTheCursorMovesVerticesAndLines)
{
    auto* frame = startOn(copyGel());
    ASSERT_NE(frame, nullptr);
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    CBlotaraImageView* view = frame->ActiveImageView();
    blotara::DispXCanvas* canvas = view->GetCanvas();
    chooseGrid("2", "2");
    drag(canvas, at(canvas, 40, 40), at(canvas, 280, 200));
    pump();
    const std::vector<MDrawObject*> grids = objectsOfType(manager, kGridType);
    ASSERT_EQ(grids.size(), 1u) << "the drag made a grid";
    const auto* grid = dynamic_cast<const MGrid*>(grids.front());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_SELECT));
    ASSERT_TRUE(chooseFromMenu(M::ID_SELECT_ALL));
    ASSERT_EQ(manager->getSelectedObjects().size(), 1u);

    // The middle column line: its middle vertex, where the middle row line crosses it, and a
    // point halfway to its top vertex.
    ASSERT_EQ(grid->columnLines().size(), 3u);
    MPolyline& column = *grid->columnLines()[1];
    MPolyline& left = *grid->columnLines()[0];
    ASSERT_EQ(column.getPoints().size(), 3u);
    ASSERT_EQ(left.getPoints().size(), 3u);
    const CPoint top = column.localToImage(*column.getPoints()[0]);
    const CPoint middle = column.localToImage(*column.getPoints()[1]);
    const CPoint between((top.x + middle.x) / 2, (top.y + middle.y) / 2);
    const CPoint inCell((left.localToImage(*left.getPoints()[1]).x + middle.x) / 2, between.y);

    DOMDoc* target = view->GetTargetDocument();
    ASSERT_NE(target, nullptr);
    MToolMgr* tools = target->getToolManager();
    ASSERT_NE(tools, nullptr);
    wxUIActionSimulator hand;
    const struct {
        const char* what;
        CPoint at;
        ToolCursor cursor;
    } cases[] = {
        {"a vertex", middle, ToolCursor::named("MOVEPOINT")},
        {"a line between vertices", between, ToolCursor::named("MOVEGVLINE")},
        {"inside a cell", inCell, {ToolCursor::SizeAll, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hand.MouseMove(canvas->ClientToScreen(at(canvas, c.at.x, c.at.y)));
        pump();
        EXPECT_EQ(tools->getCursor(), c.cursor);
    }

    // The owner the image view gives the tool manager sees a move the window system holds for
    // the canvas, so the grid's rule can give way to it; once handled, it waits no longer.
    auto* owner = dynamic_cast<ToolView*>(manager->getView());
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(owner->mouseMovesPending()) << "a repaint or a timer is no move";
    movePointer(canvas, at(canvas, middle.x, middle.y + 20));
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = owner->mouseMovesPending();
        if (!seen)
            wxMilliSleep(10);
    }
    EXPECT_TRUE(seen);
    pump();
    EXPECT_FALSE(owner->mouseMovesPending());
}

} // namespace

namespace {

// With Grid-Column Major ticked (as it starts), a grid's cells come out column by column in every
// report: shown or printed, before and after a print, and after the image was closed and reopened.
TEST_F(GridJourney, AGridsCellsKeepTheGridColumnOrderInEveryReport)
{
    const std::string path = copyGel();
    auto* frame = startOn(path);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(program.app()->GetMainFrame()->GetPreferences()->LoadUseGridColumn(), 1);
    chooseGrid("2", "3");
    blotara::DispXCanvas* canvas = frame->ActiveImageView()->GetCanvas();
    drag(canvas, at(canvas, 20, 20), at(canvas, 200, 120));
    pump();
    ASSERT_EQ(objectsOfType(frame->ActiveObjectManager(), kGridType).size(), 1u);

    // With the grid tool still active, Object > Object Manager... from the menu opens the pane:
    // the drag left no mouse capture behind that would keep the menu's click from the program.
    EXPECT_EQ(frame->m_nCurrentMode, M::ID_GRID);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_MANAGER));
    pump();
    CInspectorWnd* inspector = program.app()->GetMainFrame()->FrameInspector();
    EXPECT_TRUE(inspector->IsShown());
    EXPECT_NE(inspector->FindPane(frame->ActiveObjectManager(), CRuntimeClass::FromName("InspObjectMgr")),
              nullptr);

    const std::vector<std::string> columnMajor{"R1C1", "R2C1", "R1C2", "R2C2", "R1C3", "R2C3"};
    EXPECT_EQ(reportedCells(frame, false), columnMajor) << "the first report, shown";
    EXPECT_EQ(reportedCells(frame, true), columnMajor) << "printed";
    EXPECT_EQ(reportedCells(frame, false), columnMajor) << "shown after the print";

    answers = {IDYES, IDYES, IDNO, IDNO};
    ASSERT_TRUE(chooseFromMenu(M::ID_FILE_SAVE));
    pump();
    answers = {IDNO, IDNO, IDNO};
    ASSERT_TRUE(chooseFromMenu(M::ID_FILE_CLOSE));
    pump();
    ASSERT_NE(program.app()->OpenDocumentFile(path.c_str()), nullptr);
    pump();
    frame = dynamic_cast<CBlotaraImageMDI*>(program.app()->GetMainFrame()->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(objectsOfType(frame->ActiveObjectManager(), kGridType).size(), 1u) << "the grid was saved";
    EXPECT_EQ(reportedCells(frame, false), columnMajor) << "shown after the image was reopened";
}

} // namespace
