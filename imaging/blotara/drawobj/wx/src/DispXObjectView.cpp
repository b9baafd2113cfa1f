// DispXObjectView.cpp -- the display view serving the draw objects.
#include "drawobjwx/DispXObjectView.h"

#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <ui/View.h>

#include <wx/cursor.h>
#include <wx/utils.h>

#include <algorithm>

CDC* DispXObjectView::getImageDC()
{
    if (!m_view || !m_view->GetCanvas())
        return nullptr;
    return m_view->GetCanvas()->ImagePictureDC();
}

void DispXObjectView::releaseImageDC(CDC* dc)
{
    // What was drawn went into the canvas's picture, which the next paint shows as it stands; the
    // picture is not drawn afresh, so inverted figures stay until they are inverted back.
    if (dc && m_view && m_view->GetCanvas())
        m_view->GetCanvas()->Refresh(false);
}

double DispXObjectView::getZoom() const
{
    if (!m_view || m_view->GetZoomDenominator() == 0)
        return 1.0;
    return static_cast<double>(m_view->GetZoomNumerator()) / m_view->GetZoomDenominator();
}

CSize DispXObjectView::getImageSize() const
{
    if (!m_view || !m_view->GetCanvas())
        return {0, 0};
    return {m_view->GetCanvas()->ImageWidth(), m_view->GetCanvas()->ImageHeight()};
}

void DispXObjectView::invalidateImageRect(const CRect& rect)
{
    blotara::DispXCanvas* canvas = m_view ? m_view->GetCanvas() : nullptr;
    if (!canvas)
        return;
    canvas->MarkStale();
    // Canvas pixels, and the window starts at the canvas's origin.
    const CPoint o = canvas->WindowOrigin();
    CPoint a = canvas->ImageToWindow(rect.left, rect.top);
    CPoint b = canvas->ImageToWindow(rect.right, rect.bottom);
    a.Offset(-o.x, -o.y);
    b.Offset(-o.x, -o.y);
    canvas->RefreshRect(wxRect(wxPoint(std::min(a.x, b.x), std::min(a.y, b.y)),
                               wxPoint(std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1)),
                        false);
}

bool DispXObjectView::getCursorScreenPos(CPoint& at) const
{
    const wxPoint p = wxGetMousePosition();
    at = CPoint(p.x, p.y);
    return true;
}

CRect DispXObjectView::getCanvasScreenRect() const
{
    blotara::DispXCanvas* canvas = m_view ? m_view->GetCanvas() : nullptr;
    if (!canvas)
        return {};
    return canvas->CanvasScreenRect();
}

void DispXObjectView::setCapture()
{
    if (m_view && m_view->GetCanvas() && !m_view->GetCanvas()->HasMouseCapture())
        m_view->GetCanvas()->SetCapture();
}

void DispXObjectView::releaseCapture()
{
    if (m_view && m_view->GetCanvas() && m_view->GetCanvas()->HasMouseCapture())
        m_view->GetCanvas()->ReleaseCapture();
}

void DispXObjectView::setCursor(const ToolCursor& cursor)
{
    if (!m_view || !m_view->GetCanvas())
        return;
    if (cursor.shape == ToolCursor::Named) {
        m_view->GetCanvas()->SetCursor(ui::loadNamedCursor(cursor.name));
        return;
    }
    wxStockCursor stock = wxCURSOR_ARROW;
    switch (cursor.shape) {
    case ToolCursor::Arrow:
        break;
    case ToolCursor::SizeNWSE:
        stock = wxCURSOR_SIZENWSE;
        break;
    case ToolCursor::SizeNESW:
        stock = wxCURSOR_SIZENESW;
        break;
    case ToolCursor::SizeNS:
        stock = wxCURSOR_SIZENS;
        break;
    case ToolCursor::SizeWE:
        stock = wxCURSOR_SIZEWE;
        break;
    case ToolCursor::SizeAll:
        stock = wxCURSOR_SIZING;
        break;
    case ToolCursor::Named:
        break;
    }
    m_view->GetCanvas()->SetCursor(wxCursor(stock));
}

bool DispXObjectView::mouseMovesPending() const
{
    // Only moves count: a program always has a repaint or a timer waiting, and giving way to
    // those would leave a grid's cursor unchosen for good.
    return ui::mouseMovesPending();
}

void DispXObjectView::redrawAll()
{
    if (!m_view || !m_view->GetCanvas())
        return;
    m_view->GetCanvas()->MarkStale();
    m_view->RedrawCanvas();
}
