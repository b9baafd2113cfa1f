// GeoMapper.cpp -- the geometry of one zoomed and scrolled image view.
#include "display/GeoMapper.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace blotara {
namespace {

// Converts positions between image pixels, the zoomed canvas and the view, and keeps the canvas
// size and scroll position of the current state. A scroll position is the canvas's offset in the
// view, so it turns negative as the view moves right or down; scroll bars use the negated value.
// CenterOn() shows the order to keep: set the scroll position, recompute the canvas size with -1,
// then call UpdateMargins(), which centres or pulls back the canvas by those sizes. The scaling
// helpers multiply in 64 bits and clamp the result to int.
int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// GDI's rounding of a scaled coordinate: half away from zero, on a 64-bit product.
int mulDivRound(int v, int num, int den)
{
    if (den == 0)
        return 0;
    const std::int64_t p = static_cast<std::int64_t>(v) * num;
    // Adding half the divisor does the rounding: 5 * 1 / 2 becomes (10 + 2) / 4 = 3. Magnitudes
    // are used here and the sign is put back below, so -5 gives -3.
    std::int64_t q = (std::abs(p) * 2 + std::abs(static_cast<std::int64_t>(den))) /
                     (2 * std::abs(static_cast<std::int64_t>(den)));
    if ((p < 0) != (den < 0))
        q = -q;
    return clampToInt(q);
}

} // namespace

// Drops the fraction towards zero, so 7 * 1 / 2 gives 3 and -7 * 1 / 2 gives -3; a zero
// denominator gives 0.
int MulDivTrunc(int v, int num, int den)
{
    if (den == 0)
        return 0;
    return clampToInt(static_cast<std::int64_t>(v) * num / den);
}

ScrollBarStep ComputeScrollBarStep(ScrollAxis axis, int code, int rawPosition, int line, int page, int client)
{
    ScrollBarStep s;
    const int thumb = std::min(axis.max, rawPosition & 0xFFFF);
    if (page == 0)
        page = client;
    const int cur = axis.pos;
    s.newPos = cur;
    auto up = [&](int step) {
        if (cur == axis.min)
            return;
        int next = cur - step;
        // Near the end the step is cut to the distance left, so bar and canvas stay together: from
        // 10 with min 0 and step 16, newPos is 0 and canvasMove is 10.
        if (next < axis.min) {
            step = cur - axis.min;
            next = axis.min;
        }
        s.newPos = next;
        s.canvasMove = step;
        s.barSet = true;
    };
    auto down = [&](int step) {
        if (cur == axis.max)
            return;
        int next = cur + step;
        if (next > axis.max) {
            step = axis.max - cur;
            next = axis.max;
        }
        s.newPos = next;
        s.canvasMove = -step;
        s.barSet = true;
    };
    switch (code) {
    case kLineUp:
        up(line);
        break;
    case kLineDown:
        down(line);
        break;
    case kPageUp:
        up(page);
        break;
    case kPageDown:
        down(page);
        break;
    case kThumbPosition:
    case kThumbTrack: {
        // The canvas moves against the thumb: going from 30 to 50 gives -20. The inner max keeps
        // the upper bound from falling below the lower one, which std::clamp does not allow.
        const int c = std::clamp(cur, 0, std::max(axis.max, 0));
        s.newPos = thumb;
        s.canvasMove = c - thumb;
        s.barSet = true;
        break;
    }
    default:
        break;
    }
    return s;
}

void GeoMapper::ResetMapping()
{
    m_pushed.clear();
    m_marginX = m_marginY = 0;
    m_imageWidth = m_imageHeight = 0;
    m_lineStepY = 16;
    m_pageStepY = 64;
    m_lineStepX = 16;
    m_pageStepX = 64;
}

// A width of -1 asks for the one that follows from image width and zoom, so both must be set
// first.
void GeoMapper::SetDisplayWidth(int w)
{
    m_current().displayWidth =
        w == -1 ? MulDivTrunc(m_imageWidth, GetZoomNumerator(), GetZoomDenominator()) : w;
}

void GeoMapper::SetDisplayHeight(int h)
{
    m_current().displayHeight =
        h == -1 ? MulDivTrunc(m_imageHeight, GetZoomNumerator(), GetZoomDenominator()) : h;
}

void GeoMapper::SetImageWidth(int w)
{
    m_current().displayWidth = MulDivTrunc(w, GetZoomNumerator(), GetZoomDenominator());
    m_imageWidth = w;
}

void GeoMapper::SetImageHeight(int h)
{
    m_current().displayHeight = MulDivTrunc(h, GetZoomNumerator(), GetZoomDenominator());
    m_imageHeight = h;
}

