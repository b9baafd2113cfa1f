// DispXView.cpp -- the zooming and scrolling view.
#include "display/DispXView.h"

#include "display/DispXCanvas.h"
#include "display/DispXMap.h"
#include "display/DisplayDoc.h"
#include "display/DisplayEvents.h"

#include <imag/Img.h>

#include <wx/utils.h>

#include <algorithm>

namespace blotara {

// Zooms and scrolls a canvas window inside a grey view. The zoom is a fraction held by the base
// mapper, next to a factor that is the same zoom divided by PhysicalFactor. A change of zoom or
// position updates the mapper first, then the margins and scroll bars, and last the canvas window,
// since each step reads the results of the one before. RefreshView then tells the map window which
// part is visible. Actions are also sent to the frame as events, and the Apply methods replay such
// events without sending the same action again.
IMPLEMENT_DYNAMIC(DispXView, CView)

DispXView::DispXView(Img* image, ViewHolder* frame, DisplayDoc* doc, int channel) : m_frame(frame)
{
    if (!Create(frame ? frame->holderWindow() : nullptr, 0, CRect(0, 0, 0, 0)))
        return;
    SetBackgroundColour(wxColour(128, 128, 128));
    m_canvas = new DispXCanvas(image, this, this, false, doc, channel);
    // The canvas stays hidden until the holder shows it.
    m_canvas->Hide();
    // The base state at 1/1, then the actual size, which stores the factor 1 ÷ X.
    SetImageWidth(m_canvas->ImageWidth());
    SetImageHeight(m_canvas->ImageHeight());
    SetScrollPosX(0);
    SetScrollPosY(0);
    SetZoomNumerator(1);
    SetZoomDenominator(1);
    SetZoomFactor(1.0);
    storeZoom({1, 1});
    SetDisplayWidth(-1);
    SetDisplayHeight(-1);
}

DispXView::~DispXView() = default;

DispXMap* DispXView::GetMapWindow() const
{
    return m_canvas ? m_canvas->GetMapWindow() : nullptr;
}

double DispXView::PhysicalFactor() const
{
    return m_canvas ? m_canvas->PhysicalFactor() : 1.0;
}

CSize DispXView::ClientSize() const
{
    CRect r;
    GetClientRect(&r);
    return r.Size();
}

CPoint DispXView::CentreImagePoint() const
{
    const CSize s = ClientSize();
    const CPoint c = ViewToCanvas({s.cx / 2, s.cy / 2});
    return CanvasToImage(c.x, c.y, true);
}

CRect DispXView::GetVisibleImageRect() const
{
    const CSize s = ClientSize();
    return VisibleImageRect(s.cx, s.cy);
}

void DispXView::setRedraw(bool on)
{
    m_redraw = on;
    // Whatever changed while redrawing was off is not yet in the canvas's picture, so switching it
    // on marks that picture stale.
    if (on && m_canvas)
        m_canvas->MarkStale();
}

void DispXView::storeZoom(ZoomFraction zoom)
{
    SetZoomNumerator(zoom.numerator);
    SetZoomDenominator(zoom.denominator);
    // The zoom 2/1 with a physical factor of 0.5 is stored as a factor of 4.0. Code that needs the
    // canvas zoom multiplies by PhysicalFactor again.
    SetZoomFactor(zoom.value() / PhysicalFactor());
}

void DispXView::NormaliseZoom()
{
    // The fraction is replaced by the one ZoomToFraction finds for its value; when it finds none,
    // the zoom stays as it is. The denominator must not be zero here.
    if (const auto z =
            ZoomToFraction(static_cast<double>(GetZoomNumerator()) / GetZoomDenominator(), kZoomTolerance))
        storeZoom(*z);
}

void DispXView::zoomAbout(CPoint imagePoint, ZoomFraction zoom)
{
    wxBusyCursor wait;
    // The caller works out imagePoint before this call. Taken after the zoom is stored, it would
    // be computed with the new fraction and name another point.
    storeZoom(zoom);
    NormaliseZoom();
    // Setting the mode it already has makes the canvas update its status for the new zoom.
    SetMouseMode(m_mouseMode);
    // Redrawing is off while the canvas is moved to its new place, so that the one Redraw below
    // paints the final state.
    setRedraw(false);
    CenterOn(imagePoint.x, imagePoint.y);
    setRedraw(true);
    RedrawCanvas();
    UpdateLayout();
    RefreshView();
}

void DispXView::MagnifyAtCenter(int n)
{
    // A value of 3 gives the zoom 3/1, and zero or less is ignored; ReduceAtCenter turns the same
    // 3 into 1/3.
    if (n > 0)
        zoomAbout(CentreImagePoint(), {n, 1});
}

void DispXView::ReduceAtCenter(int n)
{
    if (n > 0)
        zoomAbout(CentreImagePoint(), {1, n});
}

void DispXView::ZoomToActualSize()
{
    // A view squeezed to nothing (a pane given no room) keeps its zoom: it has no centre to zoom
    // about.
    const CSize s = ClientSize();
    if (s.cx <= 0 || s.cy <= 0)
        return;
    zoomAbout(CentreImagePoint(), {1, 1});
}

void DispXView::SetMagnification(double factor)
{
    // A factor that yields no fraction leaves zoom and position unchanged.
    if (const auto z = ZoomToFraction(factor, kZoomTolerance))
        zoomAbout(CentreImagePoint(), *z);
}

void DispXView::SetMagnificationAt(int x, int y, double factor)
{
    if (const auto z = ZoomToFraction(factor, kZoomTolerance))
        zoomAbout({x, y}, *z);
}

void DispXView::SetZoomAt(int x, int y, int numerator, int denominator)
{
    if (numerator <= 0 || denominator <= 0)
        return;
    {
        wxBusyCursor wait;
        SetZoomNumerator(numerator);
        SetZoomDenominator(denominator);
        // The fraction is stored exactly as given, without NormaliseZoom, so that the event below
        // carries the same numbers the view uses.
        SetZoomFactor(static_cast<double>(numerator) / denominator / PhysicalFactor());
        SetMouseMode(m_mouseMode);
        setRedraw(false);
        CenterOn(x, y);
        setRedraw(true);
        RedrawCanvas();
        UpdateLayout();
        RefreshView();
    }
    EventZoomReduce e;
    e.x = x;
    e.y = y;
    e.numerator = numerator;
    e.denominator = denominator;
    // The event holds the stored factor, already divided by PhysicalFactor; ApplyZoomEvent
    // multiplies it back.
    e.factor = GetZoomFactor();
    if (m_frame)
        m_frame->SendEvent(&e);
}

void DispXView::ZoomStep(int x, int y, int direction)
{
    const CSize canvas = m_canvas ? CSize(GetDisplayWidth(), GetDisplayHeight()) : CSize(0, 0);
    const auto z = ZoomStepTarget(GetZoomFactor(), PhysicalFactor(), canvas.cx, canvas.cy, direction);
    // With no further step to take, the view stays as it is and no zoom event is sent.
    if (!z)
        return;
    storeZoom(*z);
    // SetZoomAt takes a numerator and denominator, so the target is stored and normalised first
    // and the fraction is then read back.
    NormaliseZoom();
    SetZoomAt(x, y, GetZoomNumerator(), GetZoomDenominator());
}

void DispXView::ZoomAtCenter(int direction)
{
    const CPoint c = CentreImagePoint();
    ZoomStep(c.x, c.y, direction);
}

void DispXView::FitToWindow(int redraw)
{
    wxBusyCursor wait;
    // The centre is taken with the old zoom, before storeZoom changes what the middle of the view
    // means.
    const CPoint centre = CentreImagePoint();
    const CSize view = ClientSize();
    // The canvas's client area and the view's, converted to image pixels without clamping.
    const CPoint c2 = CanvasToImage(GetDisplayWidth(), GetDisplayHeight(), false);
    const CPoint v2 = CanvasToImage(view.cx, view.cy, false);
    const auto z = FitToWindowZoom(GetZoomFactor() * PhysicalFactor(), c2.x, c2.y, v2.x, v2.y);
    if (!z)
        return;
    storeZoom(*z);
    SetMouseMode(m_mouseMode);
    setRedraw(false);
    CenterOn(centre.x, centre.y);
    if (redraw == 1) {
        setRedraw(true);
        RedrawCanvas();
    }
    UpdateLayout();
    RefreshView();
}

void DispXView::CenterOn(int x, int y)
{
    const CSize s = ClientSize();
    GeoMapper::CenterOn(x, y, s.cx, s.cy);
    UpdateLayout();
}

void DispXView::ScrollToImagePos(int x, int y)
{
    if (!m_canvas)
        return;
    // The position comes in image pixels and is stored in canvas pixels: -100 at a zoom of 3/2
    // becomes -150.
    SetScrollPosX(MulDivTrunc(x, GetZoomNumerator(), GetZoomDenominator()));
    SetScrollPosY(MulDivTrunc(y, GetZoomNumerator(), GetZoomDenominator()));
    UpdateMargins();
    PlaceCanvas();
    UpdateLayout();
    RefreshView();
    // The event carries the position in image pixels, so a replay scales it with the zoom then in
    // force.
    sendScroll(2, x, y);
}

void DispXView::ScrollBy(int dx, int dy)
{
    const CSize s = ClientSize();
    ScrollByClamped(dx, dy, s.cx, s.cy);
    PlaceCanvas();
    UpdateLayout();
    // The event holds the distance asked for, not the clamped one, because the replay clamps it
    // again.
    sendScroll(3, dx, dy);
}

void DispXView::MoveCanvasBy(int dx, int dy)
{
    if (!m_canvas)
        return;
    const CSize s = ClientSize();
    const CRect place = CanvasWindowPlacement(s.cx, s.cy, kMaxCanvasSide).place;
    // Only the window moves. The scroll position is unchanged, so the next PlaceCanvas puts the
    // canvas back.
    m_canvas->Move(place.left + dx, place.top + dy);
}

void DispXView::scrollBarMessage(int message, int code, int position, bool notify)
{
    const CSize view = ClientSize();
    const bool horizontal = message == kMessageHScroll;
    // A direction in which the whole canvas fits does not scroll, though the event below is still
    // sent when notify is set.
    if (m_canvas && (horizontal ? view.cx < GetDisplayWidth() : view.cy < GetDisplayHeight())) {
        UpdateScrollSteps();
        const int bar = horizontal ? SB_HORZ : SB_VERT;
        ScrollAxis axis;
        GetScrollRange(bar, &axis.min, &axis.max);
        axis.pos = GetScrollPos(bar);
        const ScrollBarStep step = ComputeScrollBarStep(
            axis, code, position, horizontal ? GetLineStepX() : GetLineStepY(),
            horizontal ? GetPageStepX() : GetPageStepY(), horizontal ? view.cx : view.cy);
        // The step may leave the bar's own position alone, but the canvas still moves to newPos.
        if (step.barSet)
            SetScrollPos(bar, step.newPos);
        if (horizontal)
            SetScrollPosX(-step.newPos);
        else
            SetScrollPosY(-step.newPos);
        UpdateMargins();
        PlaceCanvas();
        RefreshView();
    }
    // HandleScrollBar passes false, so replaying a scroll bar event does not send it again.
    if (notify)
        sendScroll(5, -1, -1, message, code, position);
}

void DispXView::HandleScrollBar(int message, int code, int position)
{
    scrollBarMessage(message, code, position, false);
}

void DispXView::OnHScroll(UINT code, UINT pos, wxScrollBar*)
{
    // The end of a scroll carries no new position, so it neither moves the canvas nor sends an
    // event.
    if (code != kEndScroll)
        scrollBarMessage(kMessageHScroll, static_cast<int>(code), static_cast<int>(pos), true);
}

void DispXView::OnVScroll(UINT code, UINT pos, wxScrollBar*)
{
    if (code != kEndScroll)
        scrollBarMessage(kMessageVScroll, static_cast<int>(code), static_cast<int>(pos), true);
}

// A press on the grey around a small image gives the keys to the canvas, whichever button it was.
void DispXView::OnLButtonDown(UINT, CPoint)
{
    if (m_canvas)
        m_canvas->SetFocus();
}

void DispXView::OnRButtonDown(UINT, CPoint)
{
    if (m_canvas)
        m_canvas->SetFocus();
}

void DispXView::PushZoomArea()
{
    // Saving the state changes nothing on screen, so no layout follows; the events use type 1 for
    // push, 2 for pop and 3 for reset.
    PushState();
    EventZoomStack e;
    e.type = 1;
    if (m_frame)
        m_frame->SendEvent(&e);
}

void DispXView::PopZoomArea()
{
    PopState();
    // The restored state may have another zoom, so the display size, scroll bars and canvas place
    // are all worked out again before the map is told.
    RecalcDisplaySize();
    RefreshView();
    EventZoomStack e;
    e.type = 2;
    if (m_frame)
        m_frame->SendEvent(&e);
}

void DispXView::ResetZoomArea()
{
    ClearStates();
    RecalcDisplaySize();
    RefreshView();
    EventZoomStack e;
    e.type = 3;
    if (m_frame)
        m_frame->SendEvent(&e);
}

void DispXView::UpdateMargins()
{
    const CSize s = ClientSize();
    GeoMapper::UpdateMargins(s.cx, s.cy);
}

void DispXView::UpdateScrollRanges()
{
    const CSize s = ClientSize();
    ScrollAxis h, v;
    ScrollRanges(s.cx, s.cy, h, v);
    // The range is set before the position, so that the position falls within the new range.
    SetScrollRange(SB_HORZ, 0, h.max);
    SetScrollRange(SB_VERT, 0, v.max);
    // A maximum of zero means that everything fits in this direction, and the bar is hidden.
    ShowScrollBar(SB_HORZ, h.max > 0);
    ShowScrollBar(SB_VERT, v.max > 0);
    SetScrollPos(SB_HORZ, h.pos);
    SetScrollPos(SB_VERT, v.pos);
}

void DispXView::PlaceCanvas()
{
    if (!m_canvas)
        return;
    // The window system keeps windows within 32767 pixels a side: a larger zoomed image gets a
    // window of that size over the part the view shows, and the canvas reads its pixels from
    // the window's origin on.
    const CSize s = ClientSize();
    const CanvasWindowPlace w = CanvasWindowPlacement(s.cx, s.cy, kMaxCanvasSide);
    m_canvasOrigin = w.origin;
    m_canvas->SetSize(w.place.left, w.place.top, w.place.Width(), w.place.Height());
    // The window may now cover another part of the image, so the old picture cannot be reused; the
    // refresh only asks for a paint.
    m_canvas->MarkStale();
    m_canvas->CView::Refresh(false);
}

void DispXView::UpdateLayout()
{
    UpdateMargins();
    // Showing or hiding a scroll bar changes the client area: lay out once more after it.
    for (int pass = 0; pass < 2; ++pass) {
        // A vertical bar that appears in the first pass narrows the client area, and an image that
        // just fitted across may then need a horizontal bar, which the second pass finds.
        UpdateScrollRanges();
        UpdateMargins();
    }
    // The canvas is placed last because its position depends on the final margins and client size.
    PlaceCanvas();
}

void DispXView::RecalcDisplaySize()
{
    SetDisplayWidth(-1);
    SetDisplayHeight(-1);
    // Redrawing stays off during the layout, and the canvas is then painted once with its final
    // size.
    setRedraw(false);
    UpdateLayout();
    setRedraw(true);
    RedrawCanvas();
}

void DispXView::RefreshView()
{
    if (m_canvas)
        if (DispXMap* map = m_canvas->GetMapWindow()) {
            const CRect v = GetVisibleImageRect();
            map->showVisibleArea(v.left, v.top, v.right, v.bottom);
        }
    // This is sent even when no map is open, so the frame learns of each refresh.
    sendScroll(4, -1, -1);
}

void DispXView::RedrawCanvas()
{
    if (m_canvas)
        m_canvas->Redraw();
}

void DispXView::SetMouseMode(int mode)
{
    // The old mode has to be compared before it is overwritten on the next line.
    const bool leaving13 = m_mouseMode == kModeCopyRegion && mode != kModeCopyRegion;
    m_mouseMode = mode;
    if (!m_canvas)
        return;
    if (mode == kModeNone)
        m_canvas->ClearModeMarks();
    m_canvas->UpdateModeStatus(mode);
    // Only leaving the copy region mode forces a redraw here; a change between other modes does
    // not.
    if (leaving13)
        m_canvas->Redraw();
}

int DispXView::ForwardCanvasCommand(int code)
{
    // Without a canvas the result is 0.
    return m_canvas ? m_canvas->HandleCommand(code) : 0;
}

void DispXView::OpenMapWindow()
{
    if (m_canvas)
        m_canvas->OpenMapWindow();
}

void DispXView::ToggleMapWindow()
{
    if (m_canvas)
        m_canvas->ToggleMapWindow();
}

void DispXView::UpdateMapWindow()
{
    if (m_canvas)
        m_canvas->UpdateMapWindow();
}

void DispXView::MoveMapWindowHome()
{
    if (m_canvas)
        m_canvas->MoveMapWindowHome();
}

void DispXView::sendScroll(int type, int x, int y, int message, int code, int position)
{
    EventScroll e;
    e.type = static_cast<std::int16_t>(type);
    e.x = x;
    e.y = y;
    e.message = message;
    e.code = code;
    e.position = position;
    // The event lives on the stack, so a receiver that wants it after this call has to copy it.
    if (m_frame)
        m_frame->SendEvent(&e);
}

int DispXView::ApplyZoomEvent(double factor, int x, int y)
{
    // The stored factor is canvas zoom ÷ X: the replay turns it back into a canvas zoom.
    const double zoom = factor * PhysicalFactor();
    // The pair -1, -1 means that no point was given, and the zoom is then made about the centre.
    // Neither path sends a zoom event.
    if (x == -1 && y == -1)
        SetMagnification(zoom);
    else
        SetMagnificationAt(x, y, zoom);
    return 1;
}

int DispXView::ApplyZoomStackEvent(int type)
{
    if (type == 1) {
        // The base method is called directly because PushZoomArea would send the event a second
        // time; the pop below avoids PopZoomArea for the same reason.
        PushState();
    } else if (type == 2) {
        PopState();
        RecalcDisplaySize();
        RefreshView();
    }
    return 1;
}

int DispXView::ApplyScrollEvent(const EventScroll& e)
{
    switch (e.type) {
    case 1:
        MoveCanvasBy(e.x, e.y);
        break;
    case 2:
        if (m_canvas) {
            // These are the steps of ScrollToImagePos without its event of type 2.
            SetScrollPosX(MulDivTrunc(e.x, GetZoomNumerator(), GetZoomDenominator()));
            SetScrollPosY(MulDivTrunc(e.y, GetZoomNumerator(), GetZoomDenominator()));
            UpdateMargins();
            PlaceCanvas();
            UpdateLayout();
            RefreshView();
        }
        break;
    case 3: {
        const CSize s = ClientSize();
        // This repeats ScrollBy without its event of type 3.
        ScrollByClamped(e.x, e.y, s.cx, s.cy);
        PlaceCanvas();
        UpdateLayout();
        break;
    }
    case 4:
        // The map is updated directly, since RefreshView would answer each replayed event of type
        // 4 with another one.
        if (m_canvas)
            if (DispXMap* map = m_canvas->GetMapWindow()) {
                const CRect v = GetVisibleImageRect();
                map->showVisibleArea(v.left, v.top, v.right, v.bottom);
            }
        break;
    case 5:
        HandleScrollBar(e.message, e.code, e.position);
        break;
    default:
        break;
    }
    return 1;
}

void DispXView::OnSize(UINT, int cx, int cy)
{
    // A view squeezed to nothing keeps its scroll position and layout until it has room again.
    if (cx <= 0 || cy <= 0)
        return;
    UpdateScrollRanges();
    UpdateMargins();
    PlaceCanvas();
    // The whole view is repainted so that the grey around the canvas matches its new place.
    CView::Refresh();
    RefreshView();
}

} // namespace blotara
