// DC.cpp -- the mapping, object selection, text layout and device-independent part of CDC.
#include <ui/DC.h>
#include <ui/Contrast.h>
#include <ui/DrawWatch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

// Turns drawing calls in logical units into device pixels and hands them to the dev hooks, which a
// derived device overrides and which draw nothing here. The window and viewport origins and
// extents define the mapping, and the selected pen, brush and font are held as pointers. Text from
// TextOut, DrawText and Replay passes through textAt, where a watcher can see it. CRecordingDC
// stores what reaches its hooks as DrawCall records in device pixels, and Replay draws one such
// record on another device. The colour functions at the end choose readable ink.
IMPLEMENT_DYNAMIC(CDC, CObject)

int MulDiv(int number, int numerator, int denominator)
{
    // A zero divisor gives 0 instead of a crash.
    if (denominator == 0)
        return 0;
    // The product of two ints can exceed an int, so it is formed in 64 bits.
    const long long product = static_cast<long long>(number) * numerator;
    const long long d = denominator;
    // Half away from zero: add half the divisor in the direction of the quotient's sign.
    const bool negative = (product < 0) != (d < 0);
    // MulDiv(7, 1, 2) adds 1 to 7 and divides by 2, giving 4; for -7 the magnitude goes the same
    // way and the sign comes back as -4.
    const long long half = std::llabs(d) / 2;
    const long long q = (std::llabs(product) + half) / std::llabs(d);
    return static_cast<int>(negative ? -q : q);
}

namespace {

// Zero counts as positive, so a product with the result keeps its magnitude.
int sign(int v)
{
    return v < 0 ? -1 : 1;
}

} // namespace

// The height of 0 makes deviceFontHeight fall back on its fixed pixel height.
CDC::CDC()
{
    m_defaultFont.CreateFont(0, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

CDC::~CDC() = default;

// Sets how many logical units make an inch against the device's pixels per inch. In MM_LOMETRIC at
// 96 pixels per inch, 254 units span 96 pixels.
void CDC::resetFixedExtents()
{
    const int ppi = devPixelsPerInch();
    int units = 0;
    switch (m_mapMode) {
    case MM_LOMETRIC:
        units = 254;
        break;
    case MM_HIMETRIC:
        units = 2540;
        break;
    case MM_LOENGLISH:
        units = 100;
        break;
    case MM_HIENGLISH:
        units = 1000;
        break;
    case MM_TWIPS:
        units = 1440;
        break;
    case MM_TEXT:
        m_windowExt = {1, 1};
        m_viewportExt = {1, 1};
        return;
    default:
        return; // the free modes keep the extents they had
    }
    m_windowExt = {units, units};
    // The negative height makes logical y grow upward in the metric, English and twips modes,
    // while device y grows downward.
    m_viewportExt = {ppi, -ppi};
}

int CDC::SetMapMode(int mode)
{
    // The range test relies on the mode constants running without gaps from MM_TEXT to
    // MM_ANISOTROPIC. A refused mode returns 0 and changes nothing.
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    const int old = m_mapMode;
    m_mapMode = mode;
    resetFixedExtents();
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_windowOrg;
    m_windowOrg = {x, y};
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    return SetWindowOrg(m_windowOrg.x + dx, m_windowOrg.y + dy);
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_viewportOrg;
    m_viewportOrg = {x, y};
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(m_viewportOrg.x + dx, m_viewportOrg.y + dy);
}

namespace {

// In the isotropic mode one logical unit has the same size in both directions: the direction
// with the larger scale is shrunk to the other's.
void keepIsotropic(const CSize& window, CSize& viewport)
{
    // Compares the two scales by cross-multiplying, which needs no division. A window of 100 by
    // 100 on a viewport of 200 by 100 gives 20000 against 10000, so the width is the larger scale
    // and shrinks to 100.
    const long long xs = static_cast<long long>(std::abs(viewport.cx)) * std::abs(window.cy);
    const long long ys = static_cast<long long>(std::abs(viewport.cy)) * std::abs(window.cx);
    if (xs < ys)
        viewport.cy =
            sign(viewport.cy) * MulDiv(std::abs(window.cy), std::abs(viewport.cx), std::abs(window.cx));
    else if (ys < xs)
        viewport.cx =
            sign(viewport.cx) * MulDiv(std::abs(window.cx), std::abs(viewport.cy), std::abs(window.cy));
}

} // namespace

CSize CDC::SetWindowExt(int cx, int cy)
{
    // The extents serve as divisors in both directions of the mapping, so zero is refused, and the
    // fixed modes do not let them change. {0, 0} reports the refusal.
    if ((m_mapMode != MM_ANISOTROPIC && m_mapMode != MM_ISOTROPIC) || cx == 0 || cy == 0)
        return {0, 0};
    const CSize old = m_windowExt;
    m_windowExt = {cx, cy};
    // The viewport is shrunk in place and its former size is not kept. In the isotropic mode, set
    // the window extents before the viewport's, or the viewport is fitted to the old window and
    // does not grow back.
    if (m_mapMode == MM_ISOTROPIC)
        keepIsotropic(m_windowExt, m_viewportExt);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    if ((m_mapMode != MM_ANISOTROPIC && m_mapMode != MM_ISOTROPIC) || cx == 0 || cy == 0)
        return {0, 0};
    const CSize old = m_viewportExt;
    m_viewportExt = {cx, cy};
    if (m_mapMode == MM_ISOTROPIC)
        keepIsotropic(m_windowExt, m_viewportExt);
    return old;
}

// Shifts by the window origin, scales, then shifts by the viewport origin. With window extent 254,
// viewport extent -96 and a viewport origin of 500, mapY turns 254 into -96 + 500 = 404.
int CDC::mapX(int x) const
{
    return MulDiv(x - m_windowOrg.x, m_viewportExt.cx, m_windowExt.cx) + m_viewportOrg.x;
}
int CDC::mapY(int y) const
{
    return MulDiv(y - m_windowOrg.y, m_viewportExt.cy, m_windowExt.cy) + m_viewportOrg.y;
}
// Undoes mapX only up to rounding: at 96 pixels per 254 units, logical 1 maps to pixel 0, which
// maps back to 0.
int CDC::unmapX(int x) const
{
    return MulDiv(x - m_viewportOrg.x, m_windowExt.cx, m_viewportExt.cx) + m_windowOrg.x;
}
int CDC::unmapY(int y) const
{
    return MulDiv(y - m_viewportOrg.y, m_windowExt.cy, m_viewportExt.cy) + m_windowOrg.y;
}

void CDC::LPtoDP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i)
        points[i] = {mapX(points[i].x), mapY(points[i].y)};
}

