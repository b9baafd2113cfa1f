// WxDC.cpp -- the CDC device hooks on a wx device context, and the inverting buffer.
#include <ui/WxDC.h>

#include <ui/Display.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/app.h>
#include <wx/dcps.h>
#include <wx/generic/dcpsg.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace {

// The screen answers for itself wherever this device is linked, once the toolkit runs; before
// that (or in a program without windows) the drawing model's defaults stand.
bool toolkitRuns()
{
    return wxTheApp && wxTheApp->IsGUI();
}

int screenPixelsPerInch()
{
    if (!toolkitRuns())
        return 0;
    // The resolution the screen's own device contexts draw at, as views measure their text.
    static const int ppi = [] {
        wxScreenDC screen;
        return screen.GetPPI().y;
    }();
    return ppi;
}

COLORREF screenSystemColour(int index)
{
    if (!toolkitRuns())
        return index == COLOR_WINDOW ? RGB(255, 255, 255) : RGB(0, 0, 0);
    switch (index) {
    case COLOR_WINDOW:
        return CWxDC::systemColour(wxSYS_COLOUR_WINDOW);
    case COLOR_WINDOWTEXT:
        return CWxDC::systemColour(wxSYS_COLOUR_WINDOWTEXT);
    default:
        return RGB(0, 0, 0);
    }
}

[[maybe_unused]] const bool g_screenAnswers = [] {
    ui::setDisplaySource({screenPixelsPerInch, screenSystemColour});
    return true;
}();

} // namespace

CWxDC::CWxDC(wxDC& dc, bool printing)
    : m_dc(dc), m_fontLostWithClip(dynamic_cast<const wxPostScriptDCImpl*>(dc.GetImpl()) != nullptr)
{
    SetPrinting(printing);
}

