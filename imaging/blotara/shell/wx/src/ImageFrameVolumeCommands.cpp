// ImageFrameVolumeCommands.cpp -- the image frame's volume report commands: the Volume Report
// Setup of this image (5834) and the automatic volume report (10095).
#include "shellwx/CBlotaraApp.h"
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/CMainFrame.h"

#include <blotara/CInspectorWnd.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/InspVolumeReport.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>

namespace {

CMainFrame* volumeMainFrame()
{
    CBlotaraApp* app = CBlotaraApp::Instance();
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

MDrawObjectMgr* CBlotaraImageMDI::ReportManager() const
{
    auto* view = dynamic_cast<CBlotaraImageView*>(GetActiveView());
    CBlotaraImageDoc* doc = view ? view->GetImageDoc() : nullptr;
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr)
        return nullptr;
    // A channel shown on its own reports that channel's objects; overlay and single images the
    // merged manager's.
    if (view->m_nChannelIndex >= 0 && m_nArrangement != blotara::kArrangementOverlay)
        if (BLOTARA41MDrawObjectMgr* channel = doc->ChannelManager(view->m_nChannelIndex))
            return channel;
    return doc->MergedManager();
}

int CBlotaraImageMDI::OnVolumeReportSetup()
{
    CMainFrame* main = volumeMainFrame();
    if (main == nullptr)
        return 0;
    SetFocus();
    // The switches of this image window only.
    return main->RunVolumeReportSetup(0);
}

InspVolumeReport* CBlotaraImageMDI::OnAutoVolumeReport()
{
    ui::CWaitCursor wait;
    MDrawObjectMgr* manager = ReportManager();
    CMainFrame* main = volumeMainFrame();
    CInspectorWnd* inspector = main ? main->m_pInspector : nullptr;
    if (manager == nullptr || inspector == nullptr)
        return nullptr;
    inspector->PreparePane(manager, RUNTIME_CLASS(InspVolumeReport));
    inspector->ShowPane(manager, RUNTIME_CLASS(InspVolumeReport));
    if (!inspector->IsShown())
        inspector->Show();
    manager->UpdateAllViews(nullptr);
    inspector->Raise();
    auto* pane =
        dynamic_cast<InspVolumeReport*>(inspector->FindPane(manager, RUNTIME_CLASS(InspVolumeReport)));
    if (pane == nullptr)
        return nullptr;
    if (wxCheckBox* display = pane->DisplayBox())
        display->SetValue(true);
    pane->AutoReport();
    return pane;
}

void CBlotaraImageMDI::bindVolumeCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnVolumeReportSetup(); }, ui::wxIdOf(ID_VOLUME_REPORT_SETUP));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAutoVolumeReport(); }, ui::wxIdOf(ID_AUTO_VOLUME_REPORT));
    // Both are off in the overlay once the channels have their panes.
    const auto notSplitOverlay = [this](wxUpdateUIEvent& event) {
        if (m_nArrangement == blotara::kArrangementOverlay && GetSideBySideSplitter() != nullptr)
            event.Enable(false);
    };
    Bind(wxEVT_UPDATE_UI, notSplitOverlay, ui::wxIdOf(ID_VOLUME_REPORT_SETUP));
    Bind(
        wxEVT_UPDATE_UI,
        [this, notSplitOverlay](wxUpdateUIEvent& event) {
            MDrawObjectMgr* manager = ReportManager();
            event.Enable(manager != nullptr && !manager->getSelectedObjects().empty());
            notSplitOverlay(event);
        },
        ui::wxIdOf(ID_AUTO_VOLUME_REPORT));
}