// The corners are mapped as they stand, so a mapping with y upward can leave top below bottom.
// Callers here that need an ordered rectangle normalise it afterwards.
void CDC::LPtoDP(RECT* r) const
{
    if (r)
        *r = {mapX(r->left), mapY(r->top), mapX(r->right), mapY(r->bottom)};
}

// A size has no position, so the origins stay out. The sign of the scale is kept, and a height can
// come out negative.
void CDC::LPtoDP(SIZE* s) const
{
    if (s)
        *s = {MulDiv(s->cx, m_viewportExt.cx, m_windowExt.cx),
              MulDiv(s->cy, m_viewportExt.cy, m_windowExt.cy)};
}

void CDC::DPtoLP(POINT* points, int count) const
{
    for (int i = 0; points && i < count; ++i)
        points[i] = {unmapX(points[i].x), unmapY(points[i].y)};
}

void CDC::DPtoLP(RECT* r) const
{
    if (r)
        *r = {unmapX(r->left), unmapY(r->top), unmapX(r->right), unmapY(r->bottom)};
}

void CDC::DPtoLP(SIZE* s) const
{
    if (s)
        *s = {MulDiv(s->cx, m_windowExt.cx, m_viewportExt.cx),
              MulDiv(s->cy, m_windowExt.cy, m_viewportExt.cy)};
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return devPixelsPerInch();
    case HORZRES:
        return devSize().cx;
    case VERTRES:
        return devSize().cy;
    default:
        return 0;
    }
}

// Stores the pointer, not a copy: the caller keeps the object and must select another before it
// goes. The previous pointer is returned for that purpose, and null leaves the selection alone.
CPen* CDC::SelectObject(CPen* pen)
{
    if (!pen)
        return nullptr;
    return std::exchange(m_pen, pen);
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (!brush)
        return nullptr;
    return std::exchange(m_brush, brush);
}

CFont* CDC::SelectObject(CFont* font)
{
    if (!font)
        return nullptr;
    return std::exchange(m_font, font);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // These stock objects are shared by all devices and live until the program ends, so they may
    // stay selected. The stock font is the exception, as it belongs to the device itself.
    static CPen whitePen(PS_SOLID, 0, RGB(255, 255, 255));
    static CPen blackPen(PS_SOLID, 0, RGB(0, 0, 0));
    static CPen nullPen(PS_NULL, 0, 0);
    static CBrush whiteBrush(RGB(255, 255, 255));
    static CBrush blackBrush(RGB(0, 0, 0));
    static CBrush nullBrush = [] {
        CBrush b;
        b.CreateHollowBrush();
        return b;
    }();
    switch (index) {
    case WHITE_PEN:
        return SelectObject(&whitePen);
    case BLACK_PEN:
        return SelectObject(&blackPen);
    case NULL_PEN:
        return SelectObject(&nullPen);
    case WHITE_BRUSH:
        return SelectObject(&whiteBrush);
    case BLACK_BRUSH:
        return SelectObject(&blackBrush);
    case NULL_BRUSH:
        return SelectObject(&nullBrush);
    case SYSTEM_FONT:
        return SelectObject(&m_defaultFont);
    default:
        return nullptr;
    }
}

