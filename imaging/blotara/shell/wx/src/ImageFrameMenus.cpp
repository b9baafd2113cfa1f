// ImageFrameMenus.cpp -- the image frame's right-button menu, the Save As rule and
// the Inspector pane commands (a pane class the program does not link goes to the pending hook).
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "chromewx/CoolMenus.h"
#include "shellwx/ImageFrameHost.h"
#include "shellwx/TemplateChoosers.h"

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <drawobj/MDrawObjectMgr.h>
#include <shell/CBlotaraImageDoc.h>
#include <settings/CPreferences.h>
#include <ui/MessageBox.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/KeyState.h>
#include <ui/WaitCursor.h>

#include <wx/menu.h>
#include <wx/utils.h>

namespace {

int menuId(int command)
{
    return ui::wxIdOf(command);
}

constexpr int kLeftButton = 0x01;

} // namespace

void CBlotaraImageMDI::OnContextMenu(wxPoint screenPoint)
{
    if (ui::isKeyDown(kLeftButton) || wxGetMouseState().LeftIsDown())
        return;
    MDrawObjectMgr* manager = ActiveObjectManager();
    const bool objects = manager != nullptr && !manager->getSelectedObjects().empty();
    std::unique_ptr<wxMenu> menu = CreateContextMenu(objects);
    // Items show the image of the toolbar button with the same command.
    ApplyToolbarImages(*menu);
    menu->UpdateUI(this);
    ui::trackPopupMenu(this, *menu, screenPoint);
}

void CBlotaraImageMDI::ShowInspectorPane(const CRuntimeClass* paneClass)
{
    CBlotaraImageView* view = ActiveImageView();
    CView* active = GetActiveView();
    auto* doc = active ? dynamic_cast<CBlotaraImageDoc*>(active->GetDocument()) : nullptr;
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr || view == nullptr)
        return;
    const CRuntimeClass* previous = m_pInspectorPane;
    m_pInspectorPane = paneClass;
    MDrawObjectMgr* manager = view->GetActiveObjectManager();
    if (manager == nullptr) {
        m_pInspectorPane = previous;
        return;
    }
    ImageFrameHost* main = applicationImageFrame();
    CInspectorWnd* inspector = main ? main->FrameInspector() : nullptr;
    if (inspector == nullptr)
        return;
    inspector->PreparePane(manager, paneClass);
    inspector->ShowPane(manager, paneClass);
    if (auto* activeImage = dynamic_cast<CBlotaraImageView*>(main->ActiveImageView())) {
        activeImage->m_pInspectorPane = paneClass;
        activeImage->m_bInspectorLinked = 1;
    }
    if (!inspector->IsShown())
        inspector->Show();
    manager->UpdateAllViews(nullptr);
    inspector->Raise();
}

void CBlotaraImageMDI::OnImageProperties()
{
    ImageFrameHost* main = applicationImageFrame();
    CImagePropertiesWnd* properties = main ? main->ImageProperties() : nullptr;
    if (properties == nullptr || ActiveDisplayView() == nullptr)
        return;
    auto* imageView = dynamic_cast<CBlotaraImageView*>(main->ActiveImageView());
    if (imageView == nullptr)
        imageView = ActiveImageView();
    CBlotaraImageDoc* doc = imageView ? imageView->GetImageDoc() : nullptr;
    if (doc == nullptr)
        return;
    if (!properties->IsShown())
        properties->Show();
    const CRuntimeClass* paneClass = CRuntimeClass::FromName("InspImageFile");
    properties->PreparePane(doc, paneClass);
    properties->ShowPane(doc, paneClass);
    doc->UpdateAllViews(nullptr);
    properties->Raise();
}

