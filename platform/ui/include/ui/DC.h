// DC.h -- CDC, the drawing model the suite's views are written in: logical coordinates mapped to
// device pixels by GDI's rules, selected pens, brushes and fonts, text with alignment and DrawText
// flags. The model needs no toolkit; the device behind it is a derived class (a wx device context
// in the window layer, a recording in tests).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ui/Gdi.h>
#include <ui/Types.h>

/// A device context. Coordinates passed in are logical; the mapping is
///   device = round((logical - window origin) * viewport extent / window extent) + viewport origin
/// with integer arithmetic rounded half away from zero, as GDI's MulDiv, and its inverse for
/// DPtoLP. MM_TEXT is the identity shifted by the origins; MM_ANISOTROPIC takes any signed extents
/// (a negative viewport height makes y point up); the metric and English modes fix the window
/// extent and derive the viewport extent from the pixels per inch with y pointing up.
///
/// Drawing goes through the protected device hooks in device pixels. This base class draws
/// nothing and measures text with a fixed deterministic font model (see devTextExtent), so layout
/// code can be tested without any toolkit.
namespace ui {
/// One drawing call as a device received it, in device pixels, with the state it drew with (pen
/// width and font height in device pixels too), so that another device can draw it again.
struct DrawCall {
    enum class Kind {
        Polyline,
        Polygon,
        Rectangle,
        Ellipse,
        Fill,
        Pixel,
        Text,
        Pixels,
        StartPage,
        EndPage,
        Clip
    };
    Kind kind = Kind::Polyline;
    std::vector<CPoint> points; // lines and polygons; a pixel's position
    CRect rect; // rectangles, ellipses, fills, pictures; a text's clip; the clip of a Clip call
    bool clipped = false; // a text's clip, or a Clip call that sets one (false: removes it)
    COLORREF colour = 0; // fills and pixels
    std::string text;
    int width = 0; // a picture's size and pixels
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColour = 0;
    int brushStyle = BS_SOLID;
    COLORREF brushColour = RGB(255, 255, 255);
    LOGFONT font;
    COLORREF textColour = 0;
    COLORREF bkColour = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop = R2_COPYPEN;
};
} // namespace ui

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC();
    ~CDC() override;

    // Mapping.
    int SetMapMode(int mode);
    int GetMapMode() const { return m_mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_windowOrg; }
    CPoint OffsetWindowOrg(int dx, int dy);
    /// Only in MM_ISOTROPIC and MM_ANISOTROPIC, and not to 0 in either direction (refused, the
    /// extent stays); returns the previous extent, or (0, 0) when refused.
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetWindowExt() const { return m_windowExt; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize GetViewportExt() const { return m_viewportExt; }

    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    /// Sizes convert by the extents' ratio only (no origins), keeping their sign.
    void LPtoDP(SIZE* size) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    void DPtoLP(SIZE* size) const;

    /// LOGPIXELSX/Y, HORZRES, VERTRES of the device; 0 for other indexes.
    int GetDeviceCaps(int index) const;
    BOOL IsPrinting() const { return m_printing; }
    /// Page breaks of a printed document; both return a positive number on success. The model
    /// device has no pages and does nothing.
    virtual int StartPage() { return 1; }
    virtual int EndPage() { return 1; }
    void SetPrinting(bool printing) { m_printing = printing; }

    // Drawing objects. The device context does not own what it selects; a null object selects
    // nothing and returns null. The returned previous object is the one to select back.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    /// One of the stock pens or brushes; returns the previously selected object of that kind.
    CGdiObject* SelectStockObject(int index);
    const CPen& GetCurrentPen() const { return *m_pen; }
    const CBrush& GetCurrentBrush() const { return *m_brush; }
    const CFont& GetCurrentFont() const { return *m_font; }

    COLORREF SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_bkColour; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    int SetROP2(int mode);
    int GetROP2() const { return m_rop2; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return m_textAlign; }

    // Drawing in logical coordinates.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { return m_position; }
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    /// Outlined with the pen and filled with the brush; the right and bottom edges are excluded,
    /// as GDI draws them.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const RECT* r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(const RECT* r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillRect(const RECT* rect, const CBrush* brush);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    /// At (x, y) by the text alignment, in the text colour, over the background colour when the
    /// background mode is OPAQUE.
    BOOL TextOut(int x, int y, std::string_view text);
    /// Stretches a picture of `width` x `height` pixels (0x00RRGGBB, rows from the top) onto the
    /// logical rectangle `dest`. Pictures whose pixel count does not match are not drawn.
    void StretchPixels(const CRect& dest, int width, int height, std::span<const std::uint32_t> pixels);
    /// Lines split at '\n' (and, with DT_WORDBREAK, at spaces to fit the width); '&' marks the
    /// next character unless DT_NOPREFIX ("&&" is one '&'); tabs become spaces to the next
    /// multiple of eight characters with DT_EXPANDTABS. DT_SINGLELINE joins lines. DT_CALCRECT
    /// draws nothing and sets the rectangle's right and bottom to fit the text. Returns the text's
    /// height in logical units.
    int DrawText(std::string_view text, RECT* rect, UINT format);
    /// Limits later drawing to the logical rectangle `rect`, within any clip already set.
    void IntersectClipRect(const CRect& rect);
    /// Drawing reaches the whole device again.
    void RemoveClip();
    /// The clip in device pixels, or null when there is none.
    const CRect* GetDeviceClip() const { return m_hasClip ? &m_clip : nullptr; }
    /// Draws a recorded call again at its device pixels with its own pen, brush, font and colours,
    /// whatever this context's mapping and selections, which stay as they were. Page calls go to
    /// StartPage and EndPage.
    void Replay(const ui::DrawCall& call);
    CSize GetTextExtent(std::string_view text) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

protected:
    /// The current font's height in device pixels, signed as in LOGFONT (negative: character
    /// height, positive: cell height, 0: the default of 16 pixels cell).
    int deviceFontHeight() const;
    /// Device pen width in pixels (at least 1).
    int devicePenWidth() const;

    // Device hooks. Points and rectangles are in device pixels; the current objects and colours
    // are read from the accessors above.
    virtual void devPolyline(std::span<const CPoint> points);
    virtual void devPolygon(std::span<const CPoint> points);
    virtual void devRectangle(const CRect& rect);
    virtual void devEllipse(const CRect& rect);
    virtual void devFillRect(const CRect& rect, COLORREF colour);
    virtual void devSetPixel(CPoint point, COLORREF colour);
    /// `text` with its cell's top-left at `topLeft`, clipped to `clip` when it is given.
    virtual void devText(CPoint topLeft, std::string_view text, const CRect* clip);
    /// A picture stretched onto a device rectangle; the model itself draws none.
    virtual void devStretchPixels(const CRect&, int, int, std::span<const std::uint32_t>) { }
    /// Width and height of one line of text in the current font, device pixels. The base model:
    /// each character (byte) is 0.5 of the character height wide, rounded; cell height is the
    /// character height * 1.2, rounded.
    virtual CSize devTextExtent(std::string_view text) const;
    virtual TEXTMETRIC devTextMetrics() const;
    virtual int devPixelsPerInch() const { return 96; }
    virtual CSize devSize() const { return {0, 0}; }
    /// Height of a capital letter in the font text is drawn with, device pixels. The base model:
    /// 0.7 of the character height, rounded.
    virtual int devCapHeight() const;
    /// The clip changed: `clip` in device pixels, or null for none.
    virtual void devClip(const CRect* clip) { (void)clip; }
    /// The window the device draws on, or null (an off-screen picture, a recording).
    virtual const void* devWindow() const { return nullptr; }

private:
    /// devText, told to the text watcher first.
    void textAt(CPoint topLeft, std::string_view text, const CRect* clip);
    void resetFixedExtents();
    int mapX(int x) const;
    int mapY(int y) const;
    int unmapX(int x) const;
    int unmapY(int y) const;
    std::vector<CPoint> toDevice(const POINT* points, int count) const;

    int m_mapMode = MM_TEXT;
    CPoint m_windowOrg;
    CSize m_windowExt{1, 1};
    CPoint m_viewportOrg;
    CSize m_viewportExt{1, 1};
    bool m_printing = false;

    CPen m_defaultPen{PS_SOLID, 0, RGB(0, 0, 0)};
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    CFont m_defaultFont;
    CPen* m_pen = &m_defaultPen;
    CBrush* m_brush = &m_defaultBrush;
    CFont* m_font = &m_defaultFont;
    COLORREF m_textColour = RGB(0, 0, 0);
    COLORREF m_bkColour = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    int m_rop2 = R2_COPYPEN;
    bool m_hasClip = false;
    CRect m_clip;
    UINT m_textAlign = TA_LEFT | TA_TOP;
    CPoint m_position;
};

