// CExcelFrame.cpp -- the report frame answers File Save and File Print with "disabled".
#include <reportswx/CExcelFrame.h>

#include <reports/CExcelDoc.h>

#include <ui/DialogTemplate.h>

#include <wx/event.h>

namespace {
constexpr int kFileSave = 57603;
constexpr int kFilePrint = 57607;
} // namespace

IMPLEMENT_DYNCREATE(CExcelFrame, CMDIChildWnd)

CExcelFrame::CExcelFrame()
{
    for (const int command : {kFileSave, kFilePrint})
        Bind(
            wxEVT_UPDATE_UI, [](wxUpdateUIEvent& event) { event.Enable(false); }, ui::wxIdOf(command));
    // The report's close question comes before the frame goes.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        auto* doc = dynamic_cast<CExcelDoc*>(GetActiveDocument());
        if (doc && event.CanVeto() && !doc->SaveModified()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
}
