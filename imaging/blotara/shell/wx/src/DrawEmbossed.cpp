// DrawEmbossed.cpp -- embossed disabled images.
#include <shellwx/DrawEmbossed.h>

#include <wx/settings.h>

#include <cstdint>

namespace blotara {
namespace {

// 0x00B8074A per bit: the brush where the source is 0, the target where it is 1.
std::uint8_t rasterB8(std::uint8_t target, std::uint8_t brush, std::uint8_t source)
{
    // With target 0xF0, brush 0x0F and source 0x3C the result is 0x33: bits 0x30 come from the
    // target and bits 0x03 from the brush. A source of 255 therefore leaves the target alone, and
    // 0 paints the plain brush.
    return static_cast<std::uint8_t>(((target ^ brush) & source) ^ brush);
}

void applyMask(wxImage& target, const wxImage& mask, int x, int y, const wxColour& brush)
{
    for (int row = 0; row < mask.GetHeight(); ++row)
        for (int col = 0; col < mask.GetWidth(); ++col) {
            // Pixels are clipped one by one, since the image may hang over any edge of the target;
            // the highlight pass alone moves it one pixel right and down.
            const int tx = x + col;
            const int ty = y + row;
            if (tx < 0 || ty < 0 || tx >= target.GetWidth() || ty >= target.GetHeight())
                continue;
            target.SetRGB(tx, ty, rasterB8(target.GetRed(tx, ty), brush.Red(), mask.GetRed(col, row)),
                          rasterB8(target.GetGreen(tx, ty), brush.Green(), mask.GetGreen(col, row)),
                          rasterB8(target.GetBlue(tx, ty), brush.Blue(), mask.GetBlue(col, row)));
        }
}

} // namespace

void DrawEmbossed(wxImage& target, const wxImage& image, int x, int y, bool colourMask,
                  const wxColour& highlight, const wxColour& shadow)
{
    if (!target.IsOk() || !image.IsOk())
        return;
    wxImage mask(image.GetWidth(), image.GetHeight());
    for (int row = 0; row < image.GetHeight(); ++row)
        for (int col = 0; col < image.GetWidth(); ++col) {
            // An alpha of 127 counts as transparent and 128 as opaque. Transparent pixels stay
            // white in the mask, so applyMask does not change the target there.
            const bool transparent = (image.HasAlpha() && image.GetAlpha(col, row) < 128) ||
                                     (image.HasMask() && image.IsTransparent(col, row));
            std::uint8_t r = 255, g = 255, b = 255;
            if (!transparent) {
                // With colourMask set these colours are kept, so brush and target are mixed bit by
                // bit within a channel.
                r = image.GetRed(col, row);
                g = image.GetGreen(col, row);
                b = image.GetBlue(col, row);
                // A one-bit copy keeps white (the background) white and turns the rest black.
                if (!colourMask && !(r == 255 && g == 255 && b == 255))
                    r = g = b = 0;
            }
            mask.SetRGB(col, row, r, g, b);
        }
    // The highlight goes down first, one pixel lower and to the right, so the shadow drawn next
    // covers it and leaves only a lit rim.
    applyMask(target, mask, x + 1, y + 1, highlight);
    applyMask(target, mask, x, y, shadow);
}

void DrawEmbossedImage(wxImage& target, const wxImage& image, int x, int y, bool colourMask)
{
    DrawEmbossed(target, image, x, y, colourMask, wxSystemSettings::GetColour(wxSYS_COLOUR_3DHILIGHT),
                 wxSystemSettings::GetColour(wxSYS_COLOUR_3DSHADOW));
}

} // namespace blotara
