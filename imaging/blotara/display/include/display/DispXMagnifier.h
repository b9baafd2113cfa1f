// display/DispXMagnifier.h -- the magnifier's lens: a borderless child window over the view that
// shows what the canvas draws into it, an enlarged part of the canvas's own saved picture.
#pragma once

#include "display/CanvasRender.h"

#include <ui/Types.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/window.h>

namespace blotara {

class DispXCanvas;

class DispXMagnifier : public wxWindow {
public:
    /// Makes and shows the lens at (x, y) of the parent's client area; throws std::invalid_argument
    /// without an owner or a parent.
    DispXMagnifier(DispXCanvas* owner, wxWindow* parent, int x, int y, int width, int height);

    DispXCanvas* Owner() const { return m_owner; }
    /// Where the lens stands, in the parent's client pixels.
    CRect Place() const { return CRect(m_x, m_y, m_x + m_width, m_y + m_height); }
    /// Moves the lens to the picture's origin and shows the picture, at once.
    void ShowPicture(const CanvasPicture& lens);
    wxImage Picture() const { return m_picture; }

private:
    void onPaint(wxPaintEvent&);

    DispXCanvas* m_owner = nullptr;
    int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
    wxImage m_picture;
    wxBitmap m_bitmap;
};

} // namespace blotara
