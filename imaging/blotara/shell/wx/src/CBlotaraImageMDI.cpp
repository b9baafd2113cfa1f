// CBlotaraImageMDI.cpp -- the image frame's first activation and its arrangements.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/CMainFrame.h"

#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>

#include <drawobjwx/DispXObjectView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>

#include <algorithm>

using DispXMgr = blotara::DispXMgr;
IMPLEMENT_DYNCREATE(CBlotaraImageMDI, DispXMgr)

CBlotaraImageMDI::CBlotaraImageMDI()
{
    if (auto* main = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr))
        if (const CPreferences* prefs = main->GetPreferences())
            m_pPreferences = std::make_unique<CPreferences>(prefs);
    Bind(wxEVT_CLOSE_WINDOW, &CBlotaraImageMDI::onClose, this);
    bindVolumeCommands();
}

CBlotaraImageMDI::~CBlotaraImageMDI()
{
    releaseObjectViews();
}

void CBlotaraImageMDI::onClose(wxCloseEvent& event)
{
    if (auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument())) {
        if (event.CanVeto() && !doc->SaveModified()) {
            event.Veto();
            return;
        }
        doc->SetObjectsModified(false);
        doc->SetModifiedFlag(FALSE);
    }
    event.Skip();
}

void CBlotaraImageMDI::ActivateFrame(int show)
{
    if (m_activated) {
        DispXMgr::ActivateFrame(show);
        return;
    }
    m_activated = true;
    PlaceToolWindows();
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr) {
        DispXMgr::ActivateFrame(show);
        return;
    }
    if (doc->nGetSepCount() > 1)
        m_nChannelLayout = 3;
    else if (doc->nGetSepCount() == 1)
        m_nChannelLayout = 1;
    else if (doc->nGetUnSepCount() > 1)
        m_nChannelLayout = 4;
    DispXMgr::ActivateFrame(show);
    ui::CWaitCursor wait;
    LoadImageObjects();
    const int n = doc->GetSize();
    for (int c = 0; c < std::min(n, static_cast<int>(doc->m_bChannelShown.size())); ++c)
        doc->m_bChannelShown[static_cast<std::size_t>(c)] = TRUE;
    if (n > 1)
        ShowOverlay();
    if (auto* view = dynamic_cast<CBlotaraImageView*>(GetSingleView() ? GetSingleView() : GetActiveView()))
        view->UpdateTitle();
}

void CBlotaraImageMDI::ShowOverlay()
{
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr)
        return;
    if (GetSingleView() != nullptr && GetSideBySideSplitter() != nullptr) {
        if (doc->GetDOMgrDoc() == nullptr)
            return;
        m_nArrangement = blotara::kArrangementOverlay;
        DispXMgr::ShowOverlay();
    } else if (doc->nGetSepCount() == 0) {
        m_nArrangement = blotara::kArrangementSingle;
    }
}

void CBlotaraImageMDI::ShowSideBySide()
{
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr || GetSideBySideSplitter() == nullptr)
        return;
    m_nArrangement = blotara::kArrangementSideBySide;
    DispXMgr::ShowSideBySide();
}