COLORREF CDC::SetTextColor(COLORREF colour)
{
    return std::exchange(m_textColour, colour);
}
COLORREF CDC::SetBkColor(COLORREF colour)
{
    return std::exchange(m_bkColour, colour);
}
int CDC::SetBkMode(int mode)
{
    return std::exchange(m_bkMode, mode);
}
int CDC::SetROP2(int mode)
{
    return std::exchange(m_rop2, mode);
}
UINT CDC::SetTextAlign(UINT align)
{
    return std::exchange(m_textAlign, align);
}

int CDC::deviceFontHeight() const
{
    const int h = m_font->logFont().lfHeight;
    // A font of height 0 has no size of its own and gets 16 pixels whatever the mapping.
    if (h == 0)
        return 16;
    // The sign tells a character height (negative) from a cell height (positive), so it must
    // survive a mapping that flips y. At 96 pixels per 254 units, -35 becomes -13, not 13.
    return sign(h) * std::abs(MulDiv(h, m_viewportExt.cy, m_windowExt.cy));
}

int CDC::devicePenWidth() const
{
    const int w = std::abs(MulDiv(m_pen->width(), m_viewportExt.cx, m_windowExt.cx));
    // A pen of width 0, or one scaled below a pixel, still draws one pixel wide.
    return std::max(w, 1);
}

std::vector<CPoint> CDC::toDevice(const POINT* points, int count) const
{
    std::vector<CPoint> out;
    // A negative count would turn into a huge reservation, so it counts as zero.
    out.reserve(count > 0 ? std::size_t(count) : 0);
    for (int i = 0; points && i < count; ++i)
        out.emplace_back(mapX(points[i].x), mapY(points[i].y));
    return out;
}

// The position is kept in logical units and mapped only when LineTo draws, so a change of mapping
// in between moves the line's start as well.
CPoint CDC::MoveTo(int x, int y)
{
    return std::exchange(m_position, CPoint(x, y));
}

namespace ui::detail {

// Empty until setLineWatcher fills it, which Polyline tests before each report.
std::function<void(const DrawnLine&)>& lineWatcher()
{
    static std::function<void(const DrawnLine&)> watcher;
    return watcher;
}

// Handed out by reference so that DrawingFor can set it and later put the former window back.
const void*& drawingFor()
{
    static const void* window = nullptr;
    return window;
}

// The window a drawing lands on: the device's own, else the one its picture is drawn for.
const void* drawnOn(const void* deviceWindow)
{
    return deviceWindow ? deviceWindow : drawingFor();
}

} // namespace ui::detail

BOOL CDC::LineTo(int x, int y)
{
    // The two points go straight to the device, without passing the line watcher that Polyline
    // serves.
    const POINT line[2] = {m_position, {x, y}};
    const auto device = toDevice(line, 2);
    devPolyline(device);
    m_position = {x, y};
    return 1;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return 0;
    const auto device = toDevice(points, count);
    // Inverting pens draw what goes away again; two points are a tick, a frame's side or a legend.
    if (const auto& watcher = ui::detail::lineWatcher();
        watcher && device.size() >= 3 && m_rop2 == R2_COPYPEN && m_pen->style() != PS_NULL)
        watcher(ui::DrawnLine{device, ui::detail::drawnOn(devWindow())});
    devPolyline(device);
    return 1;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return 0;
    devPolygon(toDevice(points, count));
    return 1;
}

namespace {

CRect normalized(CRect r)
{
    // Device code gets left and top as the smaller edges, whichever way the mapping or the caller
    // orders them.
    r.NormalizeRect();
    return r;
}

} // namespace

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    devRectangle(normalized({mapX(left), mapY(top), mapX(right), mapY(bottom)}));
    return 1;
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    devEllipse(normalized({mapX(left), mapY(top), mapX(right), mapY(bottom)}));
    return 1;
}

void CDC::FillSolidRect(const RECT* rect, COLORREF colour)
{
    if (!rect)
        return;
    devFillRect(normalized({mapX(rect->left), mapY(rect->top), mapX(rect->right), mapY(rect->bottom)}),
                colour);
}

void CDC::FillRect(const RECT* rect, const CBrush* brush)
{
    // A hollow brush fills nothing; FillSolidRect would otherwise paint its stored colour.
    if (rect && brush && brush->style() != BS_NULL)
        FillSolidRect(rect, brush->colour());
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour)
{
    devSetPixel({mapX(x), mapY(y)}, colour);
    // Returns the colour asked for, not one read back from the device.
    return colour;
}

