// MovePointer.cpp -- the pointer moved by the window system, its events left waiting in the queue.
#include <ui/GuiTest.h>

#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>

namespace ui::testing {

void GuiTest::movePointer(wxWindow* window, wxPoint clientPoint)
{
    Display* display = wxGetX11Display();
    if (display == nullptr)
        return;
    const wxPoint screen = window->ClientToScreen(clientPoint);
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x, screen.y);
    XFlush(display);
}

} // namespace ui::testing
