// display/CanvasRender.h -- painting the image into a canvas picture: which strips of the display
// caches meet a damaged area, the part of each that is read (one pixel around, rows of whole 4-byte
// words), the colouring of the 8-bit display values and the enlargement by nearest neighbour.
#pragma once

#include "display/ColorMapper.h"
#include "display/ZoomRules.h"

#include <ui/Types.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class DiscardImage;

namespace blotara {

/// Display kinds: 1 shows every channel laid over one another, any other value one channel.
inline constexpr int kDisplayOverlay = 1;

/// A picture of 32-bit pixels (blue in the low byte, then green, red, 0), rows top first, covering
/// canvas pixels from `origin` on: the part of the canvas a window keeps.
struct CanvasPicture {
    CPoint origin;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    void Resize(CPoint at, int w, int h);
    std::uint32_t* Row(int y)
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    const std::uint32_t* Row(int y) const
    {
        return pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    CRect Bounds() const { return CRect(origin.x, origin.y, origin.x + width, origin.y + height); }
};

/// The part of one strip read for a damaged area, in reduced pixels.
struct StripRegion {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

/// The region of strip `strip` (reduced pixels) that a damaged area (x1s, y1s)-(x2s, y2s) needs:
/// one pixel around, the width widened to whole 4-byte words inside the strip. `dataWidth` is the
/// cache's width before its rows were rounded up. False when the strip does not meet the area.
bool StripRegionFor(const CRect& strip, int dataWidth, int x1s, int y1s, int x2s, int y2s, StripRegion& out);

/// Rounds half away from zero, as the damaged area is taken into reduced pixels.
int RoundHalfAway(double v);

/// What the canvas paints with.
struct CanvasSource {
    std::span<DiscardImage* const> displayImages; ///< one 8-bit display cache per channel
    const ZQColorMapper* mapper = nullptr;
    const ChannelShownSource* shown = nullptr;
    int displayKind = kDisplayOverlay;
    int channel = -1; ///< the channel this canvas shows; -1 every channel
    int imageWidth = 0;
    int imageHeight = 0;
    ZoomFraction zoom; ///< canvas pixels per image pixel
};

/// Paints the image part of `damage` (canvas pixels) into `picture`, cut to the picture. Sets the
/// skip factor of every display cache for the zoom first. Pixels of the damage outside the image
/// are left as they were.
void RenderCanvas(const CanvasSource& source, const CRect& damage, CanvasPicture& picture);

/// One band of a printed image: `width` x `height` pixels (as CanvasPicture's) stretched onto `dest`
/// (page units).
using PrintBandSink =
    std::function<void(const CRect& dest, int width, int height, std::span<const std::uint32_t> pixels)>;
/// Prints the image part `clip` (image pixels, right and bottom excluded) at page scale `scale`
/// (device pixels per image pixel): the display caches are read with the skip factor of a
/// reduction, each strip that meets the clip (one pixel around it) becomes one band below the
/// previous one, enlarged by the scale when it is above 1 and one device row higher than that, so
/// that bands meet without gaps. A canvas of one channel outside the overlay display prints with
/// the committed inverted-grey table whatever its screen colours; the overlay display (or a canvas
/// of every channel) prints each shown channel's committed table, combined by OR.
void PrintCanvasStrips(const CanvasSource& source, const CRect& clip, double scale,
                       const PrintBandSink& band);

/// The magnifier's lens: the part `area` of `saved` (both in the same coordinates) enlarged `n`
/// times by nearest neighbour, its top-left source pixel landing at `offset` (zero or negative)
/// inside the lens, then a 1-pixel frame inverted around it. Lens pixels whose source lies outside
/// `saved` are black.
void DrawLens(const CanvasPicture& saved, const CRect& area, CPoint offset, int n, CanvasPicture& lens);

} // namespace blotara