void GeoMapper::PushState()
{
    const MappingState below = m_current();
    m_pushed.push_back(below);
}

void GeoMapper::PopState()
{
    if (!m_pushed.empty())
        m_pushed.pop_back();
}

void GeoMapper::ClearStates()
{
    m_pushed.clear();
}

// Truncation means a round trip can miss its start: at zoom 1/3, image 5 maps to window 1, which
// maps back to 3.
int GeoMapper::WindowToImageX(int v) const
{
    return MulDivTrunc(v, GetZoomDenominator(), GetZoomNumerator());
}
int GeoMapper::WindowToImageY(int v) const
{
    return MulDivTrunc(v, GetZoomDenominator(), GetZoomNumerator());
}
int GeoMapper::ImageToWindowX(int v) const
{
    return MulDivTrunc(v, GetZoomNumerator(), GetZoomDenominator());
}
int GeoMapper::ImageToWindowY(int v) const
{
    return MulDivTrunc(v, GetZoomNumerator(), GetZoomDenominator());
}

CPoint GeoMapper::CanvasToImage(int x, int y, bool clamp) const
{
    CPoint p{mulDivRound(x, m_imageWidth, GetDisplayWidth()),
             mulDivRound(y, m_imageHeight, GetDisplayHeight())};
    if (clamp) {
        // Rounding can land one past the end: with a canvas of 200 for an image of 100, x = 199
        // gives 99.5, rounded to 100 and held to 99. An empty image gives 0.
        p.x = std::clamp(p.x, 0, std::max(m_imageWidth - 1, 0));
        p.y = std::clamp(p.y, 0, std::max(m_imageHeight - 1, 0));
    }
    return p;
}

CPoint GeoMapper::ImageToCanvas(int x, int y) const
{
    return {mulDivRound(x, GetDisplayWidth(), m_imageWidth),
            mulDivRound(y, GetDisplayHeight(), m_imageHeight)};
}

CRect GeoMapper::ImageRectToCanvas(const CRect& r) const
{
    // The extra pixel on each side covers what truncation may cut off; negative edges become 0.
    return CRect(std::max(ImageToWindowX(r.left) - 1, 0), std::max(ImageToWindowY(r.top) - 1, 0),
                 std::max(ImageToWindowX(r.right) + 1, 0), std::max(ImageToWindowY(r.bottom) + 1, 0));
}

void GeoMapper::UpdateMargins(int clientW, int clientH)
{
    MappingState& s = m_current();
    if (s.displayWidth < clientW) {
        m_marginX = clientW / 2 - s.displayWidth / 2;
        s.scrollX = 0;
    } else {
        m_marginX = 0;
    }
    if (s.displayHeight < clientH) {
        m_marginY = clientH / 2 - s.displayHeight / 2;
        s.scrollY = 0;
    } else {
        m_marginY = 0;
    }
    // Closes a gap after the canvas's end: client 500, canvas 800 and scroll -400 would leave 100
    // pixels empty, so scroll becomes -300.
    if (m_marginX == 0 && static_cast<std::int64_t>(s.scrollX) + s.displayWidth < clientW)
        s.scrollX = clientW - s.displayWidth;
    if (m_marginY == 0 && static_cast<std::int64_t>(s.scrollY) + s.displayHeight < clientH)
        s.scrollY = clientH - s.displayHeight;
}

CRect GeoMapper::CanvasPlacement() const
{
    const int x = m_marginX + GetScrollPosX();
    const int y = m_marginY + GetScrollPosY();
    return CRect(x, y, x + GetDisplayWidth(), y + GetDisplayHeight());
}

CanvasWindowPlace GeoMapper::CanvasWindowPlacement(int clientW, int clientH, int maxSide) const
{
    const CRect whole = CanvasPlacement();
    // One axis: the window's start in the view, its extent and the canvas pixel at its start.
    struct Axis {
        int start, extent, origin;
    };
    auto axis = [maxSide](int start, int extent, int client) {
        if (extent <= maxSide)
            return Axis{start, extent, 0};
        // The window is centred on what the view shows, held inside the canvas, so a scroll of
        // less than the spare width on either side needs no other window.
        const std::int64_t shown = std::max<std::int64_t>(-static_cast<std::int64_t>(start), 0);
        const std::int64_t spare = (maxSide - std::clamp(client, 0, maxSide)) / 2;
        // With start -5000, extent 20000, maxSide 8000 and client 1000, shown is 5000 and spare
        // 3500, so origin is 1500 and the window starts at -3500 in the view.
        const int origin = static_cast<int>(
            std::clamp<std::int64_t>(shown - spare, 0, static_cast<std::int64_t>(extent) - maxSide));
        return Axis{clampToInt(static_cast<std::int64_t>(start) + origin), maxSide, origin};
    };
    const Axis x = axis(whole.left, GetDisplayWidth(), clientW);
    const Axis y = axis(whole.top, GetDisplayHeight(), clientH);
    return {CRect(x.start, y.start, x.start + x.extent, y.start + y.extent), CPoint(x.origin, y.origin)};
}

