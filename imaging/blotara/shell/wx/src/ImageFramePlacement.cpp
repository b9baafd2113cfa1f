// ImageFramePlacement.cpp -- the image frame's first activation puts the Inspector and Image
// Properties windows beside the image, below the toolbars.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/ImageFrameHost.h"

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
    ImageFrameHost* host = topImageFrame();
    if (host == nullptr || host->FrameInspector() == nullptr || host->ImageProperties() == nullptr)
        return;
    CMDIFrameWnd* main = &host->HostWindow();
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
    m.inspector = boxOf(host->FrameInspector()->GetScreenRect());
    m.properties = boxOf(host->ImageProperties()->GetScreenRect());
    m.captionHeight = metric(wxSYS_CAPTION_Y, main);
    m.borderHeight = metric(wxSYS_BORDER_Y, main);
    const std::array<wxWindow*, 6> bars = host->Toolbars();
    std::transform(bars.begin(), bars.end(), m.bars.begin(), barBox);
    const blotara::ToolWindowPlaces places = blotara::placeToolWindows(m);
    moveKeepingVisibility(host->FrameInspector(), places.inspector);
    moveKeepingVisibility(host->ImageProperties(), places.properties);
}