void CDC::StretchPixels(const CRect& dest, int width, int height, std::span<const std::uint32_t> pixels)
{
    // The span must hold exactly one value per source pixel, because the device walks it by width
    // and height. The product is formed in size_t so that large pictures do not overflow an int.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    CRect device = dest;
    LPtoDP(&device);
    // Normalising drops the mapping's direction, so an upward y axis does not turn the picture
    // over.
    device.NormalizeRect();
    if (device.IsRectEmpty())
        return;
    devStretchPixels(device, width, height, pixels);
}

BOOL CDC::TextOut(int x, int y, std::string_view text)
{
    const CSize extent = devTextExtent(text);
    const TEXTMETRIC tm = devTextMetrics();
    CPoint p(mapX(x), mapY(y));
    // TA_CENTER includes the bit of TA_RIGHT, so the whole pattern is compared and tested first.
    // TA_BASELINE and TA_BOTTOM below stand in the same relation.
    if ((m_textAlign & TA_CENTER) == TA_CENTER)
        p.x -= extent.cx / 2;
    else if (m_textAlign & TA_RIGHT)
        p.x -= extent.cx;
    if ((m_textAlign & TA_BASELINE) == TA_BASELINE)
        p.y -= tm.tmAscent;
    else if (m_textAlign & TA_BOTTOM)
        p.y -= extent.cy;
    // Painted before the text, which it would otherwise cover.
    if (m_bkMode == OPAQUE)
        devFillRect(CRect(p, extent), m_bkColour);
    textAt(p, text, nullptr);
    return 1;
}

namespace {

// Prefix marks and tabs resolved, then the text cut into lines.
std::vector<std::string> textLines(std::string_view text, UINT format)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A single ampersand is a prefix mark and is dropped, while a doubled one stands for
        // itself: "A && &B" becomes "A & B".
        if (c == '&' && !(format & DT_NOPREFIX)) {
            if (i + 1 < text.size() && text[i + 1] == '&')
                ++i;
            else
                continue;
            c = '&';
        }
        if (c == '\t' && (format & DT_EXPANDTABS)) {
            // Fills up to the next multiple of 8, counted in bytes from the last newline: after
            // "abc" the column is 3 and 5 spaces follow. Without a newline, npos + 1 wraps to 0,
            // the start of the text.
            const std::size_t column = plain.size() - (plain.rfind('\n') + 1);
            plain.append(8 - column % 8, ' ');
            continue;
        }
        if (c == '\r')
            continue;
        plain += c;
    }
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        std::replace(plain.begin(), plain.end(), '\n', ' ');
        lines.push_back(plain);
        return lines;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = plain.find('\n', start);
        // At the last line end is npos, and substr cuts the length to what is left. Empty text
        // still gives one empty line, and a final newline adds one.
        lines.push_back(plain.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

} // namespace

int CDC::DrawText(std::string_view text, RECT* rect, UINT format)
{
    if (!rect)
        return 0;
    CRect box = normalized({mapX(rect->left), mapY(rect->top), mapX(rect->right), mapY(rect->bottom)});
    std::vector<std::string> lines = textLines(text, format);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        std::vector<std::string> wrapped;
        for (const std::string& line : lines) {
            std::string current;
            std::size_t pos = 0;
            // The test includes the end of the line, so an empty line still gives one output line
            // and a trailing space is kept.
            while (pos <= line.size()) {
                std::size_t space = line.find(' ', pos);
                if (space == std::string::npos)
                    space = line.size();
                const std::string word = line.substr(pos, space - pos);
                const std::string candidate = current.empty() ? word : current + ' ' + word;
                // Breaks before the word that would overflow. A single word wider than the box is
                // not split and stands alone on its line.
                if (!current.empty() && devTextExtent(candidate).cx > box.Width()) {
                    wrapped.push_back(current);
                    current = word;
                } else {
                    current = candidate;
                }
                pos = space + 1;
            }
            wrapped.push_back(current);
        }
        lines = std::move(wrapped);
    }
    // Relies on the device reporting a full line height even for empty text.
    const int lineHeight = devTextExtent("").cy;
    const int total = lineHeight * int(lines.size());

    // Measures only: nothing is drawn, and of the caller's rectangle just the right and bottom
    // edges change. Wrapping has already been applied, so the height covers the wrapped lines.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, int(devTextExtent(line).cx));
        CRect fitted(box.left, box.top, box.left + widest, box.top + total);
        DPtoLP(&fitted);
        rect->right = fitted.right;
        // The rectangle keeps its logical top; its bottom lies the text's height away in the
        // direction the mapping gives y.
        rect->bottom = fitted.bottom;
        return std::abs(MulDiv(total, m_windowExt.cy, m_viewportExt.cy));
    }

    int y = box.top;
    // Vertical alignment applies to single-line text alone; other text starts at the top of the
    // box. DT_BOTTOM wins over DT_VCENTER when both are set.
    if (format & DT_SINGLELINE) {
        if (format & DT_BOTTOM)
            y = box.bottom - total;
        else if (format & DT_VCENTER)
            y = box.top + (box.Height() - total) / 2;
    }
    const CRect* clip = (format & DT_NOCLIP) ? nullptr : &box;
    // A left-aligned line on a transparent background needs no width.
    const bool needWidth = (format & (DT_CENTER | DT_RIGHT)) || m_bkMode == OPAQUE;
    for (const std::string& line : lines) {
        const int w = needWidth ? devTextExtent(line).cx : 0;
        int x = box.left;
        if (format & DT_CENTER)
            x = box.left + (box.Width() - w) / 2;
        else if (format & DT_RIGHT)
            x = box.right - w;
        if (m_bkMode == OPAQUE)
            devFillRect(CRect(x, y, x + w, y + lineHeight), m_bkColour);
        textAt({x, y}, line, clip);
        y += lineHeight;
    }
    // Goes back to logical units, without the sign an upward y axis would give.
    return std::abs(MulDiv(total, m_windowExt.cy, m_viewportExt.cy));
}