wxColour CWxDC::toWxColour(COLORREF colour)
{
    return wxColour(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

COLORREF CWxDC::systemColour(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return RGB(c.Red(), c.Green(), c.Blue());
}

namespace {

// The em of the window font at a device's pixels per inch.
int windowFontEm(int pixelsPerInch)
{
    // Asked once: the window font stays what it is for the life of the program, and every text
    // drawn asks for it.
    static const double points = [] {
        const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        return font.IsOk() ? font.GetFractionalPointSize() : 9.0;
    }();
    return int(std::lround(points * (pixelsPerInch > 0 ? pixelsPerInch : 96) / 72.0));
}

} // namespace

int CWxDC::fontEm(int deviceHeight, int pixelsPerInch)
{
    // The toolkit sizes fonts by their em height; a positive (cell) height holds about 1.15 em.
    const int em = deviceHeight < 0 ? -deviceHeight : std::max(1, int(std::lround(deviceHeight / 1.15)));
    // Heights the layouts give were meant for a system that never drew below its window font;
    // taken literally they draw text nobody can read.
    return std::max(em, windowFontEm(pixelsPerInch));
}

wxFont CWxDC::toWxFont(const LOGFONT& lf, int deviceHeight, int pixelsPerInch)
{
    wxFontInfo info(wxSize(0, fontEm(deviceHeight, pixelsPerInch)));
    info.FaceName(wxString::FromUTF8(lf.lfFaceName[0] ? lf.lfFaceName : "Arial"))
        .Bold(lf.lfWeight >= 600)
        .Italic(lf.lfItalic != 0)
        .Underlined(lf.lfUnderline != 0)
        .Strikethrough(lf.lfStrikeOut != 0);
    return wxFont(info);
}

int CWxDC::capHeightOf(const wxFont& font, int em)
{
    // Capitals stand 0.72 em high in the proportional faces the suite draws with, 0.66 em in the
    // fixed-pitch one.
    const double share = font.IsFixedWidth() ? 0.66 : 0.72;
    return int(std::lround(em * share));
}

int CWxDC::devCapHeight() const
{
    applyFont();
    return capHeightOf(m_dc.GetFont(), fontEm(deviceFontHeight(), devPixelsPerInch()));
}

const void* CWxDC::devWindow() const
{
    return m_dc.GetWindow();
}

void CWxDC::applyPen()
{
    const CPen& pen = GetCurrentPen();
    if (pen.style() == PS_NULL) {
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        return;
    }
    wxPenStyle style = wxPENSTYLE_SOLID;
    switch (pen.style()) {
    case PS_DASH:
        style = wxPENSTYLE_LONG_DASH;
        break;
    case PS_DOT:
        style = wxPENSTYLE_DOT;
        break;
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
        style = wxPENSTYLE_DOT_DASH;
        break;
    default:
        break;
    }
    // No line is thinner than one pixel of the device: on a context scaled down (a print
    // preview's picture of the page) a printer's one-pixel pen would be a faint trace.
    int width = devicePenWidth();
    double sx = 1.0;
    double sy = 1.0;
    m_dc.GetUserScale(&sx, &sy);
    if (const double scale = std::min(sx, sy); scale > 0.0 && scale < 1.0)
        width = std::max(width, static_cast<int>(std::ceil(1.0 / scale)));
    m_dc.SetPen(wxPen(toWxColour(pen.colour()), width, style));
}

void CWxDC::applyBrush()
{
    const CBrush& brush = GetCurrentBrush();
    if (brush.style() == BS_NULL)
        m_dc.SetBrush(*wxTRANSPARENT_BRUSH);
    else
        m_dc.SetBrush(wxBrush(toWxColour(brush.colour())));
}

bool CWxDC::FontKey::operator==(const FontKey& other) const
{
    const LOGFONT& a = logFont;
    const LOGFONT& b = other.logFont;
    return deviceHeight == other.deviceHeight && pixelsPerInch == other.pixelsPerInch &&
           a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
           a.lfStrikeOut == b.lfStrikeOut && std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

void CWxDC::applyFont() const
{
    const FontKey key{GetCurrentFont().logFont(), deviceFontHeight(), devPixelsPerInch()};
    // Reused only while the device still holds the font made last (drawing straight on wxdc()
    // may have chosen another).
    if (m_font.IsOk() && key == m_fontKey && m_dc.GetFont().GetRefData() == m_font.GetRefData())
        return;
    m_fontKey = key;
    m_font = toWxFont(key.logFont, key.deviceHeight, key.pixelsPerInch);
    forgetMeasures();
    m_dc.SetFont(m_font);
}

namespace {

std::vector<wxPoint> toWx(std::span<const CPoint> points)
{
    std::vector<wxPoint> out;
    out.reserve(points.size());
    for (const CPoint& p : points)
        out.emplace_back(p.x, p.y);
    return out;
}

} // namespace

void CWxDC::devPolyline(std::span<const CPoint> points)
{
    applyPen();
    const auto pts = toWx(points);
    m_dc.DrawLines(int(pts.size()), pts.data());
}

void CWxDC::devPolygon(std::span<const CPoint> points)
{
    applyPen();
    applyBrush();
    const auto pts = toWx(points);
    m_dc.DrawPolygon(int(pts.size()), pts.data());
}

void CWxDC::devRectangle(const CRect& r)
{
    applyPen();
    applyBrush();
    m_dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

void CWxDC::devEllipse(const CRect& r)
{
    applyPen();
    applyBrush();
    m_dc.DrawEllipse(r.left, r.top, r.Width(), r.Height());
}

void CWxDC::devFillRect(const CRect& r, COLORREF colour)
{
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(wxBrush(toWxColour(colour)));
    m_dc.DrawRectangle(r.left, r.top, r.Width(), r.Height());
}

void CWxDC::devStretchPixels(const CRect& r, int width, int height, std::span<const std::uint32_t> pixels)
{
    wxImage image(width, height, false);
    unsigned char* out = image.GetData();
    for (const std::uint32_t px : pixels) {
        *out++ = static_cast<unsigned char>(px >> 16);
        *out++ = static_cast<unsigned char>(px >> 8);
        *out++ = static_cast<unsigned char>(px);
    }
    const wxBitmap bitmap(image);
    // The device scales the picture (a printer would otherwise need it enlarged in memory to its
    // own resolution): the user scale maps the picture's pixels onto the rectangle.
    double userX = 1.0, userY = 1.0;
    m_dc.GetUserScale(&userX, &userY);
    const double sx = static_cast<double>(r.Width()) / width;
    const double sy = static_cast<double>(r.Height()) / height;
    m_dc.SetUserScale(userX * sx, userY * sy);
    m_dc.DrawBitmap(bitmap, static_cast<wxCoord>(std::lround(r.left / sx)),
                    static_cast<wxCoord>(std::lround(r.top / sy)), false);
    m_dc.SetUserScale(userX, userY);
}

void CWxDC::devSetPixel(CPoint p, COLORREF colour)
{
    m_dc.SetPen(wxPen(toWxColour(colour)));
    m_dc.DrawPoint(p.x, p.y);
}

void CWxDC::devText(CPoint topLeft, std::string_view text, const CRect* clip)
{
    applyFont();
    // The device's own text drawing measures every text once more, for a bounding box nothing
    // here reads, a clipped text cost two clip removals and the device's clip set again, and each
    // text colour, the same or not, made the context's font anew: a printed table's cell cost
    // half as much again as drawing it. Where the device draws through a graphics context (what
    // it does for a single line in copy mode), the text goes there directly and its clip lives in
    // a saved state of the context.
    wxGraphicsContext* graphics = m_dc.GetGraphicsContext();
    if (const wxColour colour = toWxColour(GetTextColor()); !graphics || m_dc.GetTextForeground() != colour)
        m_dc.SetTextForeground(colour);
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString line = wxString::FromUTF8(text.data(), text.size());
    if (graphics && m_dc.GetLogicalFunction() == wxCOPY && line.find('\n') == wxString::npos) {
        if (line.empty())
            return;
        if (clip) {
            graphics->PushState();
            graphics->Clip(clip->left, clip->top, clip->Width(), clip->Height());
        }
        graphics->DrawText(line, topLeft.x, topLeft.y);
        if (clip)
            graphics->PopState();
        return;
    }
    if (clip)
        m_dc.SetClippingRegion(clip->left, clip->top, clip->Width(), clip->Height());
    m_dc.DrawText(line, topLeft.x, topLeft.y);
    if (clip)
        devClip(GetDeviceClip()); // removes the text's clip, and with it the device's: set again
}

void CWxDC::devClip(const CRect* clip)
{
    m_dc.DestroyClippingRegion();
    // A PostScript device saves its state with a clip and restores it when the clip goes: a font
    // chosen inside is gone then, but the device still takes it for the current one. Choosing
    // another and then it again makes the next text choose it anew. Other devices keep their font,
    // and choosing fonts for every clipped text made each cell of a printed table cost three.
    if (const wxFont font = m_dc.GetFont(); m_fontLostWithClip && font.IsOk()) {
        m_dc.SetFont(*wxSWISS_FONT == font ? *wxITALIC_FONT : *wxSWISS_FONT);
        m_dc.SetFont(font);
    }
    if (clip)
        m_dc.SetClippingRegion(clip->left, clip->top, clip->Width(), clip->Height());
}

CSize CWxDC::textExtentOn(const wxDC& dc, std::string_view text)
{
    wxCoord w = 0;
    wxCoord h = 0;
    if (text.empty())
        dc.GetTextExtent("X", nullptr, &h);
    else
        dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()), &w, &h);
    return {int(w), int(h)};
}

TEXTMETRIC CWxDC::textMetricsOn(const wxDC& dc, LONG weight)
{
    const wxFontMetrics fm = dc.GetFontMetrics();
    TEXTMETRIC tm;
    tm.tmHeight = fm.height;
    tm.tmAscent = fm.ascent;
    tm.tmDescent = fm.descent;
    tm.tmInternalLeading = fm.internalLeading;
    tm.tmExternalLeading = fm.externalLeading;
    tm.tmAveCharWidth = fm.averageWidth;
    wxCoord w = 0;
    dc.GetTextExtent("W", &w, nullptr);
    tm.tmMaxCharWidth = std::max<LONG>(w, fm.averageWidth);
    tm.tmWeight = weight;
    return tm;
}

CSize CWxDC::devTextExtent(std::string_view text) const
{
    applyFont();
    // Measures are in the context's logical units: a scale set on it since makes them stale.
    double ux = 1, uy = 1, lx = 1, ly = 1;
    m_dc.GetUserScale(&ux, &uy);
    m_dc.GetLogicalScale(&lx, &ly);
    if (ux != m_measureScale[0] || uy != m_measureScale[1] || lx != m_measureScale[2] ||
        ly != m_measureScale[3]) {
        forgetMeasures();
        m_measureScale = {ux, uy, lx, ly};
    }
    // The line height is asked before every text drawn in a box, and a table's texts are measured
    // to lay out its columns and again to align them: each is measured once per font made.
    if (text.empty()) {
        if (m_lineHeight < 0)
            m_lineHeight = textExtentOn(m_dc, text).cy;
        return {0, m_lineHeight};
    }
    const std::string key(text);
    if (const auto found = m_extents.find(key); found != m_extents.end())
        return found->second;
    if (m_extents.size() >= kMaxMeasures)
        m_extents.clear();
    const CSize extent = textExtentOn(m_dc, text);
    m_extents.emplace(key, extent);
    return extent;
}

void CWxDC::forgetMeasures() const
{
    m_lineHeight = -1;
    m_extents.clear();
}

TEXTMETRIC CWxDC::devTextMetrics() const
{
    applyFont();
    return textMetricsOn(m_dc, GetCurrentFont().logFont().lfWeight);
}

int CWxDC::devPixelsPerInch() const
{
    // A page recorded at another resolution replays on a scaled context: its pixels are the
    // recording's, and fonts sized for them must be floored at that resolution, not the printer's.
    double sx = 1;
    double sy = 1;
    m_dc.GetUserScale(&sx, &sy);
    const int ppi = m_dc.GetPPI().y;
    return sy > 0 ? int(std::lround(ppi / sy)) : ppi;
}

CSize CWxDC::devSize() const
{
    const wxSize s = m_dc.GetSize();
    return {s.x, s.y};
}

namespace ui::detail {

OffscreenBitmap::OffscreenBitmap(CSize size)
    : m_bitmap(std::max<int>(size.cx, 1), std::max<int>(size.cy, 1), 24)
{
    m_memory.SelectObject(m_bitmap);
    m_memory.SetBackground(*wxWHITE_BRUSH);
    m_memory.Clear();
}

OffscreenBitmap::~OffscreenBitmap()
{
    m_memory.SelectObject(wxNullBitmap);
}

} // namespace ui::detail

CBufferDC::CBufferDC(CSize size, int pixelsPerInch)
    : OffscreenBitmap(size), CWxDC(m_memory), m_ppi(pixelsPerInch)
{ }

const wxBitmap& CBufferDC::bitmap()
{
    m_memory.SelectObject(wxNullBitmap);
    m_memory.SelectObject(m_bitmap);
    return m_bitmap;
}

wxImage CBufferDC::image()
{
    m_memory.SelectObject(wxNullBitmap);
    wxImage img = m_bitmap.ConvertToImage();
    m_memory.SelectObject(m_bitmap);
    return img;
}

void CBufferDC::blitTo(wxDC& target, int x, int y)
{
    target.Blit(x, y, m_bitmap.GetWidth(), m_bitmap.GetHeight(), &m_memory, 0, 0);
}

wxImage CBufferDC::save(const CRect& rect)
{
    const wxImage all = image();
    const wxRect cut = wxRect(rect.left, rect.top, rect.Width(), rect.Height())
                           .Intersect(wxRect(0, 0, all.GetWidth(), all.GetHeight()));
    return cut.IsEmpty() ? wxImage() : all.GetSubImage(cut);
}

void CBufferDC::restore(const wxImage& pixels, CPoint topLeft)
{
    if (!pixels.IsOk())
        return;
    const CRect area{topLeft.x, topLeft.y, topLeft.x + pixels.GetWidth(), topLeft.y + pixels.GetHeight()};
    onImage(area, [&](wxImage& img) {
        img.Paste(pixels, topLeft.x - m_patchOrigin.x, topLeft.y - m_patchOrigin.y);
    });
}

void CBufferDC::combineBits(const wxImage& bits, CPoint topLeft, bool exclusive)
{
    if (!bits.IsOk())
        return;
    const CRect area{topLeft.x, topLeft.y, topLeft.x + bits.GetWidth(), topLeft.y + bits.GetHeight()};
    onImage(area, [&](wxImage& img) {
        const unsigned char* from = bits.GetData();
        for (int y = 0; y < bits.GetHeight(); ++y)
            for (int x = 0; x < bits.GetWidth(); ++x) {
                const int tx = topLeft.x + x - m_patchOrigin.x;
                const int ty = topLeft.y + y - m_patchOrigin.y;
                // A bit is set where the one-bit picture is light.
                const bool set = from[(std::size_t(y) * bits.GetWidth() + x) * 3] >= 128;
                if (!set || tx < 0 || ty < 0 || tx >= img.GetWidth() || ty >= img.GetHeight())
                    continue;
                unsigned char* p = img.GetData() + (std::size_t(ty) * img.GetWidth() + tx) * 3;
                // Flipping the top bit moves a channel half its range either way: the mark stands
                // out even from mid-grey, where a full inversion gives back nearly the same grey.
                for (int i = 0; i < 3; ++i)
                    p[i] = exclusive ? static_cast<unsigned char>(p[i] ^ 0x80) : 0xFF;
            }
    });
}

bool CBufferDC::inverting() const
{
    const int rop = GetROP2();
    return rop == R2_NOTXORPEN || rop == R2_XORPEN || rop == R2_NOT || rop == R2_NOTMERGEPEN;
}

template <class Draw>
void CBufferDC::onImage(const CRect& area, Draw draw)
{
    // Only the pixels the drawing touches travel out of the drawing surface and back: a whole
    // buffer each time made every selection handle of a view full of objects cost a full read.
    const wxRect cut = wxRect(area.left, area.top, std::max(area.Width(), 0), std::max(area.Height(), 0))
                           .Intersect(wxRect(0, 0, m_bitmap.GetWidth(), m_bitmap.GetHeight()));
    if (cut.IsEmpty())
        return;
    m_memory.SelectObject(wxNullBitmap);
    wxImage img = m_bitmap.GetSubBitmap(cut).ConvertToImage();
    m_memory.SelectObject(m_bitmap);
    m_patchOrigin = CPoint{cut.x, cut.y};
    draw(img);
    m_patchOrigin = CPoint{0, 0};
    // The device's clip does not cut what goes back: the pixels were changed as drawn.
    m_memory.DestroyClippingRegion();
    m_memory.DrawBitmap(wxBitmap(img, 24), cut.x, cut.y);
    devClip(GetDeviceClip());
}

void CBufferDC::invertPixel(wxImage& img, int x, int y, COLORREF colour) const
{
    x -= m_patchOrigin.x;
    y -= m_patchOrigin.y;
    if (x < 0 || y < 0 || x >= img.GetWidth() || y >= img.GetHeight())
        return;
    unsigned char* p = img.GetData() + (std::size_t(y) * img.GetWidth() + x) * 3;
    const unsigned char pen[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    for (int i = 0; i < 3; ++i) {
        switch (GetROP2()) {
        case R2_NOTXORPEN:
            p[i] = static_cast<unsigned char>(~(p[i] ^ pen[i]));
            break;
        case R2_XORPEN:
            p[i] = static_cast<unsigned char>(p[i] ^ pen[i]);
            break;
        case R2_NOTMERGEPEN:
            p[i] = static_cast<unsigned char>(~(p[i] | pen[i]));
            break;
        default: // R2_NOT
            p[i] = static_cast<unsigned char>(~p[i]);
            break;
        }
    }
}

void CBufferDC::invertLine(wxImage& img, CPoint a, CPoint b, COLORREF colour) const
{
    // Bresenham without the end point, as GDI draws lines, so joined segments touch each pixel
    // once and a second drawing undoes the first exactly.
    int x = a.x;
    int y = a.y;
    const int dx = std::abs(b.x - a.x);
    const int dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    while (x != b.x || y != b.y) {
        invertPixel(img, x, y, colour);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CBufferDC::devPolyline(std::span<const CPoint> points)
{
    if (!inverting() || GetCurrentPen().style() == PS_NULL) {
        CWxDC::devPolyline(points);
        return;
    }
    const COLORREF colour = GetCurrentPen().colour();
    CRect area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const CPoint& p : points) {
        area.left = std::min<LONG>(area.left, p.x);
        area.top = std::min<LONG>(area.top, p.y);
        area.right = std::max<LONG>(area.right, p.x + 1);
        area.bottom = std::max<LONG>(area.bottom, p.y + 1);
    }
    onImage(area, [&](wxImage& img) {
        for (std::size_t i = 1; i < points.size(); ++i)
            invertLine(img, points[i - 1], points[i], colour);
    });
}

void CBufferDC::devPolygon(std::span<const CPoint> points)
{
    if (!inverting()) {
        CWxDC::devPolygon(points);
        return;
    }
    std::vector<CPoint> closed(points.begin(), points.end());
    if (!closed.empty())
        closed.push_back(closed.front());
    devPolyline(closed);
}

void CBufferDC::devEllipse(const CRect& r)
{
    if (!inverting()) {
        CWxDC::devEllipse(r);
        return;
    }
    if (r.Width() < 1 || r.Height() < 1)
        return;
    // The ellipse through the centres of the edge pixels of the box; each row's outline is the
    // span from its first to its last pixel, joined to the neighbouring rows so steep parts stay
    // closed, and every pixel is inverted once, so drawing the ellipse twice restores the picture.
    const double cx = (r.left + r.right - 1) / 2.0;
    const double cy = (r.top + r.bottom - 1) / 2.0;
    const double a = (r.Width() - 1) / 2.0;
    const double b = (r.Height() - 1) / 2.0;
    const int rows = r.Height();
    std::vector<int> lo(rows), hi(rows);
    for (int i = 0; i < rows; ++i) {
        const double t = b > 0 ? (r.top + i - cy) / b : 0.0;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - t * t));
        lo[i] = static_cast<int>(std::lround(cx - half));
        hi[i] = static_cast<int>(std::lround(cx + half));
    }
    const COLORREF pen = GetCurrentPen().colour();
    const bool outline = GetCurrentPen().style() != PS_NULL;
    const bool fill = GetCurrentBrush().style() != BS_NULL;
    const COLORREF brush = GetCurrentBrush().colour();
    onImage(r, [&](wxImage& img) {
        for (int i = 0; i < rows; ++i) {
            const int y = r.top + i;
            // Outline pixels of this row: from each end toward the centre as far as the
            // neighbouring rows reach, at least one pixel.
            int leftEnd = lo[i];
            int rightEnd = hi[i];
            for (const int n : {i - 1, i + 1})
                if (n >= 0 && n < rows) {
                    leftEnd = std::max(leftEnd, std::min(lo[n] - 1, hi[i]));
                    rightEnd = std::min(rightEnd, std::max(hi[n] + 1, lo[i]));
                }
            if (i == 0 || i == rows - 1) {
                leftEnd = hi[i];
                rightEnd = lo[i];
            }
            for (int x = lo[i]; x <= hi[i]; ++x) {
                const bool edge = x <= leftEnd || x >= rightEnd;
                if (edge && outline)
                    invertPixel(img, x, y, pen);
                else if (fill)
                    invertPixel(img, x, y, brush);
            }
        }
    });
}

void CBufferDC::devRectangle(const CRect& r)
{
    if (!inverting()) {
        CWxDC::devRectangle(r);
        return;
    }
    if (r.Width() < 1 || r.Height() < 1)
        return;
    const COLORREF pen = GetCurrentPen().colour();
    const bool outline = GetCurrentPen().style() != PS_NULL;
    const bool fill = GetCurrentBrush().style() != BS_NULL;
    const COLORREF brush = GetCurrentBrush().colour();
    onImage(r, [&](wxImage& img) {
        const int inset = outline ? 1 : 0;
        if (fill)
            for (int y = r.top + inset; y < r.bottom - inset; ++y)
                for (int x = r.left + inset; x < r.right - inset; ++x)
                    invertPixel(img, x, y, brush);
        if (!outline)
            return;
        const CPoint corners[5] = {{r.left, r.top},
                                   {r.right - 1, r.top},
                                   {r.right - 1, r.bottom - 1},
                                   {r.left, r.bottom - 1},
                                   {r.left, r.top}};
        if (r.Width() == 1 || r.Height() == 1) {
            // A one-pixel-thin rectangle: its edges coincide, so invert each pixel once.
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    invertPixel(img, x, y, pen);
            return;
        }
        for (int i = 1; i < 5; ++i)
            invertLine(img, corners[i - 1], corners[i], pen);
    });
}
