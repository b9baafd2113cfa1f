// display/GeoMapper.h -- the geometry of one zoomed and scrolled image view: image size, zoom as a
// fraction and as a factor, scroll offset, zoomed size, centring margins, scroll-bar steps and the
// stack of zoom-area states. The canvas is as large as the zoomed image and the view scrolls by
// moving it, so canvas pixels relate to image pixels by the zoom alone; its window is the whole
// canvas unless that is larger than a window can be.
#pragma once

#include <ui/Types.h>

#include <vector>

namespace blotara {

struct MappingState {
    int scrollX = 0; ///< offset of the canvas in the view, 0 or negative
    int scrollY = 0;
    int displayWidth = 0; ///< the zoomed image, window pixels
    int displayHeight = 0;
    int zoomNumerator = 1;
    int zoomDenominator = 1;
    double zoomFactor = 1.0; ///< numerator ÷ denominator ÷ the physical factor
};

/// One axis of a scroll bar: its range and position.
struct ScrollAxis {
    int min = 0;
    int max = 0;
    int pos = 0;
};

/// What a scroll-bar message does on one axis: the bar's new position and how far the canvas moves.
struct ScrollBarStep {
    int newPos = 0;
    int canvasMove = 0;
    bool barSet = false;
};

/// The canvas window as the toolkit can have it: its place in the view and the canvas pixel its
/// top-left pixel shows. A zoomed image within the window limit gets a window of its own size at
/// origin 0; a larger one gets a window of the limit's size over the part the view shows.
struct CanvasWindowPlace {
    CRect place;
    CPoint origin;
};

/// Scroll codes as the scroll bars send them.
enum ScrollCode : int {
    kLineUp = 0,
    kLineDown = 1,
    kPageUp = 2,
    kPageDown = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kEndScroll = 8
};

/// The arithmetic of one scroll-bar message on an axis whose bar has `axis`; `rawPosition` is the
/// message's thumb position (its low 16 bits count), `line` and `page` the steps, `client` the
/// view's extent on the axis (the page when the page step is 0).
ScrollBarStep ComputeScrollBarStep(ScrollAxis axis, int code, int rawPosition, int line, int page,
                                   int client);

class GeoMapper {
public:
    GeoMapper() { ResetMapping(); }
    virtual ~GeoMapper() = default;

    void ResetMapping();

    // ---- the current state
    int GetScrollPosX() const { return m_current().scrollX; }
    int GetScrollPosY() const { return m_current().scrollY; }
    void SetScrollPosX(int v) { m_current().scrollX = v; }
    void SetScrollPosY(int v) { m_current().scrollY = v; }
    int GetDisplayWidth() const { return m_current().displayWidth; }
    int GetDisplayHeight() const { return m_current().displayHeight; }
    /// -1 computes the zoomed size from the image size.
    void SetDisplayWidth(int w);
    void SetDisplayHeight(int h);
    int GetZoomNumerator() const { return m_current().zoomNumerator; }
    int GetZoomDenominator() const { return m_current().zoomDenominator; }
    void SetZoomNumerator(int v) { m_current().zoomNumerator = v; }
    void SetZoomDenominator(int v) { m_current().zoomDenominator = v; }
    double GetZoomFactor() const { return m_current().zoomFactor; }
    void SetZoomFactor(double v) { m_current().zoomFactor = v; }
    const MappingState& CurrentState() const { return m_current(); }

    // ---- the mapper's own fields
    int GetMarginX() const { return m_marginX; }
    int GetMarginY() const { return m_marginY; }
    void SetMarginX(int v) { m_marginX = v; }
    void SetMarginY(int v) { m_marginY = v; }
    int GetImageWidth() const { return m_imageWidth; }
    int GetImageHeight() const { return m_imageHeight; }
    /// Also sets the zoomed width from `w` at the current zoom.
    void SetImageWidth(int w);
    void SetImageHeight(int h);
    int GetLineStepX() const { return m_lineStepX; }
    int GetPageStepX() const { return m_pageStepX; }
    int GetLineStepY() const { return m_lineStepY; }
    int GetPageStepY() const { return m_pageStepY; }
    void SetLineStepX(int v) { m_lineStepX = v; }
    void SetPageStepX(int v) { m_pageStepX = v; }
    void SetLineStepY(int v) { m_lineStepY = v; }
    void SetPageStepY(int v) { m_pageStepY = v; }