// The clip is stored in device pixels, so a later change of mapping does not move it. Each call
// can only narrow the region until RemoveClip drops it entirely.
void CDC::IntersectClipRect(const CRect& rect)
{
    CRect device = rect;
    LPtoDP(&device);
    device.NormalizeRect();
    if (m_hasClip) {
        device.left = std::max(device.left, m_clip.left);
        device.top = std::max(device.top, m_clip.top);
        // Keeps the edges from crossing when the two regions do not meet: 20 to 30 cut by a clip
        // of 0 to 10 becomes 20 to 20, which is empty.
        device.right = std::max(device.left, std::min(device.right, m_clip.right));
        device.bottom = std::max(device.top, std::min(device.bottom, m_clip.bottom));
    }
    m_clip = device;
    m_hasClip = true;
    devClip(&m_clip);
}

void CDC::RemoveClip()
{
    m_hasClip = false;
    m_clip = CRect();
    devClip(nullptr);
}

// Draws one recorded call with the recorded pen, brush, font, colours and modes, then puts this
// device's own state back. Clips and page breaks return before that swap, so a clip stays in force
// for the calls that follow.
void CDC::Replay(const ui::DrawCall& call)
{
    using Kind = ui::DrawCall::Kind;
    if (call.kind == Kind::Clip) {
        // Recorded in device pixels already: set as it stands, not through this device's mapping.
        m_hasClip = call.clipped;
        m_clip = call.clipped ? call.rect : CRect();
        devClip(call.clipped ? &m_clip : nullptr);
        return;
    }
    if (call.kind == Kind::StartPage) {
        StartPage();
        return;
    }
    if (call.kind == Kind::EndPage) {
        EndPage();
        return;
    }
    CPen pen(call.penStyle, call.penWidth, call.penColour);
    CBrush brush;
    if (call.brushStyle == BS_NULL)
        brush.CreateHollowBrush();
    else
        brush.CreateSolidBrush(call.brushColour);
    CFont font;
    font.CreateFontIndirect(&call.font);

    // The recorded pixels are this device's pixels: the identity mapping, for this call only.
    const int mode = m_mapMode;
    const CPoint windowOrg = m_windowOrg, viewportOrg = m_viewportOrg;
    const CSize windowExt = m_windowExt, viewportExt = m_viewportExt;
    // The selected pointers are about to refer to objects local to this call, so each must be put
    // back before it returns.
    CPen* const oldPen = m_pen;
    CBrush* const oldBrush = m_brush;
    CFont* const oldFont = m_font;
    const COLORREF textColour = m_textColour, bkColour = m_bkColour;
    const int bkMode = m_bkMode, rop = m_rop2;
    m_mapMode = MM_TEXT;
    m_windowOrg = m_viewportOrg = CPoint();
    // With extents of 1 the recorded pen width and font height pass through devicePenWidth and
    // deviceFontHeight unscaled, as record stored them in pixels.
    m_windowExt = m_viewportExt = CSize(1, 1);
    m_pen = &pen;
    m_brush = &brush;
    m_font = &font;
    m_textColour = call.textColour;
    m_bkColour = call.bkColour;
    m_bkMode = call.bkMode;
    m_rop2 = call.rop;

    // The hooks are called directly, so nothing is mapped twice and replayed polylines skip the
    // line watcher. Text goes through textAt and is still reported.
    switch (call.kind) {
    case Kind::Polyline:
        devPolyline(call.points);
        break;
    case Kind::Polygon:
        devPolygon(call.points);
        break;
    case Kind::Rectangle:
        devRectangle(call.rect);
        break;
    case Kind::Ellipse:
        devEllipse(call.rect);
        break;
    case Kind::Fill:
        devFillRect(call.rect, call.colour);
        break;
    case Kind::Pixel:
        if (!call.points.empty())
            devSetPixel(call.points.front(), call.colour);
        break;
    case Kind::Text:
        textAt(call.points.empty() ? CPoint() : call.points.front(), call.text,
               call.clipped ? &call.rect : nullptr);
        break;
    case Kind::Pixels:
        // The hook is reached without StretchPixels, so its size check is repeated here.
        if (call.width > 0 && call.height > 0 &&
            call.pixels.size() == std::size_t(call.width) * std::size_t(call.height))
            devStretchPixels(call.rect, call.width, call.height, call.pixels);
        break;
    // Handled by the early returns above.
    case Kind::StartPage:
    case Kind::EndPage:
    case Kind::Clip:
        break;
    }

    m_mapMode = mode;
    m_windowOrg = windowOrg;
    m_viewportOrg = viewportOrg;
    m_windowExt = windowExt;
    m_viewportExt = viewportExt;
    m_pen = oldPen;
    m_brush = oldBrush;
    m_font = oldFont;
    m_textColour = textColour;
    m_bkColour = bkColour;
    m_bkMode = bkMode;
    m_rop2 = rop;
}

