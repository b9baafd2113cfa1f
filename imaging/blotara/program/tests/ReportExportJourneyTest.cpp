// ReportExportJourneyTest.cpp -- a volume report shown as a spreadsheet report, double-clicked on a
// machine without a desktop opener: the user is told that no spreadsheet program took it, and
// where its workbook was written.
#include "BlotaraJourney.h"

#include <inspector/CInspectorWnd.h>
#include <quantwx/InspVolumeReport.h>
#include <reports/CExcelDoc.h>
#include <reports/SpreadsheetReport.h>
#include <reportswx/CExcelView.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageView.h>

#include <ui/DocTemplate.h>

#include <wx/checkbox.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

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
