// CanvasToolView.cpp -- the display canvas as the view of draw objects and tools.
#include "shellwx/CanvasToolView.h"

#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <ui/View.h>

#include <wx/utils.h>

#include <algorithm>

CanvasToolView::CanvasToolView(blotara::DispXCanvas& canvas, CView& view) : m_canvas(canvas), m_view(view) { }

CDC* CanvasToolView::getImageDC()
{
    return m_canvas.ImagePictureDC();
}

void CanvasToolView::releaseImageDC(CDC*)
{
    // What was drawn into the picture shows at the next paint, without drawing it afresh.
    m_canvas.Refresh(false);
}

double CanvasToolView::getZoom() const
{
    const blotara::DispXView* view = m_canvas.GetView();
    if (view == nullptr)
        return 1.0;
    return static_cast<double>(view->GetZoomNumerator()) / std::max(view->GetZoomDenominator(), 1);
}

CSize CanvasToolView::getImageSize() const
{
    return {m_canvas.ImageWidth(), m_canvas.ImageHeight()};
}

void CanvasToolView::invalidateImageRect(const CRect&)
{
    // The canvas keeps one picture of its visible part; objects are drawn over it afresh.
    m_canvas.MarkStale();
    m_canvas.Refresh(false);
}

bool CanvasToolView::getCursorScreenPos(CPoint& point) const
{
    const wxPoint at = wxGetMousePosition();
    point = CPoint(at.x, at.y);
    return true;
}

CRect CanvasToolView::getCanvasScreenRect() const
{
    return m_canvas.CanvasScreenRect();
}

ui::DocumentView* CanvasToolView::documentView()
{
    return &m_view;
}

void CanvasToolView::setCapture()
{
    if (!m_canvas.HasCapture())
        m_canvas.CaptureMouse();
}

void CanvasToolView::releaseCapture()
{
    if (m_canvas.HasCapture())
        m_canvas.ReleaseMouse();
}

void CanvasToolView::setCursor(const ToolCursor& cursor)
{
    switch (cursor.shape) {
    case ToolCursor::SizeNWSE:
        m_canvas.SetCursor(wxCursor(wxCURSOR_SIZENWSE));
        break;
    case ToolCursor::SizeNESW:
        m_canvas.SetCursor(wxCursor(wxCURSOR_SIZENESW));
        break;
    case ToolCursor::SizeNS:
        m_canvas.SetCursor(wxCursor(wxCURSOR_SIZENS));
        break;
    case ToolCursor::SizeWE:
        m_canvas.SetCursor(wxCursor(wxCURSOR_SIZEWE));
        break;
    case ToolCursor::SizeAll:
        m_canvas.SetCursor(wxCursor(wxCURSOR_SIZING));
        break;
    case ToolCursor::Named:
        m_canvas.SetCursor(ui::loadNamedCursor(cursor.name));
        break;
    default:
        m_canvas.SetCursor(wxCursor(wxCURSOR_ARROW));
        break;
    }
}

bool CanvasToolView::mouseMovesPending() const
{
    // Only moves count: a program always has a repaint or a timer waiting, and giving way to
    // those would leave a grid's cursor unchosen for good.
    return ui::mouseMovesPending();
}

void CanvasToolView::redrawAll()
{
    m_canvas.Redraw();
}