CSize CDC::GetTextExtent(std::string_view text) const
{
    const CSize d = devTextExtent(text);
    // Absolute values, because a mapping with y upward would otherwise report negative heights.
    return {std::abs(MulDiv(d.cx, m_windowExt.cx, m_viewportExt.cx)),
            std::abs(MulDiv(d.cy, m_windowExt.cy, m_viewportExt.cy))};
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return 0;
    // Only lengths are converted, heights by the y scale and widths by the x scale. The weight is
    // not a length and stays as the device gave it.
    TEXTMETRIC tm = devTextMetrics();
    auto ly = [&](LONG v) { return std::abs(MulDiv(v, m_windowExt.cy, m_viewportExt.cy)); };
    auto lx = [&](LONG v) { return std::abs(MulDiv(v, m_windowExt.cx, m_viewportExt.cx)); };
    tm.tmHeight = ly(tm.tmHeight);
    tm.tmAscent = ly(tm.tmAscent);
    tm.tmDescent = ly(tm.tmDescent);
    tm.tmInternalLeading = ly(tm.tmInternalLeading);
    tm.tmExternalLeading = ly(tm.tmExternalLeading);
    tm.tmAveCharWidth = lx(tm.tmAveCharWidth);
    tm.tmMaxCharWidth = lx(tm.tmMaxCharWidth);
    *metrics = tm;
    return 1;
}

namespace {

std::function<void(const ui::DrawnText&)>& textWatcher()
{
    static std::function<void(const ui::DrawnText&)> watcher;
    return watcher;
}

} // namespace

// One watcher serves all devices; a new one replaces it and an empty function turns reporting off.
void ui::setTextWatcher(std::function<void(const DrawnText&)> watcher)
{
    textWatcher() = std::move(watcher);
}

void ui::setLineWatcher(std::function<void(const DrawnLine&)> watcher)
{
    detail::lineWatcher() = std::move(watcher);
}

// Names the window a picture is drawn for while the object lives. The former value returns on
// destruction, so these objects may nest but must end in reverse order.
ui::DrawingFor::DrawingFor(const void* window) : m_previous(detail::drawingFor())
{
    detail::drawingFor() = window;
}

ui::DrawingFor::~DrawingFor()
{
    detail::drawingFor() = m_previous;
}

// Liang-Barsky on the pixel centres: the part of the segment inside each side's half-plane.
bool ui::segmentCrosses(CPoint a, CPoint b, const CRect& r)
{
    const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // Each side limits the line parameter u, which runs from 0 at a to 1 at b. A negative p means
    // the segment heads into that side's half-plane and raises u0; a positive one heads out and
    // lowers u1.
    const double p[4] = {-dx, dx, -dy, dy};
    // The right and bottom edges lie outside the rectangle, so the last pixel inside is at edge
    // minus 1. For (0,5) to (20,5) against left 10, right 15, top 0 and bottom 10, u runs from
    // 10/20 = 0.5 to 14/20 = 0.7, and the segment crosses.
    const double q[4] = {x0 - r.left, r.right - 1 - x0, y0 - r.top, r.bottom - 1 - y0};
    double u0 = 0, u1 = 1;
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside or not limited by
        // it, and dividing by p would be by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double u = q[i] / p[i];
        if (p[i] < 0)
            u0 = std::max(u0, u);
        else
            u1 = std::min(u1, u);
        if (u0 > u1)
            return false;
    }
    return true;
}

