// ReportExportJourneyTest.cpp -- a volume report shown as a spreadsheet report: its sheet moved and
// resized by the tracker around it, then double-clicked on a machine without a desktop opener: the
// user is told that no spreadsheet program took it, and where its workbook was written.
#include "BlotaraJourney.h"

#include <inspector/CInspectorWnd.h>
#include <quantwx/InspVolumeReport.h>
#include <reports/CContainerItem.h>
#include <reports/CExcelDoc.h>
#include <reports/SpreadsheetReport.h>
#include <reportswx/CExcelView.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageView.h>

#include <ui/DocTemplate.h>

#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using M = CBlotaraImageMDI;

class ReportExport : public BlotaraJourney { };

TEST_F(ReportExport, WithoutASpreadsheetProgramTheMessageNamesTheWorkbook)
{
    auto* frame = startOn(copyGelWithObjects("bands"));
    ASSERT_NE(frame, nullptr);
    CMainFrame* main = program.app()->GetMainFrame();
    MDrawObjectMgr* manager = frame->ActiveObjectManager();
    frame->ActiveImageView()->GetCanvas()->SetFocus();
    pump();
    key('a', wxMOD_CONTROL);
    pump();
    ASSERT_TRUE(chooseFromMenu(M::ID_VOLUME_REPORT));
    pump();
    auto* pane = dynamic_cast<InspVolumeReport*>(
        main->FrameInspector()->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    ASSERT_NE(pane, nullptr);
    pane->DisplayBox()->SetValue(true);
    pane->OnDisplayCheck();
    pane->PrintBox()->SetValue(false);
    pane->OnPrintCheck();
    ASSERT_TRUE(chooseFromMenu(M::ID_AUTO_VOLUME_REPORT));
    pump();
    const auto documents = program.app()->m_pReportTemplate->GetDocuments();
    ASSERT_EQ(documents.size(), 1u);
    auto* report = dynamic_cast<CExcelDoc*>(documents.front());
    ASSERT_NE(report, nullptr);
    CExcelView* view = nullptr;
    for (ui::DocumentView* v : report->GetViews())
        if ((view = dynamic_cast<CExcelView*>(v)) != nullptr)
            break;
    ASSERT_NE(view, nullptr);

    // The sheet stands in a tracker frame at (5, 5). A press on the frame selects the item; the
    // handle in the middle of its left edge resizes it, the rest of the frame moves it; either
    // modifies the report. The sheet is wider than the window: its right edge is out of sight.
    CContainerItem* item = report->GetItem();
    ASSERT_NE(item, nullptr);
    const CRect placed = item->GetPosition();
    ASSERT_EQ(placed.TopLeft(), CPoint(5, 5));
    const int band = CExcelView::kTrackerBand;
    const wxPoint leftHandle(placed.left + band / 2, (placed.top + placed.bottom - band) / 2 + band / 2);
    ASSERT_LT(leftHandle.y, view->GetClientSize().y) << "the left edge's handle in the window";
    report->SetModifiedFlag(FALSE);
    const wxPoint onTop(placed.left + 3 * band, placed.top + band / 2);
    click(view, onTop);
    EXPECT_EQ(view->GetSelection(), item);
    EXPECT_FALSE(report->IsModified()) << "a click without a move moves nothing";
    movePointer(view, leftHandle);
    pump();
    EXPECT_EQ(view->TrackerHit(CPoint(leftHandle.x, leftHandle.y)), 7);
    EXPECT_TRUE(view->GetCursor().IsOk()) << "the tracker's resize cursor over its handle";
    drag(view, leftHandle, leftHandle + wxPoint(30, 0));
    const CRect narrowed(placed.left + 30, placed.top, placed.right, placed.bottom);
    EXPECT_EQ(item->GetPosition(), narrowed);
    EXPECT_TRUE(report->IsModified());
    const wxPoint onNarrowedTop(narrowed.left + 3 * band, narrowed.top + band / 2);
    drag(view, onNarrowedTop, onNarrowedTop + wxPoint(12, 16));
    CRect moved = narrowed;
    moved.OffsetRect(12, 16);
    EXPECT_EQ(item->GetPosition(), moved);
    const wxSize client = view->GetClientSize();
    const wxRect inside(moved.left + band, moved.top + band,
                        std::min(moved.Width() - 2 * band, client.x - (moved.left + band)),
                        std::min(moved.Height() - 2 * band, client.y - (moved.top + band)));
    EXPECT_EQ(view->GetGrid()->GetRect(), inside) << "the sheet fills the frame inside its band";
    movePointer(view, wxPoint(2, 2));
    pump();
    EXPECT_FALSE(view->GetCursor().IsOk()) << "the arrow off the tracker";
    expectLegible(view);
    capture(view);

    // No desktop opener on the search path: the double click finds none to start.
    const fs::path empty = m_root / "no-programs";
    fs::create_directories(empty);
    const char* path = std::getenv("PATH");
    const std::string oldPath = path ? path : "";
    ::setenv("PATH", empty.c_str(), 1);
    messages.clear();
    wxWindow* cells = view->GetGrid()->GetGridWindow();
    wxUIActionSimulator hand;
    hand.MouseMove(cells->ClientToScreen(wxPoint(20, 10)));
    pump();
    hand.MouseDblClick();
    pump();
    ::setenv("PATH", oldPath.c_str(), 1);

    ASSERT_NE(report->GetItem(), nullptr);
    const fs::path workbook = report->GetItem()->GetWorkbookFile();
    ASSERT_FALSE(workbook.empty()) << "the workbook was written";
    EXPECT_TRUE(fs::is_regular_file(workbook)) << workbook;
    ASSERT_EQ(messages.size(), 1u) << testing::PrintToString(messages);
    EXPECT_EQ(messages[0],
              std::string(reports::kNoSpreadsheet) + "\nThe report's workbook is " + workbook.string());
}

} // namespace
