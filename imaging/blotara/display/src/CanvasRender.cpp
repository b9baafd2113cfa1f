// CanvasRender.cpp -- painting the image into a canvas picture, strip by strip.
#include "display/CanvasRender.h"

#include <imag/DiscardImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace blotara {
namespace {

// Turns the strips of the display images into coloured pixels, for a canvas picture on screen or
// as bands for a printer. Both paths set the skip factor on the images first, because strip
// rectangles and data are then compared and read in reduced pixels. For each strip they read one
// byte per pixel and channel, look it up in a palette and merge overlay channels by OR.
// RenderCanvas writes the result into the picture, while PrintCanvasStrips hands it to a callback.
// DrawLens needs only a picture that is already painted and reads no image data.
std::int64_t scaleRound(std::int64_t v, std::int64_t num, std::int64_t den)
{
    if (den == 0)
        return 0;
    const std::int64_t p = v * num;
    // Doubling before adding `den` rounds halves away from zero in whole numbers: 5 × 1 / 2 gives
    // (10 + 2) / 4 = 3. The sign is put back afterwards, so -5 gives -3. `den` has to be positive.
    const std::int64_t q = (std::abs(p) * 2 + den) / (2 * den);
    return p < 0 ? -q : q;
}

// The canvas's clamping conversion to image pixels, through its client size.
CPoint canvasToImage(int x, int y, int cw, int ch, int iw, int ih)
{
    const auto px = static_cast<int>(scaleRound(x, iw, cw));
    const auto py = static_cast<int>(scaleRound(y, ih, ch));
    // An exclusive right edge comes out one past the image and is pulled back: with 100 image
    // columns on a canvas of 200, x = 200 converts to 100 and becomes 99.
    return {std::clamp(px, 0, std::max(iw - 1, 0)), std::clamp(py, 0, std::max(ih - 1, 0))};
}

// The image column (or row) whose enlarged pixels cover canvas pixel x: the last whose start,
// rounded as the mapping rounds it, is not right of x.
int enlargedSource(int x, int iw, int cw)
{
    // The -1 settles exact ties. With 2 image columns on 3 canvas pixels, column 1 starts at 1.5,
    // rounded to 2: x = 1 gives 5 / 6 = 0 and x = 2 gives 9 / 6 = 1. Without it x = 1 would
    // already take column 1.
    return static_cast<int>(((2 * static_cast<std::int64_t>(x) + 1) * iw - 1) /
                            (2 * static_cast<std::int64_t>(cw)));
}

} // namespace

// Discards the old contents: every pixel starts as 0, and `at` becomes the canvas position of the
// first pixel. A negative size counts as empty.
void CanvasPicture::Resize(CPoint at, int w, int h)
{
    origin = at;
    width = std::max(w, 0);
    height = std::max(h, 0);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0U);
}

