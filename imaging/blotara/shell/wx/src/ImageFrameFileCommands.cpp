// ImageFrameFileCommands.cpp -- the image document's file commands as the image menu gives them,
// and the menu bar the frame brings with it.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "chromewx/CoolMenus.h"

#include <display/DispXCanvas.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/menu.h>

BOOL CBlotaraImageMDI::OnCreateClient(CCreateContext* context)
{
    if (!DispXMgr::OnCreateClient(context))
        return FALSE;
    // The main window shows this bar while the frame is its active tab, and its own again when
    // no image or graph is active; a main window without a menu of its own gets none.
    wxFrame* main = GetMDIParentFrame();
    if (main == nullptr || main->GetMenuBar() == nullptr)
        return TRUE;
    std::unique_ptr<wxMenuBar> bar = CreateMenuBar();
    ApplyToolbarImages(*bar);
    SetMenuBar(bar.release());
    return TRUE;
}

void CBlotaraImageMDI::bindFileCommands()
{
    const auto document = [this]() -> CBlotaraImageDoc* {
        CBlotaraImageView* view = ActiveImageView();
        return view ? view->GetImageDoc() : nullptr;
    };
    // Close asks the document's save prompt once, in the frame's close.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(false); }, ui::wxIdOf(ID_FILE_CLOSE));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraImageDoc* doc = document()) {
                ui::CWaitCursor wait;
                doc->DoSave(doc->GetPathName().c_str(), TRUE);
            }
        },
        ui::wxIdOf(ID_FILE_SAVE));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraImageDoc* doc = document())
                doc->OnFileSaveAs();
        },
        ui::wxIdOf(ID_FILE_SAVE_AS));
    const auto region = [this] {
        CRect selected;
        if (CBlotaraImageView* view = ActiveImageView())
            view->GetSelectedRegion(selected);
        return selected;
    };
    Bind(
        wxEVT_MENU,
        [document, region](wxCommandEvent&) {
            if (CBlotaraImageDoc* doc = document())
                doc->OnFileSaveRegion(region());
        },
        ui::wxIdOf(ID_SAVE_REGION));
    Bind(
        wxEVT_UPDATE_UI,
        [document, region](wxUpdateUIEvent& event) {
            CBlotaraImageDoc* doc = document();
            event.Enable(doc != nullptr && doc->CanSaveRegion(region()));
        },
        ui::wxIdOf(ID_SAVE_REGION));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            if (CBlotaraImageView* view = ActiveImageView())
                if (blotara::DispXCanvas* canvas = view->GetCanvas())
                    canvas->PrintWithOptions();
        },
        ui::wxIdOf(ID_PRINT_OPTIONS));
}