void CBlotaraImageMDI::OnMDIActivate(bool active)
{
    ui::CWaitCursor wait;
    if (!active)
        return;
    ImageFrameHost* main = applicationImageFrame();
    CView* activeView = GetActiveView();
    if (main == nullptr || activeView == nullptr)
        return;
    auto* target = dynamic_cast<CBlotaraImageView*>(activeView);
    if (target == nullptr)
        target = dynamic_cast<CBlotaraImageView*>(main->ActiveImageView());
    if (target == nullptr)
        return;
    target->SetFocus();
    // The panes, the Auto Tracer and the overlay queries work on the main window's active image
    // view: it becomes this frame's before the panes below follow it.
    if (CDocument* doc = GetActiveDocument())
        doc->UpdateAllViews(activeView, 0, nullptr);
    target->ActivateViewImage(0);
    if (CInspectorWnd* inspector = main->FrameInspector()) {
        const CRuntimeClass* pane = m_pInspectorPane ? m_pInspectorPane : target->m_pInspectorPane;
        CDocument* manager = target->GetActivePaneDocument();
        if (target->m_bInspectorLinked == 1 && pane != nullptr && manager != nullptr) {
            inspector->PreparePane(manager, pane);
            inspector->ShowPane(manager, pane);
            if (!inspector->IsShown())
                inspector->Show();
            inspector->Update();
        } else if (inspector->IsShown()) {
            inspector->Hide();
        }
    }
    CImagePropertiesWnd* properties = main->ImageProperties();
    if (properties != nullptr && properties->IsShown())
        if (CBlotaraImageDoc* doc = target->GetImageDoc()) {
            const CRuntimeClass* pane = properties->m_pRequestedClass;
            if (pane == nullptr)
                pane = CRuntimeClass::FromName("InspImageFile");
            properties->PreparePane(doc, pane);
            properties->ShowPane(doc, pane);
            properties->Raise();
            properties->Update();
        }
}

void CBlotaraImageMDI::RefreshToolWindows()
{
    ImageFrameHost* main = applicationImageFrame();
    CBlotaraImageView* view = ActiveImageView();
    if (main == nullptr || view == nullptr)
        return;
    // The Inspector follows what its pane acts on: the image document for an information pane,
    // a manager for an object pane.
    CDocument* target = view->GetActivePaneDocument();
    if (CInspectorWnd* inspector = main->FrameInspector();
        inspector && inspector->IsShown() && m_pInspectorPane && target) {
        inspector->PreparePane(target, m_pInspectorPane);
        inspector->ShowPane(target, m_pInspectorPane);
        inspector->Raise();
    }
    // Image Properties has panes of image documents only: handed a manager, its tabs would
    // point at a document none of them can show.
    CImagePropertiesWnd* properties = main->ImageProperties();
    if (CBlotaraImageDoc* doc = view->GetImageDoc(); properties && properties->IsShown() && doc) {
        const CRuntimeClass* pane = properties->m_pRequestedClass;
        if (pane == nullptr)
            pane = CRuntimeClass::FromName("InspImageFile");
        properties->PreparePane(doc, pane);
        properties->ShowPane(doc, pane);
        properties->Raise();
    }
}

void CBlotaraImageMDI::bindOtherCommands()
{
    bindFrameEvents();
    bindPaneCommands();
    bindPaneStates();
    bindSetupCommands();
}

// The frame's activation and its context menu.
void CBlotaraImageMDI::bindFrameEvents()
{
    // The tab strip activates the frame when its page is chosen.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        OnMDIActivate(event.GetActive());
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxPoint at = event.GetPosition();
        if (at == wxDefaultPosition)
            at = wxGetMousePosition();
        OnContextMenu(at);
    });
}

// The Inspector's panes and Image Properties.
void CBlotaraImageMDI::bindPaneCommands()
{
    // The Inspector's panes: a pane class that is part of the program opens; the others go to the
    // pending-command hook until their components register them.
    const std::pair<int, const char*> paneCommands[] = {
        {ID_OBJECT_ATTRIBUTES, "InspObjectAttributes"},
        {ID_OBJECT_MANAGER, "InspObjectMgr"},
        {ID_VOLUME_REVIEW, "InspVolumeReview"},
        {ID_VOLUME_REPORT, "InspVolumeReport"},
        {ID_BACKGROUND_CORRECTION, "InspBackgroundCorrection"},
        {ID_SPOT_FINDER, "InspSpotFinder"},
    };
    for (const auto& entry : paneCommands)
        Bind(
            wxEVT_MENU,
            [this, command = entry.first, name = entry.second](wxCommandEvent&) {
                ui::CWaitCursor wait;
                if (const CRuntimeClass* paneClass = CRuntimeClass::FromName(name))
                    ShowInspectorPane(paneClass);
                else
                    runPendingCommand(command);
            },
            menuId(entry.first));
    // Image Properties is the frame's.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            OnImageProperties();
        },
        menuId(ID_IMAGE_PROPERTIES));
}

