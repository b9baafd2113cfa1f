// BrickGelPicture.cpp -- the pseudo image filled in memory and shown in one piece.
#include <tavikui/BrickGelPicture.h>

#include <algorithm>

// Collects cell fills in a buffer of 32-bit pixels, so that a picture made of many small
// rectangles reaches the screen in one call. Begin sizes the buffer or keeps the last picture,
// Fill writes rectangles clipped to the area, and Show hands the whole buffer over. When Begin
// returns true the old pixels are still there and only changed cells need filling; after false the
// buffer is all zero.
bool CBrickGelPicture::Begin(const CRect& area, bool keep)
{
    if (keep && !m_pixels.empty() && area == m_area)
        return true;
    m_area = area;
    m_area.NormalizeRect();
    m_pixels.assign(std::size_t(m_area.Width()) * std::size_t(m_area.Height()), 0);
    return false;
}

void CBrickGelPicture::Clear()
{
    m_pixels.clear();
    m_area = CRect();
}

void CBrickGelPicture::Fill(CRect rect, COLORREF colour)
{
    rect.NormalizeRect();
    const int left = std::max(rect.left, m_area.left), right = std::min(rect.right, m_area.right);
    const int top = std::max(rect.top, m_area.top), bottom = std::min(rect.bottom, m_area.bottom);
    if (left >= right || top >= bottom)
        return;
    // COLORREF has red in its low byte, the buffer has it in bits 16 to 23: RGB(255, 0, 0) is
    // stored as 0xFF0000.
    const std::uint32_t pixel = std::uint32_t(GetRValue(colour)) << 16 |
                                std::uint32_t(GetGValue(colour)) << 8 | std::uint32_t(GetBValue(colour));
    const std::size_t width = std::size_t(m_area.Width());
    for (int y = top; y < bottom; ++y) {
        auto row = m_pixels.begin() + std::ptrdiff_t(std::size_t(y - m_area.top) * width);
        std::fill(row + (left - m_area.left), row + (right - m_area.left), pixel);
    }
}

void CBrickGelPicture::Show(CDC* dc) const
{
    if (m_pixels.empty())
        return;
    dc->StretchPixels(m_area, m_area.Width(), m_area.Height(), m_pixels);
}

COLORREF CBrickGelPicture::GetPixel(int x, int y) const
{
    if (!m_area.PtInRect(CPoint(x, y)) || m_pixels.empty())
        return 0;
    const std::uint32_t p =
        m_pixels[std::size_t(y - m_area.top) * std::size_t(m_area.Width()) + std::size_t(x - m_area.left)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