// Reports the text to the watcher, if there is one, and then draws it. The measuring is done only
// for a watcher. The clip given here is DrawText's box, or a replayed one; a region set by
// IntersectClipRect is not part of the report.
void CDC::textAt(CPoint topLeft, std::string_view text, const CRect* clip)
{
    if (const auto& watcher = textWatcher()) {
        ui::DrawnText drawn;
        drawn.text = std::string(text);
        drawn.cell = CRect(topLeft, devTextExtent(text));
        drawn.clipped = clip != nullptr;
        if (clip)
            drawn.clip = *clip;
        drawn.surface = devSize();
        drawn.capHeight = devCapHeight();
        drawn.pixelsPerInch = devPixelsPerInch();
        drawn.window = ui::detail::drawnOn(devWindow());
        watcher(drawn);
    }
    devText(topLeft, text, clip);
}

// The base device draws nothing.
void CDC::devPolyline(std::span<const CPoint>) { }
void CDC::devPolygon(std::span<const CPoint>) { }
void CDC::devRectangle(const CRect&) { }
void CDC::devEllipse(const CRect&) { }
void CDC::devFillRect(const CRect&, COLORREF) { }
void CDC::devSetPixel(CPoint, COLORREF) { }
void CDC::devText(CPoint, std::string_view, const CRect*) { }

namespace {

int characterHeight(int deviceHeight)
{
    // Negative: the character height itself; positive: a cell height, of which the character
    // takes 1/1.2.
    return deviceHeight < 0 ? -deviceHeight : int(std::lround(deviceHeight / 1.2));
}

} // namespace

CSize CDC::devTextExtent(std::string_view text) const
{
    const int ch = characterHeight(deviceFontHeight());
    return {int(text.size()) * int(std::lround(ch * 0.5)), int(std::lround(ch * 1.2))};
}

int CDC::devCapHeight() const
{
    return int(std::lround(characterHeight(deviceFontHeight()) * 0.7));
}

// Descent and internal leading are formed by subtraction, so the parts add up to the height
// despite rounding. For characters of 13 the height is 16, the leading 3, the ascent 13 and the
// descent 3.
TEXTMETRIC CDC::devTextMetrics() const
{
    const int ch = characterHeight(deviceFontHeight());
    TEXTMETRIC tm;
    tm.tmHeight = LONG(std::lround(ch * 1.2));
    tm.tmInternalLeading = tm.tmHeight - ch;
    tm.tmAscent = LONG(std::lround(tm.tmHeight * 0.8));
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmAveCharWidth = LONG(std::lround(ch * 0.5));
    tm.tmMaxCharWidth = ch;
    tm.tmWeight = m_font->logFont().lfWeight;
    return tm;
}