/// Multiplies and divides with a 64-bit intermediate and rounds half away from zero; 0 for a zero
/// divisor (GDI answers -1 there, which no caller wants as a coordinate).
int MulDiv(int number, int numerator, int denominator);

/// A device context that draws nothing and keeps each drawing call, both as a DrawCall that
/// another device can replay (a printed report's pages) and as one line in device pixels, so
/// tests of drawing code compare what would be drawn without a display:
///   "polyline 0,0 10,10 pen=0/1/#000000 rop=13"
///   "polygon ... pen=... brush=0/#rrggbb rop=13", "rectangle l,t,r,b pen=... brush=...",
///   "ellipse l,t,r,b pen=... brush=...", "fill l,t,r,b #rrggbb", "pixel x,y #rrggbb",
///   "text x,y 'text' #rrggbb" (plus " clip=l,t,r,b" when clipped), "startpage", "endpage".
/// Colours are written as #rrggbb.
class CRecordingDC : public CDC {
public:
    explicit CRecordingDC(int pixelsPerInch = 96, CSize size = {800, 600});
    const std::vector<std::string>& records() const { return m_records; }
    const std::vector<ui::DrawCall>& calls() const { return m_calls; }
    void clear()
    {
        m_records.clear();
        m_calls.clear();
    }
    /// Recorded as "startpage" and "endpage".
    int StartPage() override;
    int EndPage() override;

protected:
    void devPolyline(std::span<const CPoint> points) override;
    void devPolygon(std::span<const CPoint> points) override;
    void devRectangle(const CRect& rect) override;
    void devEllipse(const CRect& rect) override;
    void devFillRect(const CRect& rect, COLORREF colour) override;
    void devSetPixel(CPoint point, COLORREF colour) override;
    void devClip(const CRect* clip) override;
    void devText(CPoint topLeft, std::string_view text, const CRect* clip) override;
    /// Recorded as "pixels l,t,r,b from WxH".
    void devStretchPixels(const CRect& rect, int width, int height,
                          std::span<const std::uint32_t> pixels) override;
    int devPixelsPerInch() const override { return m_ppi; }
    CSize devSize() const override { return m_size; }

private:
    std::string penText() const;
    std::string brushText() const;
    /// A call of `kind` with the current state.
    ui::DrawCall& record(ui::DrawCall::Kind kind);
    int m_ppi;
    CSize m_size;
    std::vector<std::string> m_records;
    std::vector<ui::DrawCall> m_calls;
};

namespace ui {
/// "#rrggbb" of a colour.
std::string colourText(COLORREF colour);

/// One line of text as a device context drew it, in device pixels: where its cell lies, what
/// clipped it, the device's size (the client area of a window, the size of a picture), and the
/// cap height of the font it was drawn with.
struct DrawnText {
    std::string text;
    CRect cell;
    bool clipped = false;
    CRect clip;
    CSize surface;
    int capHeight = 0;
    int pixelsPerInch = 96;
    /// The window drawn on, or null for off-screen pictures and recordings.
    const void* window = nullptr;
};
/// Tells `watcher` of every line of text drawn through any device context from now on (window
/// tests check legibility with it); an empty function stops the watching. One watcher at a time.
void setTextWatcher(std::function<void(const DrawnText&)> watcher);
} // namespace ui
