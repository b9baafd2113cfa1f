// quant/QntWorker.h -- the work area of one quantitation or histogram build: covered pixels,
// background by the object's method, the blob and its statistics.
#pragma once

#include "quant/CVQParameters.h"
#include "quant/QntRegion.h"
#include "quant/VBlob.h"
#include "quant/VBlobList.h"

#include <drawobj/CBgCorrectionSettings.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class QntBackground;

class QntWorker {
public:
    /// The blob of the pixels inside `outline` (outline pixels in window coordinates) of `window`;
    /// `strip` is the lane strip for the histogram peak, or null. Null on an empty outline, an
    /// image of another depth than 8 or 16 bits, or Escape during the progress report.
    QntRef<VBlob> quantify(Img* window, const CBgCorrectionSettings& settings,
                           const std::vector<QntPoint>& outline, Img* strip);
    /// The same over samples read in place; `scaleSource` gives the intensity scale and the
    /// square-root flag (the image the samples belong to). With `measures` volumes the values
    /// are only summed (VBlob::computeSum), unless a square-root object is too large for that sum
    /// to match the full row's: that one is measured whole.
    QntRef<VBlob> quantify(const QntPixels& pixels, Img* scaleSource, const CBgCorrectionSettings& settings,
                           const std::vector<QntPoint>& outline, Img* strip,
                           QntMeasures measures = QntMeasures::all);
    /// Counts the stored values inside the polygon of `vertices` into the work area's table (256
    /// or 65536 bins); null when the vertices span fewer than 3 columns or rows, on another depth,
    /// or on Escape. The table stays the work area's.
    const std::vector<std::uint32_t>* buildHistogram(Img* window, const CBgCorrectionSettings& settings,
                                                     const std::vector<QntPoint>& vertices);
    const std::vector<std::uint32_t>* buildHistogram(const QntPixels& pixels, Img* scaleSource,
                                                     const CBgCorrectionSettings& settings,
                                                     const std::vector<QntPoint>& vertices);
    /// Both working rectangles (inclusive corners), width and height.
    void setRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

    /// The spots inside the parameters' rectangle of `image`: smoothed, split into foreground and
    /// background by threshold or edge operator, labelled; one blob per foreground region of more
    /// than minArea pixels (bounds and outline in image pixels). Null when none is found, on
    /// failure or on Escape (aborted() then tells).
    std::unique_ptr<VBlobList> findSpots(Img* image, const CBgCorrectionSettings& settings,
                                         const CVQParameters& parameters);
    /// One box-mean pass of kw x kh over the work image (16 bits, the second rectangle's size):
    /// pixels whose whole box lies inside, but for the last row and column, take the truncated
    /// mean; the rest stay. False, after "Insufficient memory to perform operation", when the
    /// temporary table cannot be had.
    bool smooth(Img* image, std::int32_t kw, std::int32_t kh);
    /// The edge map (0 or 4095) of the work image `source` into `destination` (both 16 bits and of
    /// one size; they may be the same image), with the kernel sizes and threshold set by
    /// setEdgeKernels. False, after "Insufficient memory to perform operation", when its tables
    /// cannot be had.
    bool edgeOperator(Img* source, Img* destination);
    /// Outer and inner kernel sizes (an even size is used one larger) and the edge threshold.
    void setEdgeKernels(std::int32_t outer, std::int32_t inner, std::int32_t threshold);
    /// A 16-bit copy of the second rectangle of `image` (8-bit values widened unchanged); null for
    /// other depths or when the copy fails. An 8-bit image that cannot be read shows "Invalid 8 bit
    /// image" first.
    std::unique_ptr<Img> makeWorkImage(Img* image);
    /// The temporary tables of smoothing and of the edge operator may take at most `bytes` each (no
    /// limit unless set); a larger one is refused as one that memory cannot hold.
    void setTableLimit(std::size_t bytes) { m_tableLimit = bytes; }
    /// The list's blobs ordered by centroid y, ascending.
    static void sortSpots(VBlobList& list);
    bool aborted() const { return m_aborted; }
    const QntRect& searchRect() const { return m_rect; }
    const QntRect& workRect() const { return m_rect2; }

private:
    // findSpots's steps.
    bool markForeground(Img* work, bool edge, std::int64_t threshold, std::int32_t ww, std::int32_t wh);
    std::unique_ptr<VBlobList> collectSpots(Img* image, const QntRegion* regions,
                                            const QntBackground& background, const QntPixels& mapPixels,
                                            const CVQParameters& parameters, const QntRect& rect);

    std::vector<std::uint32_t> m_table;
    QntRect m_rect; // inclusive corners
    QntRect m_rect2;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_margin = 0;
    std::int32_t m_outerKernel = 13;
    std::int32_t m_innerKernel = 7;
    std::int32_t m_edgeThreshold = 1000;
    bool m_aborted = false;
    std::size_t m_tableLimit = std::numeric_limits<std::size_t>::max();
};
