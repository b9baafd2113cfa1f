// display/PreviewPicture.h -- the adjusting window's preview of one channel: the sub-sampled
// preview image mapped through a working display range, curve and palette.
#pragma once

#include <display/ColorMapper.h>

#include <cstdint>
#include <vector>

class DiscardImage;

namespace blotara {

/// The display values of the whole (sub-sampled) preview image through high, low and, when
/// `curveOn`, the curve, turned into 0x00RRGGBB pixels by `palette`; rows top first, the width
/// that of the image's data rectangle. A range of one value shows every pixel as entry 0.
std::vector<std::uint32_t> RenderPreviewChannel(DiscardImage& preview, int low, int high, bool curveOn,
                                                const CurveTable& curve, const Palette& palette);

} // namespace blotara
