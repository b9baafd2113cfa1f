// ImageFramePlacement.cpp -- the image frame's first activation puts the Inspector and Image
// Properties windows beside the image, below the toolbars.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CMainFrame.h"
#include "shellwx/CZQToolBar.h"

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <shell/InspectorPaneTable.h>

#include <wx/app.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

blotara::PaneBox boxOf(const wxRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// A bar that is not shown has no size, as a window that is not there.
blotara::PaneBox barBox(const wxWindow* bar)
{
    return bar && bar->IsShown() ? boxOf(bar->GetScreenRect()) : blotara::PaneBox{};
}

int metric(wxSystemMetric which, wxWindow* window)
{
    return std::max(0, wxSystemSettings::GetMetric(which, window));
}

void moveKeepingVisibility(wxWindow* window, const blotara::PaneBox& box)
{
    window->SetSize(box.x, box.y, box.width, box.height);
    if (window->IsShown())
        window->Refresh();
}

} // namespace

void CBlotaraImageMDI::PlaceToolWindows()
{
    auto* main = dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (main == nullptr || main->m_pInspector == nullptr || main->m_pImageProperties == nullptr)
        return;
    blotara::ToolWindowMeasures m;
    // A program started on a file opens it before its window is shown: the window's own
    // position then stands for the client area's.
    const wxPoint origin = main->IsShown() ? main->ClientToScreen(wxPoint(0, 0))
                                           : main->GetPosition() + main->GetClientAreaOrigin();
    const wxSize client = main->GetClientSize();
    m.clientX = origin.x;
    m.clientY = origin.y;
    m.clientWidth = client.x;
    m.clientHeight = client.y;
    m.mainRight = main->GetScreenRect().GetRight() + 1;
    m.inspector = boxOf(main->m_pInspector->GetScreenRect());
    m.properties = boxOf(main->m_pImageProperties->GetScreenRect());
    m.captionHeight = metric(wxSYS_CAPTION_Y, main);
    m.borderHeight = metric(wxSYS_BORDER_Y, main);
    m.bars = {barBox(main->m_wndMainBar),  barBox(main->m_wndImageBar), barBox(main->m_wndObjectBar),
              barBox(main->m_wndGraphBar), barBox(main->m_wndQuantBar), barBox(main->m_wndChannelBar)};
    const blotara::ToolWindowPlaces places = blotara::placeToolWindows(m);
    moveKeepingVisibility(main->m_pInspector, places.inspector);
    moveKeepingVisibility(main->m_pImageProperties, places.properties);
}