void GeoMapper::CenterOn(int x, int y, int clientW, int clientH)
{
    const int n = GetZoomNumerator();
    const int d = GetZoomDenominator();
    const std::int64_t sx =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(MulDivTrunc(x, n, d)) - clientW / 2, 0,
                                 std::max(MulDivTrunc(m_imageWidth, n, d), 0));
    const std::int64_t sy =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(MulDivTrunc(y, n, d)) - clientH / 2, 0,
                                 std::max(MulDivTrunc(m_imageHeight, n, d), 0));
    // This may still scroll too far, and UpdateMargins() corrects it: image width 1000 at zoom 2,
    // x = 900 and client 500 give -1550 here and -1500 in the end.
    SetScrollPosX(clampToInt(-sx));
    SetScrollPosY(clampToInt(-sy));
    SetDisplayWidth(-1);
    SetDisplayHeight(-1);
    UpdateMargins(clientW, clientH);
}

// Returns the move left after the limits, not the one asked for: client 500, canvas 800, scroll
// -250 and dx -100 give -50.
CPoint GeoMapper::ScrollByClamped(int dx, int dy, int clientW, int clientH)
{
    MappingState& s = m_current();
    std::int64_t ddx = dx;
    std::int64_t ddy = dy;
    if (s.scrollX + ddx < static_cast<std::int64_t>(clientW) - s.displayWidth)
        ddx = static_cast<std::int64_t>(clientW) - s.displayWidth - s.scrollX;
    if (s.scrollY + ddy < static_cast<std::int64_t>(clientH) - s.displayHeight)
        ddy = static_cast<std::int64_t>(clientH) - s.displayHeight - s.scrollY;
    // Tested after the lower limits so that it wins when the canvas is smaller than the view and
    // both cannot hold.
    if (s.scrollX + ddx > 0)
        ddx = -s.scrollX;
    if (s.scrollY + ddy > 0)
        ddy = -s.scrollY;
    s.scrollX = clampToInt(s.scrollX + ddx);
    s.scrollY = clampToInt(s.scrollY + ddy);
    UpdateMargins(clientW, clientH);
    return {clampToInt(ddx), clampToInt(ddy)};
}

void GeoMapper::ScrollRanges(int clientW, int clientH, ScrollAxis& horizontal, ScrollAxis& vertical) const
{
    auto axis = [](int scroll, int view, int canvas) {
        ScrollAxis a;
        int p = -scroll;
        if (canvas - view < 1)
            p = 0;
        // A position beyond the normal end stretches the range to hold it: canvas 800, view 500
        // and scroll -400 give max 400 instead of 300.
        if (p != 0 && static_cast<std::int64_t>(view) + p > canvas)
            a.max = p;
        else
            a.max = std::max(canvas - view, 0);
        a.pos = p;
        return a;
    };
    horizontal = axis(GetScrollPosX(), clientW, GetDisplayWidth());
    vertical = axis(GetScrollPosY(), clientH, GetDisplayHeight());
}

// The steps are shares of the canvas, 80 and 240 for 800 pixels, so they need updating when its
// size changes.
void GeoMapper::UpdateScrollSteps()
{
    m_lineStepX = MulDivTrunc(GetDisplayWidth(), 10, 100);
    m_pageStepX = MulDivTrunc(GetDisplayWidth(), 30, 100);
    m_lineStepY = MulDivTrunc(GetDisplayHeight(), 10, 100);
    m_pageStepY = MulDivTrunc(GetDisplayHeight(), 30, 100);
}

CRect GeoMapper::VisibleImageRect(int clientW, int clientH) const
{
    const CPoint a = ViewToCanvas({0, 0});
    const CPoint b = ViewToCanvas({clientW, clientH});
    // Clamping makes view corners that lie in the margins count as the image's edge pixels.
    const CPoint p1 = CanvasToImage(a.x, a.y, true);
    const CPoint p2 = CanvasToImage(b.x, b.y, true);
    return CRect(p1.x, p1.y, p2.x - p1.x + 1, p2.y - p1.y + 1);
}

} // namespace blotara
