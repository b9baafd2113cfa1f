// BrickGelPicture.h -- the brick display's pseudo image as one picture: cells are filled into
// memory and the picture goes to the device in one piece, where a fill per cell would cost a
// device call each (hundreds of thousands at the largest instrument).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <ui/DC.h>
#include <ui/Types.h>

/// Pixels of a rectangle of the display (MM_TEXT device pixels). A fill lands exactly where
/// CDC::FillSolidRect would put it: the rectangle normalised, right and bottom edges excluded,
/// cut to the picture.
class CBrickGelPicture {
public:
    /// Covers `area`. With `keep`, a picture already covering the same area keeps its pixels (the
    /// last picture shown, which cells are painted over) and true is returned; otherwise the
    /// pixels start black and false is returned.
    bool Begin(const CRect& area, bool keep);
    void Fill(CRect rect, COLORREF colour);
    /// Draws the picture at its area through `dc`.
    void Show(CDC* dc) const;
    /// Forgets the pixels: the next Begin starts again.
    void Clear();

    const CRect& Area() const { return m_area; }
    bool IsEmpty() const { return m_pixels.empty(); }
    /// The colour at device pixel (x, y) inside the area.
    COLORREF GetPixel(int x, int y) const;

private:
    CRect m_area;
    /// 0x00RRGGBB, rows from the top, as CDC::StretchPixels takes them.
    std::vector<std::uint32_t> m_pixels;
};
