// WxDC.h -- CDC drawing on a wx device context, and a buffer of our own that also draws the
// inverting raster operations the toolkit's cairo device contexts lack.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <unordered_map>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/settings.h>

#include <ui/DC.h>

/// Draws on `dc`, which must outlive this object. Fonts are realised from LOGFONT records by face,
/// weight, slant, underline and strike-out, at the character height the mapping gives. Raster
/// operations other than R2_COPYPEN draw as R2_COPYPEN here; CBufferDC honours them.
class CWxDC : public CDC {
public:
    explicit CWxDC(wxDC& dc, bool printing = false);
    wxDC& wxdc() { return m_dc; }
    /// The wx font a LOGFONT asks for at a device height (signed as lfHeight). A height below the
    /// window font's is raised to it, so no text draws smaller than the system's own.
    static wxFont toWxFont(const LOGFONT& font, int deviceHeight, int pixelsPerInch);
    /// The em height in pixels toWxFont gives a device height.
    static int fontEm(int deviceHeight, int pixelsPerInch);
    static wxColour toWxColour(COLORREF colour);
    /// A colour of the toolkit's theme, for drawing it through CDC.
    static COLORREF systemColour(wxSystemColour which);
    /// One line of `text` in the font selected into `dc`, its pixels (an empty line: the height).
    static CSize textExtentOn(const wxDC& dc, std::string_view text);
    /// The metrics of the font selected into `dc`, reporting `weight` as its weight.
    static TEXTMETRIC textMetricsOn(const wxDC& dc, LONG weight);
    /// Capital height of `font` drawn `em` pixels high.
    static int capHeightOf(const wxFont& font, int em);

protected:
    void devPolyline(std::span<const CPoint> points) override;
    void devPolygon(std::span<const CPoint> points) override;
    void devRectangle(const CRect& rect) override;
    void devEllipse(const CRect& rect) override;
    void devFillRect(const CRect& rect, COLORREF colour) override;
    void devSetPixel(CPoint point, COLORREF colour) override;
    void devText(CPoint topLeft, std::string_view text, const CRect* clip) override;
    void devClip(const CRect* clip) override;
    void devStretchPixels(const CRect& rect, int width, int height,
                          std::span<const std::uint32_t> pixels) override;
    CSize devTextExtent(std::string_view text) const override;
    TEXTMETRIC devTextMetrics() const override;
    int devPixelsPerInch() const override;
    CSize devSize() const override;
    int devCapHeight() const override;
    const void* devWindow() const override;

    void applyPen();
    void applyBrush();
    void applyFont() const;

private:
    // What the font selected into the device was made from. Text calls come in runs with one
    // font; making the toolkit's font anew for each costs more than the text itself.
    struct FontKey {
        LOGFONT logFont;
        int deviceHeight = 0;
        int pixelsPerInch = 0;
        bool operator==(const FontKey& other) const;
    };

    void forgetMeasures() const;

    // Texts measured in the font made last, at the context's scale; bounded, as a long run of
    // distinct texts would otherwise keep them all.
    static constexpr std::size_t kMaxMeasures = 4096;

    wxDC& m_dc;
    // PostScript devices forget the font chosen inside a clip when the clip goes.
    bool m_fontLostWithClip;
    mutable FontKey m_fontKey;
    mutable wxFont m_font;
    mutable int m_lineHeight = -1; // of m_font; -1 until measured
    mutable std::unordered_map<std::string, CSize> m_extents;
    mutable std::array<double, 4> m_measureScale{1, 1, 1, 1}; // user x, y and logical x, y
};

namespace ui::detail {
// The picture and its device context, constructed before the CWxDC that draws on them.
struct OffscreenBitmap {
    explicit OffscreenBitmap(CSize size);
    ~OffscreenBitmap();
    wxBitmap m_bitmap;
    wxMemoryDC m_memory;
};
} // namespace ui::detail

/// An off-screen picture of `size` pixels, white at first, drawn through CDC. Lines, rectangle
/// and ellipse outlines and fills under R2_NOTXORPEN, R2_XORPEN and R2_NOT are computed here pixel by pixel,
/// so drawing the same figure twice restores the picture (rubber bands, cursors, selection
/// frames). Paint shows it with blitTo.
class CBufferDC : private ui::detail::OffscreenBitmap, public CWxDC {
public:
    explicit CBufferDC(CSize size, int pixelsPerInch = 96);
    const wxBitmap& bitmap();
    wxImage image();
    void blitTo(wxDC& target, int x = 0, int y = 0);
    /// The pixels of `rect` (device pixels, cut to the picture), to be put back with restore; a
    /// cursor saves what it covers this way.
    wxImage save(const CRect& rect);
    void restore(const wxImage& pixels, CPoint topLeft);
    /// Combines a one-bit picture (its white pixels are the set bits) with the buffer at `topLeft`:
    /// set bits turn white (`exclusive` false, OR) or invert what lies under them (true, XOR), so
    /// a label combined twice by XOR is gone again.
    void combineBits(const wxImage& bits, CPoint topLeft, bool exclusive);

protected:
    void devPolyline(std::span<const CPoint> points) override;
    void devPolygon(std::span<const CPoint> points) override;
    void devRectangle(const CRect& rect) override;
    void devEllipse(const CRect& rect) override;
    int devPixelsPerInch() const override { return m_ppi; }

private:
    bool inverting() const;
    void invertLine(wxImage& img, CPoint a, CPoint b, COLORREF colour) const;
    void invertPixel(wxImage& img, int x, int y, COLORREF colour) const;
    /// Runs `draw` on the pixels of `area` (cut to the buffer) and puts them back; `invertPixel`
    /// takes buffer positions meanwhile.
    template <class Draw>
    void onImage(const CRect& area, Draw draw);

    int m_ppi;
    CPoint m_patchOrigin{0, 0}; // the buffer position of the pixels `onImage` hands out
};
