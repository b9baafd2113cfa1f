// quant/MagicWand.h -- grows a region of similar values from a seed inside a search window and
// traces the outer boundary of what it grew.
#pragma once

#include "quant/QntRegion.h"

#include <imag/Img.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

class MagicWand {
public:
    /// A grower on the samples of `image` (8 or 16 bits in memory); the window is the whole image.
    explicit MagicWand(Img* image);
    /// A grower on a copied part of a larger image: `part` holds the image's pixels from `origin`
    /// on, and positions, the window and the image's edges stay those of the whole image
    /// (`width` x `height`). Pixels outside the part read as 0.
    MagicWand(Img* part, QntPoint origin, std::int32_t width, std::int32_t height);

    /// Whether the image has sample data to grow on.
    bool valid() const { return m_source.valid(); }

    /// Search window, inclusive on every side; the caller keeps it inside the image.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    /// Extent of the grown region.
    std::int32_t xMin = INT32_MAX, yMin = INT32_MAX, xMax = -1, yMax = -1;
    /// Accepted distances above and below the seed value, both taken as 16-bit numbers.
    std::int32_t upper = 0xfffff;
    std::int32_t lower = 32;
    std::int32_t seedValue = 0;
    std::int32_t pixelCount = 0;
    std::int64_t valueSum = 0;

    /// Marks the 4-connected pixels of the window from `seed` whose values lie within the
    /// tolerances of the seed's value. Always 0.
    int grow(QntPoint seed);
    /// The corners of the outer boundary of the grown region around `seed`: empty when no
    /// boundary right of the seed contains it; nullopt when the seed is outside the image or not
    /// grown.
    std::optional<std::vector<QntPoint>> traceOutline(QntPoint seed) const;

    /// The corners of the pixel edges around the grown region and its holes, clockwise from the
    /// top-left corner of its first pixel: the polygon covers exactly the grown pixels with the
    /// gaps they enclose (gaps that reach outside only between two diagonal pixels count as
    /// enclosed). Empty when nothing was grown.
    std::vector<QntPoint> edgeOutline() const;

    /// The stored value at (x, y) of the image; 0 outside it.
    std::uint32_t getPixel(std::int32_t x, std::int32_t y) const;
    /// Whether (x, y) was grown; false outside the window.
    bool isMarked(std::int32_t x, std::int32_t y) const;

private:
    bool isInside(std::int32_t x, std::int32_t y) const;
    void markPixel(std::int32_t x, std::int32_t y);
    void scanRow(std::int32_t y, std::int32_t xl, std::int32_t xr, std::vector<QntPoint>& stack) const;

    QntPixels m_source;
    std::int32_t m_width = 0, m_height = 0;
    QntPoint m_origin;
    // The mask covers only the window: nothing outside it is ever grown, and a large image needs
    // no mask of its own size for a small search.
    std::vector<std::uint8_t> m_mask;
    std::int32_t m_maskLeft = 0, m_maskTop = 0, m_maskWidth = 0, m_maskHeight = 0;
};

/// Pixel positions of an outline turned into the corners of the pixels' outer edges: each point
/// moves one down when its edge runs left, one right when it runs down; the first point's corner
/// comes last.
std::vector<QntPoint> shiftOutlineToPixelEdges(const std::vector<QntPoint>& points);
