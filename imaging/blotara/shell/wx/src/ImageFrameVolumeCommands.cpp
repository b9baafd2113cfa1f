// ImageFrameVolumeCommands.cpp -- the image frame's volume report commands: the Volume Report
// Setup of this image (5834) and the automatic volume report (10095).
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/ImageFrameHost.h"

#include <inspector/CInspectorWnd.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/InspVolumeReport.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>

namespace { } // namespace

int CBlotaraImageMDI::OnVolumeReportSetup()
{
    ImageFrameHost* main = applicationImageFrame();
    if (main == nullptr)
        return 0;
    SetFocus();
    // The switches of this image window only.
    return main->RunVolumeReportSetup(0);
}

InspVolumeReport* CBlotaraImageMDI::OnAutoVolumeReport()
{
    ui::CWaitCursor wait;
    MDrawObjectMgr* manager = ActiveObjectManager();
    ImageFrameHost* main = applicationImageFrame();
    CInspectorWnd* inspector = main ? main->FrameInspector() : nullptr;
    if (manager == nullptr || inspector == nullptr)
        return nullptr;
    // The report pane becomes the frame's and the view's, as when it is chosen from the menu.
    ShowInspectorPane(RUNTIME_CLASS(InspVolumeReport));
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
    // Their enabling rules are the image menu's (bindOtherCommands).
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnVolumeReportSetup(); }, ui::wxIdOf(ID_VOLUME_REPORT_SETUP));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAutoVolumeReport(); }, ui::wxIdOf(ID_AUTO_VOLUME_REPORT));
}