    // ---- the zoom-area stack
    /// The new state starts as a copy of the one below it, so nothing ever converts with a zero zoom.
    void PushState();
    void PopState();
    void ClearStates();
    bool HasPushedStates() const { return !m_pushed.empty(); }
    int PushedCount() const { return static_cast<int>(m_pushed.size()); }

    // ---- canvas pixels and image pixels (truncation toward zero, 64-bit products)
    int WindowToImageX(int v) const;
    int WindowToImageY(int v) const;
    int ImageToWindowX(int v) const;
    int ImageToWindowY(int v) const;
    CPoint WindowToImage(CPoint p) const { return {WindowToImageX(p.x), WindowToImageY(p.y)}; }
    CPoint ImageToWindow(CPoint p) const { return {ImageToWindowX(p.x), ImageToWindowY(p.y)}; }

    /// The canvas's own conversions, through its client size (the zoomed size), rounded to the
    /// nearest pixel; with `clamp` the point is limited to the image.
    CPoint CanvasToImage(int x, int y, bool clamp) const;
    CPoint ImageToCanvas(int x, int y) const;

    /// The canvas area that an image rectangle covers, one pixel around, not below 0.
    CRect ImageRectToCanvas(const CRect& imageRect) const;

    // ---- layout against a view client area of `clientW` × `clientH`
    /// Centres a small zoomed image and pulls the scroll offset in so no gap is left right or below.
    void UpdateMargins(int clientW, int clientH);
    /// The whole canvas's place in the view (it may be larger than a window can be).
    CRect CanvasPlacement() const;
    /// The canvas window for a view of `clientW` × `clientH`: within `maxSide` pixels a side,
    /// covering what the view shows of the canvas.
    CanvasWindowPlace CanvasWindowPlacement(int clientW, int clientH, int maxSide) const;
    /// Scrolls so that image point (x, y) comes to the view's centre, then lays out.
    void CenterOn(int x, int y, int clientW, int clientH);
    /// Scrolls by (dx, dy) window pixels, limited so the canvas covers the view; returns the shift made.
    CPoint ScrollByClamped(int dx, int dy, int clientW, int clientH);
    /// The scroll bars' ranges and positions for a view of `clientW` × `clientH`.
    void ScrollRanges(int clientW, int clientH, ScrollAxis& horizontal, ScrollAxis& vertical) const;
    /// Recomputes the line and page steps from the zoomed size (10 % and 30 %).
    void UpdateScrollSteps();
    /// The image pixels of the view's client area, as left, top, width, height.
    CRect VisibleImageRect(int clientW, int clientH) const;
    /// A view-client point in canvas pixels.
    CPoint ViewToCanvas(CPoint p) const
    {
        return {p.x - m_marginX - GetScrollPosX(), p.y - m_marginY - GetScrollPosY()};
    }

private:
    MappingState& m_current() { return m_pushed.empty() ? m_base : m_pushed.back(); }
    const MappingState& m_current() const { return m_pushed.empty() ? m_base : m_pushed.back(); }

    MappingState m_base;
    std::vector<MappingState> m_pushed;
    int m_marginX = 0;
    int m_marginY = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    int m_lineStepY = 16;
    int m_pageStepY = 64;
    int m_lineStepX = 16;
    int m_pageStepX = 64;
};

/// v × num ÷ den in 64 bits, truncated toward zero and kept to the int range; 0 for a zero divisor.
int MulDivTrunc(int v, int num, int den);

} // namespace blotara