// The checks of the panes' commands: a pane's command is checked while it shows.
void CBlotaraImageMDI::bindPaneStates()
{
    const auto overlaySplit = [this] {
        return m_nArrangement == blotara::kArrangementOverlay && GetSideBySideSplitter() != nullptr;
    };
    const auto paneShown = [this](const char* paneClass) {
        ImageFrameHost* main = applicationImageFrame();
        return m_pInspectorPane != nullptr && main && main->FrameInspector() &&
               main->FrameInspector()->IsShown() &&
               std::string_view(m_pInspectorPane->m_lpszClassName) == paneClass;
    };
    Bind(
        wxEVT_UPDATE_UI,
        [this, paneShown](wxUpdateUIEvent& event) {
            event.Enable(HasSelectedObjects() != FALSE);
            event.Check(paneShown("InspObjectAttributes"));
        },
        menuId(ID_OBJECT_ATTRIBUTES));
    Bind(
        wxEVT_UPDATE_UI, [paneShown](wxUpdateUIEvent& event) { event.Check(paneShown("InspObjectMgr")); },
        menuId(ID_OBJECT_MANAGER));
    Bind(
        wxEVT_UPDATE_UI,
        [this, overlaySplit, paneShown](wxUpdateUIEvent& event) {
            event.Enable(HasSelectedObjects() != FALSE && !overlaySplit());
            event.Check(paneShown("InspVolumeReview"));
        },
        menuId(ID_VOLUME_REVIEW));
    const std::pair<int, const char*> panes[] = {{ID_VOLUME_REPORT, "InspVolumeReport"},
                                                 {ID_BACKGROUND_CORRECTION, "InspBackgroundCorrection"},
                                                 {ID_SPOT_FINDER, "InspSpotFinder"}};
    for (const auto& entry : panes)
        Bind(
            wxEVT_UPDATE_UI,
            [overlaySplit, paneShown, paneClass = entry.second](wxUpdateUIEvent& event) {
                if (overlaySplit())
                    event.Enable(false);
                else
                    event.Check(paneShown(paneClass));
            },
            menuId(entry.first));
    for (int command : {ID_VOLUME_REPORT_SETUP})
        Bind(
            wxEVT_UPDATE_UI,
            [overlaySplit](wxUpdateUIEvent& event) {
                if (overlaySplit())
                    event.Enable(false);
            },
            menuId(command));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            ImageFrameHost* main = applicationImageFrame();
            const bool shown = main && main->ImageProperties() && main->ImageProperties()->IsShown();
            event.Check(m_pInspectorPane != nullptr && shown &&
                        std::string_view(m_pInspectorPane->m_lpszClassName) == "InspImageFile");
        },
        menuId(ID_IMAGE_PROPERTIES));
    Bind(
        wxEVT_UPDATE_UI,
        [this, overlaySplit, paneShown](wxUpdateUIEvent& event) {
            event.Enable(HasSelectedObjects() != FALSE);
            if (overlaySplit())
                event.Enable(false);
            else
                event.Check(paneShown("InspVolumeReport"));
        },
        menuId(ID_AUTO_VOLUME_REPORT));
}

// The volume template, the auto tracer, the grid's column order, separation and Save As.
void CBlotaraImageMDI::bindSetupCommands()
{
    // The preference commands are the main window's: left unbound here, they reach it.
    // Volume Report Setup and Auto Volume Report are the frame's own (bindVolumeCommands), so are
    // Create Graph and Create Histogram (bindGraphCommands).
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ChooseDefaultVolumeTemplate(this);
        },
        menuId(ID_PREF_VOLUME_TEMPLATE));
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            ui::CWaitCursor wait;
            // The main frame owns the dialog: a child of this frame would go with it, and the
            // main frame keeps the one dialog for every image.
            if (ImageFrameHost* main = applicationImageFrame())
                main->ShowAutoTracer(&main->HostWindow());
        },
        menuId(ImageFrameHost::ID_AUTO_TRACER_SETUP));
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            ui::CWaitCursor wait;
            ImageFrameHost* main = applicationImageFrame();
            CPreferences* preferences = main ? main->GetPreferences() : nullptr;
            if (preferences == nullptr)
                return;
            preferences->SaveUseGridColumn(preferences->LoadUseGridColumn() == 0 ? 1 : 0);
            preferences->Assign(*preferences);
            AfxMessageBox(kGridColumnMessage, MB_OK);
        },
        menuId(ID_GRID_COLUMN_MAJOR));
    // Separation runs outside the program: nothing while an image frame is active.
    for (int command : {ID_SEPARATION, ID_SEPARATION_UNFILTERED})
        Bind(
            wxEVT_MENU, [](wxCommandEvent&) {}, menuId(command));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            CBlotaraImageView* view = ActiveImageView();
            CDocument* doc = view ? view->GetDocument() : nullptr;
            event.Enable(doc != nullptr && blotara::SaveAsAllowed(doc->GetPathName()));
        },
        menuId(ID_FILE_SAVE_AS));
}
