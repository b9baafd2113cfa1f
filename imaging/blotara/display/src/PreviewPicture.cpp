// PreviewPicture.cpp -- the preview region: its images, and one channel's picture.
#include "display/PreviewPicture.h"

#include <imag/DiscardImage.h>

#include <algorithm>

namespace blotara {

// Turns a channel's preview image into 24-bit pixels, and keeps the set of images such pictures
// are made from. SetPreviewRegion rebuilds that set from the document's images for one region.
// RenderPreviewChannel lays a one-byte image over one of them, sets the range and curve on it, and
// looks each byte it reads up in the palette. An empty rectangle gives an empty picture.
std::vector<std::uint32_t> RenderPreviewChannel(DiscardImage& preview, int low, int high, bool curveOn,
                                                const CurveTable& curve, const Palette& palette)
{
    CRect rect = preview.GetDataRect();
    const int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    if (out.empty())
        return out;
    DiscardImage display;
    display.vSetPrivilegeLevel(1);
    display.Create(rect, 1, &preview, 100000, 1, 0);
    if (curveOn)
        display.SetSigmoidal(1);
    display.SetLookupTable(curve.data());
    display.vSetHighLowValue(high, low);
    std::vector<std::uint8_t> values(out.size(), 0);
    CRect read = rect;
    display.vGetData(values.data(), read);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = palette[values[i]] & 0xFFFFFF;
    return out;
}

void ZQColorMapper::SetPreviewRegion(ImgDoc& doc, const CRect& region)
{
    m_previewRegion = region;
    m_previewImages.clear();
    for (auto& raw : *doc.pGetImageArray()) {
        CRect r = region;
        auto image = std::make_unique<DiscardImage>();
        // An empty channel still gets an image, with a data length of 2, so positions in the list
        // stay equal to channel numbers.
        image->Create(r, raw ? raw->sGetDataLength() : 2, raw.get(), 100000, 0, 0);
        image->vSetPrivilegeLevel(1);
        m_previewImages.push_back(std::move(image));
    }
    ++m_previewGeneration;
}

} // namespace blotara