namespace ui {

std::string colourText(COLORREF colour)
{
    // Room for the hash, six digits and the closing zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

} // namespace ui

CRecordingDC::CRecordingDC(int pixelsPerInch, CSize size) : m_ppi(pixelsPerInch), m_size(size) { }

namespace {

std::string pointsText(std::span<const CPoint> points)
{
    std::string s;
    for (const CPoint& p : points)
        s += ' ' + std::to_string(p.x) + ',' + std::to_string(p.y);
    return s;
}

std::string rectText(const CRect& r)
{
    return std::to_string(r.left) + ',' + std::to_string(r.top) + ',' + std::to_string(r.right) + ',' +
           std::to_string(r.bottom);
}

} // namespace

// Writes the width in device pixels, so the text depends on the mapping and resolution in force
// when the call was made.
std::string CRecordingDC::penText() const
{
    const CPen& pen = GetCurrentPen();
    return " pen=" + std::to_string(pen.style()) + '/' + std::to_string(devicePenWidth()) + '/' +
           ui::colourText(pen.colour()) + " rop=" + std::to_string(GetROP2());
}

std::string CRecordingDC::brushText() const
{
    const CBrush& brush = GetCurrentBrush();
    return " brush=" + std::to_string(brush.style()) + '/' + ui::colourText(brush.colour());
}

// Adds a call holding the whole drawing state, whether its kind uses it or not, and returns it for
// the caller to fill in its shape. Pen width and font height are stored in device pixels, which is
// what Replay expects.
ui::DrawCall& CRecordingDC::record(ui::DrawCall::Kind kind)
{
    ui::DrawCall& call = m_calls.emplace_back();
    call.kind = kind;
    const CPen& pen = GetCurrentPen();
    call.penStyle = pen.style();
    call.penWidth = devicePenWidth();
    call.penColour = pen.colour();
    call.brushStyle = GetCurrentBrush().style();
    call.brushColour = GetCurrentBrush().colour();
    call.font = GetCurrentFont().logFont();
    call.font.lfHeight = deviceFontHeight();
    call.textColour = GetTextColor();
    call.bkColour = GetBkColor();
    call.bkMode = GetBkMode();
    call.rop = GetROP2();
    return call;
}

// Goes into the calls alone; the text records hold no line for a clip.
void CRecordingDC::devClip(const CRect* clip)
{
    ui::DrawCall& call = record(ui::DrawCall::Kind::Clip);
    call.clipped = clip != nullptr;
    if (clip)
        call.rect = *clip;
}

void CRecordingDC::devPolyline(std::span<const CPoint> points)
{
    // Each drawing is kept twice: as a call that Replay can draw and as a line of readable text.
    // The points are copied, since the span refers to the caller's memory.
    record(ui::DrawCall::Kind::Polyline).points.assign(points.begin(), points.end());
    m_records.push_back("polyline" + pointsText(points) + penText());
}

void CRecordingDC::devPolygon(std::span<const CPoint> points)
{
    record(ui::DrawCall::Kind::Polygon).points.assign(points.begin(), points.end());
    m_records.push_back("polygon" + pointsText(points) + penText() + brushText());
}

void CRecordingDC::devRectangle(const CRect& rect)
{
    record(ui::DrawCall::Kind::Rectangle).rect = rect;
    m_records.push_back("rectangle " + rectText(rect) + penText() + brushText());
}

void CRecordingDC::devEllipse(const CRect& rect)
{
    record(ui::DrawCall::Kind::Ellipse).rect = rect;
    m_records.push_back("ellipse " + rectText(rect) + penText() + brushText());
}

void CRecordingDC::devFillRect(const CRect& rect, COLORREF colour)
{
    ui::DrawCall& call = record(ui::DrawCall::Kind::Fill);
    call.rect = rect;
    call.colour = colour;
    m_records.push_back("fill " + rectText(rect) + ' ' + ui::colourText(colour));
}

int CRecordingDC::StartPage()
{
    // Stored among the drawings, so replaying the calls in order breaks the pages at the same
    // places.
    record(ui::DrawCall::Kind::StartPage);
    m_records.emplace_back("startpage");
    return 1;
}

int CRecordingDC::EndPage()
{
    record(ui::DrawCall::Kind::EndPage);
    m_records.emplace_back("endpage");
    return 1;
}

void CRecordingDC::devSetPixel(CPoint point, COLORREF colour)
{
    ui::DrawCall& call = record(ui::DrawCall::Kind::Pixel);
    call.points.push_back(point);
    call.colour = colour;
    m_records.push_back("pixel " + std::to_string(point.x) + ',' + std::to_string(point.y) + ' ' +
                        ui::colourText(colour));
}

void CRecordingDC::devStretchPixels(const CRect& r, int width, int height,
                                    std::span<const std::uint32_t> pixels)
{
    ui::DrawCall& call = record(ui::DrawCall::Kind::Pixels);
    call.rect = r;
    call.width = width;
    call.height = height;
    call.pixels.assign(pixels.begin(), pixels.end());
    m_records.push_back("pixels " + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
                        std::to_string(r.right) + ',' + std::to_string(r.bottom) + " from " +
                        std::to_string(width) + 'x' + std::to_string(height));
}

void CRecordingDC::devText(CPoint topLeft, std::string_view text, const CRect* clip)
{
    ui::DrawCall& call = record(ui::DrawCall::Kind::Text);
    call.points.push_back(topLeft);
    call.text = std::string(text);
    call.clipped = clip != nullptr;
    if (clip)
        call.rect = *clip;
    // The line names the text colour but not the font, which only the stored call holds.
    std::string line = "text " + std::to_string(topLeft.x) + ',' + std::to_string(topLeft.y) + " '" +
                       std::string(text) + "' " + ui::colourText(GetTextColor());
    if (clip)
        line += " clip=" + rectText(*clip);
    m_records.push_back(std::move(line));
}

namespace {

// Relative luminance, 0 for black to 1 for white. Each channel is first turned from its sRGB value
// into linear light, as the weights apply to light and not to stored values.
double luminance(COLORREF c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(GetRValue(c)) + 0.7152 * channel(GetGValue(c)) + 0.0722 * channel(GetBValue(c));
}

} // namespace

// The order of the colours does not matter. Black against white gives 1.05 / 0.05 = 21, and equal
// colours give 1.
double ui::contrastRatio(COLORREF a, COLORREF b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ui::readableOn(COLORREF ink, COLORREF background, double ratio)
{
    // Steps of a sixteenth toward black (or white) keep the hue; the last step is black or white.
    const bool darken = luminance(background) > 0.18;
    COLORREF shade = ink;
    // The contrast is tested before each mix, so ink that already reads well comes back unchanged.
    // At a background luminance of 0.18, black and white both reach about 4.6, so a higher ratio
    // may not be met, and the result is then plain black or white.
    for (int step = 1; step <= 16 && contrastRatio(shade, background) < ratio; ++step) {
        // Each step mixes from the original ink, so rounding does not pile up. At step 4 a channel
        // of 200 becomes 150 when darkening and 213 when lightening; step 16 gives 0 or 255.
        auto mix = [&](int v) { return darken ? v * (16 - step) / 16 : v + (255 - v) * step / 16; };
        shade = RGB(mix(GetRValue(ink)), mix(GetGValue(ink)), mix(GetBValue(ink)));
    }
    return shade;
}
