// DispXWnd.cpp -- the base of the display windows.
#include "display/DispXWnd.h"

#include "display/DisplayEvents.h"

#include <ui/Commands.h>

namespace blotara {

// Holds what a display window knows about its screen and its view state. Construction and
// destruction both run resetFields() to set neutral values; queryDeviceCaps() then copies the
// shared screen record over the metric fields, so it has to be called again after that record
// changes.
IMPLEMENT_DYNAMIC(DispXWnd, CView)

DispXWnd::DispXWnd()
{
    resetFields();
}

DispXWnd::~DispXWnd()
{
    resetFields();
}

void DispXWnd::resetFields()
{
    m_attached = nullptr;
    m_horzSize = m_vertSize = 0;
    m_ppiX = m_ppiY = 0;
    m_horzRes = m_vertRes = 0;
    m_bitsPixel = m_planes = m_colours = 0;
    m_usePalette = 1;
    m_stretchMode = 3;
    m_displayMode = 0;
    m_channelNumber = 1;
    m_snapshot = wxBitmap();
}

int DispXWnd::queryDeviceCaps()
{
    const ScreenRecord& s = GetScreenRecord();
    m_paletteDevice = s.palette ? 1 : 0;
    m_usePalette = m_paletteDevice;
    m_horzSize = s.horizontalSizeMm;
    m_vertSize = s.verticalSizeMm;
    m_ppiX = s.pixelsPerInchX;
    m_ppiY = s.pixelsPerInchY;
    m_horzRes = s.horizontalResolution;
    m_vertRes = s.verticalResolution;
    m_bitsPixel = s.bitsPerPixel;
    m_planes = s.planes;
    m_colours = s.colours;
    return 1;
}

// The point must be relative to this window, because it is converted to screen coordinates before
// the menu is tracked.
void DispXWnd::showPopupMenu(wxMenu& menu, CPoint clientPoint)
{
    ui::trackPopupMenu(this, menu, ClientToScreen(wxPoint(clientPoint.x, clientPoint.y)));
}

} // namespace blotara
