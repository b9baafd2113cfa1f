// quant/QntWorker.h -- the work area of one quantitation or histogram build: covered pixels,
// background by the object's method, the blob and its statistics.
#pragma once

#include "quant/VBlob.h"

#include <drawobj/CBgCorrectionSettings.h>

#include <cstdint>
#include <vector>

class QntWorker {
public:
    /// The blob of the pixels inside `outline` (outline pixels in window coordinates) of `window`;
    /// `strip` is the lane strip for the histogram peak, or null. Null on an empty outline, an
    /// image of another depth than 8 or 16 bits, or Escape during the progress report.
    QntRef<VBlob> quantify(Img* window, const CBgCorrectionSettings& settings,
                           const std::vector<QntPoint>& outline, Img* strip);
    /// The same over samples read in place; `scaleSource` gives the intensity scale and the
    /// square-root flag (the image the samples belong to).
    QntRef<VBlob> quantify(const QntPixels& pixels, Img* scaleSource, const CBgCorrectionSettings& settings,
                           const std::vector<QntPoint>& outline, Img* strip);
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

private:
    std::vector<std::uint32_t> m_table;
    QntRect m_rect; // inclusive corners
    QntRect m_rect2;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
};
