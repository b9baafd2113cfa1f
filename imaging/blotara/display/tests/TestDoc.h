// TestDoc.h -- a document of synthetic channels for the display's window tests.
#pragma once

#include <display/ColorMapper.h>
#include <display/DisplayDoc.h>
#include <display/DisplayEvents.h>

#include <imag/DiscardImage.h>
#include <imag/Img.h>
#include <imag/ImgDoc.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace blotara {
namespace fixtures {

// A document of synthetic 16-bit channels served as the image document serves them.
class TestDoc : public DisplayDoc {
public:
    TestDoc(int w, int h, int channels, std::uint32_t pixelsPerInch)
    {
        const std::uint16_t bits = 16;
        for (int c = 0; c < channels; ++c) {
            auto* image = new MemImg(w, h, &bits, 1, 1);
            // Channel 0 is a diagonal ramp that stays below 4095: for 100 by 100 pixels the last
            // one gets 198 * 4095 / 200 = 4054. Later channels are a checkerboard of 32-pixel
            // squares, 0 at (0, 0) and 2500 at (32, 0).
            std::vector<std::uint16_t> samples(static_cast<std::size_t>(w) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    samples[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint16_t>(
                        c == 0 ? (x + y) * 4095 / (w + h) : ((x / 32 + y / 32) % 2) * 2500);
            image->setData(_irect{0, 0, w, h}, samples.data());
            // The resolution is a fraction over 1, so 300 means 300/1; unit 2 makes it per inch.
            image->setXResolution({pixelsPerInch, 1});
            image->setYResolution({pixelsPerInch, 1});
            image->setResolutionUnit(2);
            ImgList().push_back(image);
            // Initialised first, because the raw image below is built on this source's address.
            pGetImagSrc()[c].Init(image);
            CRect all{0, 0, w, h};
            auto raw = std::make_unique<DiscardImage>(all, 2, &pGetImagSrc()[c], 200000, 0, 0);
            CRect rawRect = raw->GetDataRect();
            auto display = std::make_unique<DiscardImage>();
            display->vSetPrivilegeLevel(1);
            display->Create(rawRect, 1, raw.get(), 200000, 1, 0);
            // The range spans the ramp's ceiling, so the 2500 squares fall inside it.
            display->vSetHighLowValue(4095, 0);
            // Moving the pointer leaves the raw image at the same address, the one already passed
            // to the display image.
            pGetImageArray()->push_back(std::move(raw));
            pGetDiscImage()->push_back(std::move(display));
        }
        // Follows the loop so that index 0 has a channel, which takes a count of at least 1.
        SetActiveImage(0);
        SetColorMapper(std::make_unique<ZQColorMapper>(channels));
    }
    bool IsChannelShown(int) const override { return true; }
};

} // namespace fixtures
} // namespace blotara