int RoundHalfAway(double v)
{
    const double r = v < 0 ? std::trunc(v - 0.5) : std::trunc(v + 0.5);
    // Limits the value before the cast, since converting a double outside the int range is
    // undefined in C++. 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Finds the part of one strip needed for the given range, in the strip's own reduced pixels; false
// means the strip has nothing to read and `out` is not to be used.
bool StripRegionFor(const CRect& r, int dataWidth, int x1s, int y1s, int x2s, int y2s, StripRegion& out)
{
    if (!(y1s < r.bottom && y2s > r.top && r.top != r.bottom))
        return false;
    // The extra pixel on each side absorbs rounding differences. At zoom 3, canvas column 5
    // converts to image column 2 by rounding, while the enlargement draws it from column 1; the
    // margin brings column 1 in.
    out.top = std::max(y1s - 1, static_cast<int>(r.top));
    out.bottom = std::min(y2s + 1, static_cast<int>(r.bottom));
    out.left = std::max(x1s - 1, static_cast<int>(r.left));
    out.right = std::min(r.left + dataWidth, x2s + 1);
    if (out.right <= out.left || out.bottom <= out.top)
        return false;
    // Widens to whole groups of four pixels, then slides left if that passes the strip. With a
    // strip of 0 to 24 holding 22 data columns, 9 to 22 grows to 9 to 25 and ends as 8 to 24.
    while ((out.right - out.left) % 4 != 0)
        ++out.right;
    if (out.right > r.right) {
        out.left -= out.right - r.right;
        out.right = r.right;
        // A strip narrower than one word cannot hold the widened region: read it whole.
        if (out.left < r.left)
            out.left = r.left;
    }
    return out.right > out.left;
}

// Repaints only the damaged part of the picture, given in canvas pixels. On unusable input or an
// empty clip the picture is left as it was.
void RenderCanvas(const CanvasSource& src, const CRect& damage, CanvasPicture& picture)
{
    if (src.displayImages.empty() || src.displayImages[0] == nullptr || src.mapper == nullptr ||
        src.imageWidth <= 0 || src.imageHeight <= 0 || src.zoom.numerator <= 0 || src.zoom.denominator <= 0)
        return;
    const int num = src.zoom.numerator;
    const int den = src.zoom.denominator;
    const double z = static_cast<double>(num) / den;
    // The product is formed in 64 bits because width times numerator can pass the int range. The
    // division truncates: 1001 pixels at 1/2 make a canvas 500 wide.
    const int cw = static_cast<int>(static_cast<std::int64_t>(src.imageWidth) * num / den);
    const int ch = static_cast<int>(static_cast<std::int64_t>(src.imageHeight) * num / den);
    if (cw <= 0 || ch <= 0)
        return;
    // A zoom of 1/4 gives a skip factor of 4; enlarged views read at full resolution and repeat
    // pixels below. It must be set before any strip rectangle is asked for.
    const double skip = z >= 1.0 ? 1.0 : static_cast<double>(den) / num;
    for (DiscardImage* d : src.displayImages)
        if (d != nullptr)
            d->vSetSkipFactor(skip, skip);

    // Keeps the clip inside damage, picture and canvas together; the unchecked row writes below
    // rely on this.
    CRect clip = damage;
    const CRect bounds = picture.Bounds();
    clip.left = std::max({clip.left, bounds.left, 0});
    clip.top = std::max({clip.top, bounds.top, 0});
    clip.right = std::min({clip.right, bounds.right, cw});
    clip.bottom = std::min({clip.bottom, bounds.bottom, ch});
    if (clip.IsRectEmpty())
        return;

    const CPoint p1 = canvasToImage(clip.left, clip.top, cw, ch, src.imageWidth, src.imageHeight);
    const CPoint p2 = canvasToImage(clip.right, clip.bottom, cw, ch, src.imageWidth, src.imageHeight);
    // Converts image pixels to reduced ones. At zoom 1/2, canvas column 100 is image column 200
    // and reduced column 100 again; at 1 and above these stay image pixels.
    const double s = std::min(z, 1.0);
    const int x1s = RoundHalfAway(p1.x * s);
    const int y1s = RoundHalfAway(p1.y * s);
    const int x2s = RoundHalfAway(p2.x * s);
    const int y2s = RoundHalfAway(p2.y * s);

    // Enlarged, every canvas column of the clip takes one image column: worked out once per paint.
    const bool enlarge = z > 1.0;
    std::vector<int> sourceColumn;
    if (enlarge) {
        sourceColumn.resize(static_cast<std::size_t>(clip.Width()));
        for (int x = clip.left; x < clip.right; ++x)
            sourceColumn[static_cast<std::size_t>(x - clip.left)] = enlargedSource(x, src.imageWidth, cw);
    }

    DiscardImage& first = *src.displayImages[0];
    const int n = static_cast<int>(src.displayImages.size());
    const bool overlay = src.displayKind == kDisplayOverlay;
    const int docChannels = src.shown ? src.shown->ChannelCount() : n;
    std::vector<std::uint8_t> values;
    std::vector<std::uint32_t> block;
    for (int i = 0; i < first.iGetNumStrip(); ++i) {
        StripRegion g;
        if (!StripRegionFor(first.GetRectOfStrip(i), first.iGetOriginalWidth(), x1s, y1s, x2s, y2s, g))
            continue;
        const int w = g.right - g.left;
        const int h = g.bottom - g.top;
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        values.assign(count, 0);
        block.assign(count, 0U);
        bool drawn = false;
        for (int c = 0; c < n; ++c) {
            if (!(overlay || c == src.channel || src.channel == -1))
                continue;
            DiscardImage* image = src.displayImages[static_cast<std::size_t>(c)];
            if (image == nullptr)
                continue;
            const Palette* table = nullptr;
            // Outside overlay a lone image uses its own channel palette, while one of several is
            // shown through the common grey palette.
            if (!overlay) {
                table = n == 1 ? &src.mapper->ChannelPalette(c)
                               : &src.mapper->CommittedPalette(kPaletteInvertedGrey);
            } else {
                if (c >= docChannels || (src.shown && !src.shown->IsChannelShown(c)))
                    continue;
                table = &src.mapper->ChannelPalette(c);
            }
            CRect region(g.left, g.top, g.right, g.bottom);
            image->vGetData(values.data(), region);
            const Palette& pal = *table;
            // An overlay channel after the first adds its bits to the colours already there, so
            // 0x0000FF over 0x00FF00 gives 0x00FFFF. Outside overlay the block is overwritten.
            if (!overlay || !drawn) {
                for (std::size_t k = 0; k < count; ++k)
                    block[k] = pal[values[k]];
            } else {
                for (std::size_t k = 0; k < count; ++k)
                    block[k] |= pal[values[k]];
            }
            drawn = true;
        }
        // With every channel hidden or absent nothing is copied, and the picture keeps its pixels
        // here.
        if (!drawn)
            continue;
        if (!enlarge) {
            // Reduced pixels are canvas pixels.
            const int top = std::max(g.top, static_cast<int>(clip.top));
            const int bottom = std::min(g.bottom, static_cast<int>(clip.bottom));
            const int left = std::max(g.left, static_cast<int>(clip.left));
            const int right = std::min(g.right, static_cast<int>(clip.right));
            for (int y = top; y < bottom; ++y) {
                const std::uint32_t* from =
                    block.data() + static_cast<std::size_t>(y - g.top) * static_cast<std::size_t>(w) +
                    (left - g.left);
                // A region taken in only through its margin can lie wholly beside the clip; the
                // lower limit of 0 keeps the copy length from going negative.
                std::copy(from, from + std::max(right - left, 0),
                          picture.Row(y - picture.origin.y) + (left - picture.origin.x));
            }
            continue;
        }
        // Walks canvas rows, not image rows, so each takes its source row and none is left out. At
        // zoom 3, canvas rows 3, 4 and 5 all read image row 1.
        for (int y = clip.top; y < clip.bottom; ++y) {
            const int iy = enlargedSource(y, src.imageHeight, ch);
            if (iy < g.top || iy >= g.bottom)
                continue;
            const std::uint32_t* from =
                block.data() + static_cast<std::size_t>(iy - g.top) * static_cast<std::size_t>(w);
            std::uint32_t* to = picture.Row(y - picture.origin.y);
            for (int x = clip.left; x < clip.right; ++x) {
                const int ix = sourceColumn[static_cast<std::size_t>(x - clip.left)];
                if (ix >= g.left && ix < g.right)
                    to[x - picture.origin.x] = from[ix - g.left];
            }
        }
    }
}

// Sends the clip, given in image pixels, to `band` strip by strip, with destinations starting at
// 0, 0. The skip factor set here stays on the images afterwards, so the caller has to mark the
// screen picture stale.
void PrintCanvasStrips(const CanvasSource& src, const CRect& clip, double scale, const PrintBandSink& band)
{
    if (src.displayImages.empty() || src.displayImages[0] == nullptr || src.mapper == nullptr ||
        !(scale > 0) || !std::isfinite(scale) || clip.IsRectEmpty())
        return;
    // Splits the scale between reading and stretching: 0.25 reads with skip 4 and stretches by 1,
    // while 3 reads every pixel and stretches by 3.
    const double enlarge = std::max(scale, 1.0);
    const double reduce = std::min(scale, 1.0);
    const double skip = scale >= 1.0 ? 1.0 : 1.0 / scale;
    for (DiscardImage* d : src.displayImages)
        if (d != nullptr)
            d->vSetSkipFactor(skip, skip);
    // The clip in reduced pixels, truncated toward zero.
    const int x1s = static_cast<int>(clip.left * reduce);
    const int y1s = static_cast<int>(clip.top * reduce);
    const int x2s = static_cast<int>(clip.right * reduce);
    const int y2s = static_cast<int>(clip.bottom * reduce);

    DiscardImage& first = *src.displayImages[0];
    const int n = static_cast<int>(src.displayImages.size());
    const bool everyChannel = src.displayKind == kDisplayOverlay || src.channel == -1;
    const int docChannels = src.shown ? src.shown->ChannelCount() : n;
    std::vector<std::uint8_t> values;
    std::vector<std::uint32_t> block;
    int running = 0;
    for (int i = 0; i < first.iGetNumStrip(); ++i) {
        const CRect r = first.GetRectOfStrip(i);
        if (!(y1s < r.bottom && y2s > r.top && r.top != r.bottom))
            continue;
        // The screen's strip region, one pixel around the clip, without widening to whole words.
        const int top = std::max(y1s - 1, static_cast<int>(r.top));
        const int bottom = std::min(y2s + 1, static_cast<int>(r.bottom));
        const int left = std::max(x1s - 1, static_cast<int>(r.left));
        const int right = std::min(static_cast<int>(r.left) + first.iGetOriginalWidth(), x2s + 1);
        if (right <= left || bottom <= top)
            continue;
        const int w = right - left;
        const int h = bottom - top;
        const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        values.assign(count, 0);
        block.assign(count, 0U);
        bool drawn = false;
        for (int c = 0; c < n; ++c) {
            DiscardImage* image = src.displayImages[static_cast<std::size_t>(c)];
            if (image == nullptr)
                continue;
            const Palette* table = nullptr;
            if (everyChannel) {
                if (c >= docChannels || (src.shown && !src.shown->IsChannelShown(c)))
                    continue;
                table = &src.mapper->ChannelPalette(c);
            } else {
                if (c != src.channel)
                    continue;
                table = &src.mapper->CommittedPalette(kPaletteInvertedGrey);
            }
            CRect region(left, top, right, bottom);
            image->vGetData(values.data(), region);
            // The first channel is copied, the later ones are laid over it by OR.
            for (std::size_t k = 0; k < count; ++k)
                block[k] = drawn ? (block[k] | (*table)[values[k]]) : (*table)[values[k]];
            drawn = true;
        }
        if (drawn) {
            // Each start is rounded from the running row total, so errors don't add up. The extra
            // row closes gaps: at 1.4 with one-row strips, the second band starts at 1 and would
            // end at 2, but the third starts at round(2.8) = 3.
            const int y = RoundHalfAway(running * enlarge);
            const CRect dest(0, y, RoundHalfAway(w * enlarge), y + RoundHalfAway(h * enlarge) + 1);
            band(dest, w, h, block);
        }
        // Rows of an undrawn strip count too, so later bands keep their place on the page.
        running += h;
    }
}

// Magnifies the part of `saved` around the lens by `n`, held to 1 through 8. The canvas pixel at
// the corner of `area` appears at `offset` inside the lens. With n = 4, an offset of 8 and a left
// edge of 100, lens columns 8 to 11 show canvas column 100 and column 7 shows 99.
void DrawLens(const CanvasPicture& saved, const CRect& area, CPoint offset, int n, CanvasPicture& lens)
{
    n = std::clamp(n, 1, 8);
    const int w = std::max(area.right - area.left, 0);
    const int h = std::max(area.bottom - area.top, 0);
    lens.Resize(area.TopLeft(), w, h);
    // Floor division, so a lens pixel left of the offset takes the column before, not column 0.
    const auto source = [n](int d) { return d >= 0 ? d / n : -((-d + n - 1) / n); };
    for (int y = 0; y < h; ++y) {
        const long long sy = static_cast<long long>(area.top) + source(y - offset.y) - saved.origin.y;
        std::uint32_t* out = lens.Row(y);
        // Lens pixels with no source in the saved picture keep the 0 that Resize gave them.
        if (sy < 0 || sy >= saved.height)
            continue;
        const std::uint32_t* in = saved.Row(static_cast<int>(sy));
        for (int x = 0; x < w; ++x) {
            const long long sx = static_cast<long long>(area.left) + source(x - offset.x) - saved.origin.x;
            if (sx >= 0 && sx < saved.width)
                out[x] = in[sx];
        }
    }
    if (w == 0 || h == 0)
        return;
    // Inverting the frame keeps it visible over dark and light image parts alike.
    const auto flip = [&lens](int x, int y) { lens.Row(y)[x] ^= 0x00FFFFFFU; };
    // Each frame pixel must be flipped exactly once, as a second XOR would restore it. So the side
    // columns leave out the corners, and a lens one pixel high or wide skips the opposite edge.
    for (int x = 0; x < w; ++x) {
        flip(x, 0);
        if (h > 1)
            flip(x, h - 1);
    }
    for (int y = 1; y + 1 < h; ++y) {
        flip(0, y);
        if (w > 1)
            flip(w - 1, y);
    }
}

} // namespace blotara
